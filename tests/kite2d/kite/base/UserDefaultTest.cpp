/*
 * Exercises the key-value store together with the older XML file it replaces. Values set through
 * the instance reach the store's file on a flush or when the instance is destroyed; a lookup also
 * consults the legacy file and moves what it finds into the store. The fixture gives each test an
 * empty start, and reopen() drops the instance so that later reads must come from disk. The
 * folders are shared by the whole process.
 */
#include "kite/base/UserDefault.h"

#include "kite/base/Director.h"
#include "kite/base/DirectorServices.h"
#include "kite/platform/FileUtils.h"

#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using kite2d::Data;
using kite2d::UserDefault;

namespace {

// The XDG folders of the whole test process: the legacy file's path is set
// once per process, so they are chosen before the first test.
class XdgFolders : public testing::Environment {
public:
    void SetUp() override {
        // The folder must exist before its path goes into the environment, and both variables must
        // be set before any code asks for a store or writable path.
        dir = std::make_unique<vltest::TempDir>("vl-userdefault");
        setenv("XDG_CONFIG_HOME", (dir->Path() + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir->Path() + "/cache").c_str(), 1);
    }
    void TearDown() override {
        // Destroying the instance may still write unsaved values, so it has to happen while the
        // folder exists. FileUtils goes too, as it may hold paths below that folder.
        UserDefault::destroyInstance();
        kite2d::FileUtils::destroyInstance();
        dir.reset();
    }
    std::unique_ptr<vltest::TempDir> dir;
};

// googletest owns the environment and deletes it; this pointer only lets tests reach the folder.
// dir is null outside SetUp and TearDown, so it can't be used from static initialisers.
XdgFolders* const g_xdg = static_cast<XdgFolders*>(testing::AddGlobalTestEnvironment(new XdgFolders));

// A file that can't be opened reads as an empty string, so use exists() where the difference
// matters.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Each test begins with neither file on disk and a new instance. ud is borrowed from the singleton
// and is valid only until the next destroyInstance.
class UserDefaultTest : public testing::Test {
protected:
    void SetUp() override {
        // The order matters: destroying an old instance can write its file, so the file is removed
        // after that, and the new instance is created only once the file is gone.
        UserDefault::destroyInstance();
        storePath = g_xdg->dir->Path() + "/config/vortelune/UserDefaults.plist";
        ::unlink(storePath.c_str());
        ud = UserDefault::getInstance();
        ASSERT_NE(ud, nullptr);
        legacyPath = UserDefault::getXMLFilePath();
        ::unlink(legacyPath.c_str());
    }
    void TearDown() override { UserDefault::destroyInstance(); }

    // The text goes in unescaped, so it must be well-formed XML unless a broken file is wanted.
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next lookup.
    void writeLegacy(const std::string& children) {
        std::ofstream(legacyPath, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" << children << "</userDefaultRoot>\n";
    }
    // The legacy file's child names in order, read by Python's ElementTree.
    std::string legacyChildren() {
        // A separate parser shows that the rewritten file is still valid XML. A missing or broken
        // file makes the command fail, and the file's content is then printed.
        std::string out;
        EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) +
                                           " -c 'import sys, xml.etree.ElementTree as E; "
                                           "print(\" \".join(c.tag for c in E.parse(sys.argv[1]).getroot()))' '" +
                                           legacyPath + "'",
                                       &out))
            << readFile(legacyPath);
        // Python's print ends with a newline, which would spoil comparisons such as "lang old".
        if (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }
    // A fresh instance, reading the store's file.
    UserDefault* reopen() {
        // Pointers to the earlier instance dangle after this, so ud is replaced at once.
        UserDefault::destroyInstance();
        ud = UserDefault::getInstance();
        return ud;
    }

    UserDefault* ud = nullptr;
    std::string storePath;
    std::string legacyPath;
};

} // namespace

TEST_F(UserDefaultTest, LegacyFileLivesInTheWritableFolder) {
    EXPECT_EQ(legacyPath, kite2d::FileUtils::getInstance()->getWritablePath() + "UserDefault.xml");
    EXPECT_EQ(legacyPath, g_xdg->dir->Path() + "/cache/vortelune/UserDefault.xml");
    // The call answers false and leaves no file behind, as the next check confirms.
    EXPECT_FALSE(UserDefault::createXMLFile());
    EXPECT_FALSE(UserDefault::isXMLFileExist());
}

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaultAndTouchNoFile) {
    EXPECT_EQ(ud->getStringForKey("never", "fallback"), "fallback");
    EXPECT_EQ(ud->getStringForKey("never"), "");
    EXPECT_EQ(ud->getIntegerForKey("never", 7), 7);
    EXPECT_EQ(ud->getIntegerForKey("never"), 0);
    EXPECT_TRUE(ud->getBoolForKey("never", true));
    EXPECT_EQ(ud->getFloatForKey("never", 2.5f), 2.5f);
    EXPECT_EQ(ud->getDoubleForKey("never", -1.25), -1.25);
    const Data empty = ud->getDataForKey("never");
    EXPECT_EQ(empty.getBytes(), nullptr);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(ud->getStringForKey(nullptr, "null key"), "null key");
    // A null key is ignored on writing as well, so the flush has nothing to save and the store's
    // file must not appear.
    ud->setStringForKey(nullptr, "ignored");
    ud->flush();
    EXPECT_FALSE(exists(storePath)) << "nothing stored, nothing written";
    EXPECT_FALSE(exists(legacyPath));
}

TEST_F(UserDefaultTest, EveryKindSurvivesAFlushAndANewInstance) {
    // NUL, 0xFF and a newline would be lost or changed if the bytes were handled as plain text.
    const unsigned char bytes[] = {0, 0xFF, 'x', '\n'};
    Data blob;
    blob.copy(bytes, sizeof bytes);
    ud->setBoolForKey("fullscreen", true);
    ud->setIntegerForKey("launches", 42);
    ud->setFloatForKey("volume", 0.75f);
    // 1/7 has no finite binary or decimal form, so the exact comparison after reopening fails if
    // the file keeps too few digits.
    ud->setDoubleForKey("scale", 1.0 / 7.0);
    ud->setStringForKey("region", "eu-west");
    ud->setDataForKey("avatar", blob);
    ud->flush();
    EXPECT_TRUE(exists(storePath));

    reopen();
    EXPECT_TRUE(ud->getBoolForKey("fullscreen"));
    EXPECT_EQ(ud->getIntegerForKey("launches"), 42);
    EXPECT_EQ(ud->getFloatForKey("volume"), 0.75f);
    EXPECT_EQ(ud->getDoubleForKey("scale"), 1.0 / 7.0);
    EXPECT_EQ(ud->getStringForKey("region"), "eu-west");
    const Data back = ud->getDataForKey("avatar");
    ASSERT_EQ(back.getSize(), 4);
    // The expected string is given its length, because its first byte is NUL and would otherwise
    // end it at once.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.getBytes()), 4), std::string("\0\xFFx\n", 4));
    EXPECT_EQ(ud->getStringForKey("launches"), "42") << "numbers read as text";
    EXPECT_EQ(ud->getIntegerForKey("avatar", -3), -3) << "bytes have no number reading";
}

TEST_F(UserDefaultTest, LegacyValueMovesIntoTheStore) {
    writeLegacy("<volume>0.5</volume><name>player one</name>");
    // The default differs from the stored 0.5, so the result can only have come from the legacy
    // file. This lookup also moves the entry.
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.5f);
    EXPECT_EQ(legacyChildren(), "name") << "the entry leaves the legacy file";
    // No flush was called, so the moved value must have been saved by the time the old instance is
    // gone.
    reopen();
    EXPECT_EQ(ud->getFloatForKey("volume", 1.0f), 0.5f) << "and is in the store's file";
    EXPECT_EQ(ud->getStringForKey("name"), "player one");
    EXPECT_FALSE(exists(legacyPath)) << "the file goes with its last entry";
}

TEST_F(UserDefaultTest, LegacyTextConversions) {
    // Each entry tests one text rule: "-17xyz" is read up to the first character that isn't part
    // of the number, "2.5e3" uses its exponent, and the blob is Base64. "keep" is not looked up,
    // so it must still be there at the end.
    writeLegacy("<on>true</on><caps>TRUE</caps><n>-17xyz</n><d>2.5e3</d><blob>QUJD</blob><bad>Q===</bad>"
                "<empty/><keep>1</keep>");
    EXPECT_TRUE(ud->getBoolForKey("on", false));
    // The default is true, so false shows that an entry present in the file wins over the default
    // even when its text is not "true".
    EXPECT_FALSE(ud->getBoolForKey("caps", true)) << "only \"true\" counts";
    EXPECT_EQ(ud->getIntegerForKey("n", 0), -17);
    EXPECT_EQ(ud->getDoubleForKey("d", 0), 2500.0);
    const Data abc = ud->getDataForKey("blob");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abc.getBytes()), static_cast<size_t>(abc.getSize())), "ABC");

    // Output from the failing decode is expected, so it is captured and thrown away instead of
    // cluttering the test log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Data fallback;
    fallback.copy(reinterpret_cast<const unsigned char*>("dflt"), 4);
    const Data bad = ud->getDataForKey("bad", fallback);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bad.getSize(), 4) << "undecodable text gives the default";

    EXPECT_EQ(ud->getIntegerForKey("empty", 9), 9) << "an entry without text is dropped";
    EXPECT_EQ(legacyChildren(), "bad keep") << "undecodable bytes stay in the file";
}

TEST_F(UserDefaultTest, WritesAndDeletesRemoveLegacyEntries) {
    writeLegacy("<region>us</region><lang>fr</lang><old>1</old>");
    // Writing a key removes just its own legacy entry; the others stay until they are used.
    ud->setStringForKey("region", "eu");
    EXPECT_EQ(legacyChildren(), "lang old");
    EXPECT_EQ(ud->getStringForKey("region"), "eu") << "the new value, not the legacy one";

    // If only the store forgot the key, the next lookup would find "fr" in the legacy file and
    // bring it back.
    ud->deleteValueForKey("lang");
    EXPECT_EQ(legacyChildren(), "old") << "a deleted key leaves the legacy file too";
    EXPECT_EQ(ud->getStringForKey("lang", "none"), "none") << "and does not come back";

    ud->setIntegerForKey("launches", 3);
    // Puts the 3 into the file first. The reopened store can then only miss it if the delete
    // itself was written out.
    ud->flush();
    ud->deleteValueForKey("launches");
    reopen();
    EXPECT_EQ(ud->getIntegerForKey("launches", -1), -1) << "delete flushes";
}

TEST_F(UserDefaultTest, ChildlessOrUnreadableLegacyFiles) {
    writeLegacy("");
    EXPECT_TRUE(exists(legacyPath));
    EXPECT_EQ(ud->getIntegerForKey("anything", 5), 5);
    EXPECT_FALSE(exists(legacyPath)) << "a root without children is removed by any read";

    // The file has to be made again, since the lookup above removed it.
    writeLegacy("");
    ud->setBoolForKey("x", true);
    EXPECT_FALSE(exists(legacyPath)) << "or any write";

    {
        std::ofstream(legacyPath, std::ios::binary) << "";
        // The capture lives only inside this block, so each message is matched against its own
        // lookup.
        vltest::LogCapture log(WARNING);
        EXPECT_EQ(ud->getStringForKey("k", "d"), "d");
        EXPECT_TRUE(log.Contains("can not read xml file")) << log.Dump();
    }
    {
        std::ofstream(legacyPath, std::ios::binary) << "no markup here";
        vltest::LogCapture log(WARNING);
        EXPECT_EQ(ud->getStringForKey("k", "d"), "d");
        EXPECT_TRUE(log.Contains("read root node error")) << log.Dump();
        EXPECT_TRUE(exists(legacyPath)) << "an unreadable file is left alone";
    }
}

// The Director's purge at the program's end destroys the instance, which
// writes what was set and never flushed.
TEST_F(UserDefaultTest, TheDirectorsPurgeWritesValuesSetWithoutAFlush) {
    // Starts from a new Director without services, whatever earlier tests left behind.
    kite2d::setDirectorServices(nullptr);
    kite2d::Director::ClearAndReset();
    kite2d::Director* director = kite2d::Director::getInstance();
    ASSERT_NE(director, nullptr);
    ud->setStringForKey("unflushed", "kept at exit");
    // Shows that the value is still only in memory, so the text found later must have been written
    // by the purge.
    ASSERT_FALSE(exists(storePath));
    // end() only requests the shutdown; the purge runs in the next mainLoop().
    director->end();
    director->mainLoop(); // the purge
    ASSERT_EQ(kite2d::Director::getInstance(), nullptr);
    kite2d::Director::ClearAndReset();
    // The purge has destroyed the instance, so the old pointer must not be used again. TearDown
    // goes through the static function and does not need it.
    ud = nullptr;
    const std::string file = readFile(storePath);
    EXPECT_NE(file.find("<key>unflushed</key>\n        <string>kept at exit</string>"), std::string::npos)
        << "the store's file:\n"
        << file;
}
