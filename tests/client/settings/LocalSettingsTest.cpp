// The settings store without a session bus: the plain store, the keychain
// algorithm against a recording keychain, and protected values kept in the
// private file when there is no Secret Service to ask.
#include "RecordingKeychain.h"

#include "client/settings/LocalSettings.h"
#include "client/settings/LocalSettingsIOS.h"
#include "client/settings/PlainStore.h"
#include "client/settings/SettingsFile.h"
#include "support/common/LogCapture.h"
#include "support/common/PathState.h"
#include "support/common/RunInChild.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads raw bytes, zero bytes included. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the zeroed struct gives 0, which matches none of the modes expected here.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every test gets its own home; no session bus is reachable.
class LocalSettingsTest : public ::testing::Test {
protected:
    // The environment is changed first and the store instance dropped last, so that the next use
    // of PlainStore builds a new one from this test's folders.
    void SetUp() override {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vortelune-test-bus", 1);
        unsetenv("DISPLAY");
        setenv("HOME", m_home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home.Path() + "/data").c_str(), 1);
        PlainStore::destroyInstance();
    }
    // The instance outlives a test, so it is dropped here, while the temporary home still exists.
    void TearDown() override { PlainStore::destroyInstance(); }

    // The two stores live under different roots, the plain one under XDG_CONFIG_HOME and the
    // protected one under XDG_DATA_HOME, so a test can check each by itself.
    std::string PlainFile() const { return m_home.Path() + "/config/vortelune/UserDefaults.plist"; }
    std::string ProtectedFile() const { return m_home.Path() + "/data/vortelune/protected-settings"; }

    vltest::TempDir m_home{"vlsettings"};
};

TEST_F(LocalSettingsTest, PlainValuesPersistAndAnEmptyValueRemovesTheKey) {
    std::unique_ptr<LocalSettings> settings(LocalSettings::create());
    settings->writeSetting("viewMode", "2", SETTING_UNENCRYPTED);
    settings->writeSetting("DeviceUuid", "0b9c1f5e-2d3a-4c5b-8e7f-1a2b3c4d5e6f", SETTING_UNENCRYPTED);
    EXPECT_EQ(settings->readSetting("viewMode", SETTING_UNENCRYPTED), "2");

    // A new process: the values come back from the file.
    PlainStore::destroyInstance();
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "2");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("DeviceUuid"), "0b9c1f5e-2d3a-4c5b-8e7f-1a2b3c4d5e6f");
    EXPECT_EQ(ModeOf(PlainFile()), 0600u);
    EXPECT_EQ(ModeOf(m_home.Path() + "/config/vortelune"), 0700u);

    // The removal is checked in memory and again after a reload, which shows that it reached the
    // file and left DeviceUuid alone. A removed key and one never written both read as "".
    settings->writeSetting("viewMode", "", SETTING_UNENCRYPTED);
    EXPECT_EQ(settings->readSetting("viewMode", SETTING_UNENCRYPTED), "");
    PlainStore::destroyInstance();
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("DeviceUuid"), "0b9c1f5e-2d3a-4c5b-8e7f-1a2b3c4d5e6f");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("never-written"), "");
}

TEST_F(LocalSettingsTest, PlainReadsAndWritesNeverTouchTheKeychain) {
    // The settings object takes ownership. The raw pointer is kept only to look at the calls and
    // items, and is valid as long as settings lives.
    auto* keychain = new RecordingKeychain;
    LocalSettingsIOS settings{std::unique_ptr<Keychain>(keychain)};
    // The same key holds a different value in the keychain, so a read from the wrong store would
    // show up as "secret".
    keychain->items["token"] = "secret";
    settings.writeSetting("token", "plain", SETTING_UNENCRYPTED);
    EXPECT_EQ(settings.readSetting("token", SETTING_UNENCRYPTED), "plain");
    // Any value but 1 means the plain store.
    settings.writeSetting("other", "x", static_cast<SETTING_ENCRYPTION>(2));
    EXPECT_EQ(settings.readSetting("other", static_cast<SETTING_ENCRYPTION>(-1)), "x");
    // The streamed text is evaluated only when the check fails, so calls[0] is never reached on an
    // empty list.
    EXPECT_TRUE(keychain->calls.empty()) << keychain->calls.size() << " calls, the first " << keychain->calls[0];
    EXPECT_EQ(keychain->items["token"], "secret");
}

TEST_F(LocalSettingsTest, KeychainWritesLookUpFirstThenAddUpdateOrDelete) {
    // The look-up decides what follows: a found item is updated or deleted, a missing one is
    // added. An empty value for a missing item ends after the look-up, as there is nothing to
    // delete.
    struct Case {
        const char* name;
        bool present;
        const char* value;
        std::vector<std::string> calls;
        bool presentAfter;
    } cases[] = {
        {"absent, value", false, "v", {"copy k", "add k"}, true},
        {"absent, empty", false, "", {"copy k"}, false},
        {"present, value", true, "v", {"copy k", "update k"}, true},
        {"present, empty", true, "", {"copy k", "delete k"}, false},
    };
    for (const Case& c : cases) {
        // A new keychain for each case keeps the recorded calls and items of one case out of the
        // next.
        auto* keychain = new RecordingKeychain;
        LocalSettingsIOS settings{std::unique_ptr<Keychain>(keychain)};
        if (c.present)
            keychain->items["k"] = "old";
        settings.writeSetting("k", c.value, SETTING_ENCRYPTED);
        EXPECT_EQ(keychain->calls, c.calls) << c.name;
        EXPECT_EQ(keychain->items.count("k") == 1, c.presentAfter) << c.name;
        // Indexing would insert a missing key, so the value is read only where the item is
        // expected to exist.
        if (c.presentAfter) {
            EXPECT_EQ(keychain->items["k"], c.value) << c.name;
        }
        EXPECT_EQ(LocalSettings::readSettingUnencrypted("k"), "") << c.name << ": nothing reaches the plain store";
    }
}

TEST_F(LocalSettingsTest, FailedKeychainLookUpsReadAsNoSettingAndWriteNothing) {
    auto* keychain = new RecordingKeychain;
    LocalSettingsIOS settings{std::unique_ptr<Keychain>(keychain)};
    // The length is passed because a plain C string would stop at the zero byte and store only
    // "ab".
    keychain->items["k"] = std::string("ab\0cd", 5);
    EXPECT_EQ(settings.readSetting("k", SETTING_ENCRYPTED), std::string("ab\0cd", 5));

    // This status is neither success nor "not found", so the keychain cannot say whether the item
    // exists.
    keychain->lookupStatus = -25308;
    vltest::LogCapture log;
    EXPECT_EQ(settings.readSetting("k", SETTING_ENCRYPTED), "");
    EXPECT_TRUE(log.Contains("Failure reading settings of some kind. Assume no setting saved")) << log.Dump();
    // Forgets the two reads above, so that the list below holds the calls of the two writes alone.
    keychain->calls.clear();
    settings.writeSetting("k", "new", SETTING_ENCRYPTED);
    settings.writeSetting("k", "", SETTING_ENCRYPTED);
    // Each write stops after its failed look-up, with no add, update or delete, so the old value
    // survives even the write that would have removed it.
    EXPECT_EQ(keychain->calls, (std::vector<std::string>{"copy k", "copy k"}));
    EXPECT_EQ(keychain->items["k"], std::string("ab\0cd", 5));
    EXPECT_FALSE(log.Contains("new")) << "values are never logged";

    keychain->lookupStatus = KEYCHAIN_ITEM_NOT_FOUND;
    // The earlier failure line is still captured and would make the next check fail.
    log.Clear();
    EXPECT_EQ(settings.readSetting("k", SETTING_ENCRYPTED), "");
    EXPECT_FALSE(log.Contains("Failure reading settings")) << "an absent item is no failure";
}

TEST_F(LocalSettingsTest, WithoutASecretServiceProtectedValuesGoToAPrivateFile) {
    std::unique_ptr<LocalSettings> settings(LocalSettings::create());
    // Encryption counts as available even without a Secret Service, because the private file takes
    // its place.
    EXPECT_TRUE(settings->isEncryptionAvailable());
    // Zero bytes inside the value show that it is stored by length, not as a C string.
    const std::string fiveBytes("p\0w\0d", 5);
    settings->writeSetting("loginToken", fiveBytes, SETTING_ENCRYPTED);
    settings->writeSetting("refresh", "second value", SETTING_ENCRYPTED);

    EXPECT_EQ(settings->readSetting("loginToken", SETTING_ENCRYPTED), fiveBytes);
    EXPECT_EQ(settings->readSetting("loginToken", SETTING_UNENCRYPTED), "") << "never in the plain store";
    EXPECT_FALSE(std::filesystem::exists(PlainFile()));
    ASSERT_TRUE(std::filesystem::exists(ProtectedFile()));
    EXPECT_EQ(ModeOf(ProtectedFile()), 0600u);
    EXPECT_EQ(ModeOf(m_home.Path() + "/data/vortelune"), 0700u);

    // Replaced as a whole, no temporary file left behind.
    struct stat before {};
    // Writing in place would keep the inode number. A different one means that a new file was put
    // under the old name.
    ASSERT_EQ(stat(ProtectedFile().c_str(), &before), 0);
    settings->writeSetting("refresh", "third", SETTING_ENCRYPTED);
    struct stat after {};
    ASSERT_EQ(stat(ProtectedFile().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    // The folder may hold the protected file and nothing else, so a leftover temporary file would
    // make the count 2.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_home.Path() + "/data/vortelune")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // A second object made while the first is still alive sees the latest value, so the values are
    // shared through the file.
    std::unique_ptr<LocalSettings> again(LocalSettings::create());
    EXPECT_EQ(again->readSetting("refresh", SETTING_ENCRYPTED), "third");
    again->writeSetting("loginToken", "", SETTING_ENCRYPTED);
    EXPECT_EQ(again->readSetting("loginToken", SETTING_ENCRYPTED), "");
    // The search looks at the raw bytes: a deleted value must be gone from the disk, not just
    // hidden from readers.
    EXPECT_EQ(ReadFile(ProtectedFile()).find(std::string("p\0w", 3)), std::string::npos);
}

TEST_F(LocalSettingsTest, AMalformedProtectedFileReadsAsNoSettingAndIsReplacedByTheNextWrite) {
    // No write has happened yet, so the folder has to be made by hand. The inner block then closes
    // the stream, which flushes the text before the file is read.
    std::filesystem::create_directories(m_home.Path() + "/data/vortelune");
    {
        std::ofstream out(ProtectedFile(), std::ios::binary);
        out << "not a settings file";
    }
    std::unique_ptr<LocalSettings> settings(LocalSettings::create());
    vltest::LogCapture log;
    EXPECT_EQ(settings->readSetting("k", SETTING_ENCRYPTED), "");
    EXPECT_TRUE(log.Contains("is not a settings file or is cut short; ignored")) << log.Dump();
    settings->writeSetting("k", "v", SETTING_ENCRYPTED);
    EXPECT_EQ(settings->readSetting("k", SETTING_ENCRYPTED), "v");
    // The stream above made the file with the default mode. The write has to leave 0600 whatever
    // the old file had.
    EXPECT_EQ(ModeOf(ProtectedFile()), 0600u);
}

TEST_F(LocalSettingsTest, SettingsFileRefusesMalformedFilesWithoutOverreading) {
    const SettingsFile good(m_home.File("good"));
    // These are the awkward entries: a value with a zero byte, an empty key and an empty value.
    // All three must survive a save and a load.
    ASSERT_TRUE(good.Save({{"a", std::string("1\0", 2)}, {"", "empty key"}, {"b", ""}}));
    const std::string bytes = ReadFile(good.Path());
    SettingsFile::Entries entries;
    ASSERT_EQ(good.Load(&entries), SettingsFile::LOADED);
    EXPECT_EQ(entries, (SettingsFile::Entries{{"a", std::string("1\0", 2)}, {"", "empty key"}, {"b", ""}}));

    std::string bigCount = bytes;
    // The header "VLSETTINGS1\n" takes bytes 0 to 11, so byte 12 belongs to the entry count. The
    // new count is far more than the few entries the file holds.
    bigCount[12] = '\x7f';
    std::string longKey = bytes;
    longKey[16] = '\x7f'; // the first key's length
    // In order: an empty file, a header without its newline, another header digit, too large a
    // count, too long a key, one byte missing and one byte too many. Even a single trailing byte
    // makes the file malformed.
    const std::string cases[] = {
        "",          "VLSETTINGS1", "VLSETTINGS2\n" + bytes.substr(12),
        bigCount,    longKey,       bytes.substr(0, bytes.size() - 1),
        bytes + "x",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string path = m_home.WriteFile("bad" + std::to_string(i), cases[i]);
        EXPECT_EQ(SettingsFile(path).Load(&entries), SettingsFile::MALFORMED) << "case " << i;
        // When the first case runs, entries still holds the three good ones, so Load has to clear
        // its output on failure too.
        EXPECT_TRUE(entries.empty()) << "case " << i;
    }
    EXPECT_EQ(SettingsFile(m_home.File("absent")).Load(&entries), SettingsFile::ABSENT);
    // A path that exists but is a folder is told apart from a missing file: UNREADABLE, not
    // ABSENT.
    EXPECT_EQ(SettingsFile(m_home.Path()).Load(&entries), SettingsFile::UNREADABLE);
}

// Something other than a regular file under the protected file's name is
// never waited on, read through or written over: reads find no value, writes
// fail, and the log says what stands there. Run in a child process, as a
// FIFO opened for a blocking read would hang the test.
TEST_F(LocalSettingsTest, AProtectedFileThatIsNotARegularFileIsLeftAsItIs) {
    const std::string dir = m_home.Path() + "/data/vortelune";
    const std::string path = ProtectedFile();
    // A settings file the link points to, with a value it would hand over.
    const std::string elsewhere = m_home.File("elsewhere");
    // The target is a valid settings file, so following the link would read "from elsewhere"
    // instead of "".
    ASSERT_TRUE(SettingsFile(elsewhere).Save({{"k", "from elsewhere"}}));
    const struct {
        const char* name;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        {"a symbolic link", [&] { ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0); },
         "is a symbolic link (not followed)"},
        {"a folder",
         [&] {
             // A file inside the folder makes any removal or replacement show up in the comparison
             // afterwards.
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             std::ofstream(path + "/inside") << "the user's";
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symbolic link itself and not its target, so the file elsewhere
        // survives from case to case.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        c.make();
        const std::string before = vltest::PathState(path);
        const std::string elsewhereBefore = vltest::PathState(elsewhere);
        const std::vector<std::string> entriesBefore = vltest::FolderEntries(dir);
        // The log is captured inside the child, where the reads and writes happen, and the
        // findings come back as text. The states before and after are compared in the parent.
        const std::string answer = vltest::RunInChild(false, [&] {
            vltest::LogCapture log;
            std::unique_ptr<LocalSettings> settings(LocalSettings::create());
            std::string seen = "read '" + settings->readSetting("k", SETTING_ENCRYPTED) + "'";
            settings->writeSetting("k", "new", SETTING_ENCRYPTED);
            SettingsFile::Entries entries;
            // An empty read alone could also mean that the file is absent. Loading it directly
            // tells a refusal apart from that.
            seen += SettingsFile(path).Load(&entries) == SettingsFile::UNREADABLE ? ", refused" : ", loaded";
            seen += log.Contains(path + " " + c.said) ? ", said why" : ", did not say why";
            return seen + "\n" + log.Dump();
        });
        // Only the first line is the verdict. The rest is the child's log, printed if the check
        // fails.
        EXPECT_EQ(answer.substr(0, answer.find('\n')), "read '', refused, said why") << answer;
        EXPECT_EQ(vltest::PathState(path), before) << "the thing in the file's place";
        EXPECT_EQ(vltest::PathState(elsewhere), elsewhereBefore) << "the link's target";
        EXPECT_EQ(vltest::FolderEntries(dir), entriesBefore) << "nothing made, moved or left beside it";
    }
}

// A write replaces whatever link stands under the file's name with a file of
// its own; it never writes through the link, nor makes the file a dangling
// link names.
TEST_F(LocalSettingsTest, SettingsFileSaveNeverWritesThroughALinkInItsPlace) {
    const std::string path = m_home.File("protected-settings");
    const std::string victim = m_home.WriteFile("victim", "the user's");
    const std::string victimBefore = vltest::PathState(victim);
    const std::string dangling = m_home.File("made-through-the-link");
    // The first target exists and must keep its content, the second does not and must not come
    // into being.
    for (const std::string& target : {victim, dangling}) {
        SCOPED_TRACE(target);
        // Removes the name itself, never a link's target. In the first round there is nothing to
        // remove, in the second it is the regular file saved by the first.
        std::filesystem::remove(path);
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        ASSERT_TRUE(SettingsFile(path).Save({{"k", "v"}}));
        EXPECT_EQ(vltest::PathState(victim), victimBefore) << "the link's target";
        // symlink_status looks at the name without following it, so even a dangling link made
        // there would be noticed.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dangling)));
        EXPECT_EQ(vltest::PathState(path).substr(0, 10), "file 0600 ") << vltest::PathState(path);
        SettingsFile::Entries entries;
        EXPECT_EQ(SettingsFile(path).Load(&entries), SettingsFile::LOADED);
        EXPECT_EQ(entries, (SettingsFile::Entries{{"k", "v"}}));
    }
}

TEST_F(LocalSettingsTest, NoHomeFolderMeansNoFilesAndNoCrash) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    // XDG folders must be absolute paths, so this one counts as unset, and without HOME there is
    // no default to fall back on.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    PlainStore::destroyInstance();
    std::unique_ptr<LocalSettings> settings(LocalSettings::create());
    settings->writeSetting("k", "v", SETTING_ENCRYPTED);
    // With no folder the protected value is dropped and reads as "", while the plain store below
    // still holds its value in memory.
    EXPECT_EQ(settings->readSetting("k", SETTING_ENCRYPTED), "");
    settings->writeSetting("k", "v", SETTING_UNENCRYPTED);
    EXPECT_EQ(settings->readSetting("k", SETTING_UNENCRYPTED), "v") << "kept in memory for this run";
}

} // namespace
