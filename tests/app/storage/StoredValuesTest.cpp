// The page's stored values on the real scene: what setStoredValue and
// clearStoredValue leave in the plain store's file, read back by python's
// plistlib after the store is closed (as at the next start); the window
// mode kept for the next start; the timed kite-thread task.

#include "StorageTestSupport.h"

#include "client/settings/LocalSettings.h"
#include "client/settings/PlainStore.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/platform/linux/UserDefaultsStore.h"

#include "support/common/RunCommand.h"

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using storagetest::Command;
using storagetest::Encode;

// The plain store's file as python's plistlib reads it: key to text.
std::map<std::string, std::string> PlistOnDisk(std::string* why) {
    const std::string path = kite2d::UserDefaultsStore::defaultPath();
    std::string out;
    // Each value goes through str() before it is printed, so a number or boolean in the file would
    // compare as text too.
    const std::string script = "import plistlib,json,sys\n"
                               "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                               "print(json.dumps({k:str(v) for k,v in d.items()}))\n";
    const vltest::TempDir scripts("vl-storage-plist");
    const std::string reader = scripts.WriteFile("read.py", script);
    if (!vltest::RunCommand("/usr/bin/python3 " + reader + " '" + path + "'", &out)) {
        *why = "plistlib could not read " + path + ": " + out;
        return {};
    }
    // Parsing with exceptions off turns unreadable output into a discarded value, which is not an
    // object. The loop below then adds nothing and the map stays empty with *why untouched, so a
    // caller must also check for keys it expects to find.
    const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    std::map<std::string, std::string> values;
    for (auto it = json.begin(); json.is_object() && it != json.end(); ++it)
        values[it.key()] = it.value().get<std::string>();
    return values;
}

class StoredValuesTest : public scenetest::SceneTest {};

// The test has three parts that build on each other: odd names and values are written and compared
// with the closed store's file, two of them are cleared, and a second scene is made on the same
// file.
TEST_F(StoredValuesTest, ValuesReadBackFromTheFileAsThePageWroteThem) {
    ASSERT_NE(makeScene(), nullptr);
    // Read before the odd keys are written, so the file and the second scene can be held against
    // the identity the first scene began with.
    const std::string device = scene->deviceGuid.str();
    scene->setViewMode(Command("setViewMode?mode=windowed"));

    struct Case {
        std::string command; // after "setStoredValue?"
        std::string key;
        std::string value; // "" : nothing stored under the key
    };
    // Names are kept as sent while values are unescaped: "name=a%20b" is stored under "a%20b", but
    // "value=a%20b" becomes "a b". The name "k=v" keeps its own equals sign. Case counts:
    // liveLoggingURL is refused and LiveLoggingURL is stored. The [list] value holds the five
    // characters that XML escapes and one two-byte UTF-8 letter.
    const std::vector<Case> cases = {
        {"name=liveLoggingURL&value=https%3A%2F%2Flog.example", "liveLoggingURL", ""},
        {"name=liveLoggingLevel&value=3", "liveLoggingLevel", ""},
        {"name=LiveLoggingURL&value=kept", "LiveLoggingURL", "kept"},
        {"name=timeoutHint&value=a%20b", "timeoutHint", "a b"},
        {"name=a%20b&value=1", "a%20b", "1"},
        {"name=&value=empty%20name", "", "empty name"},
        {"name=k=v&value=eq", "k=v", "eq"},
        {"name=[list]&value=" + Encode("<&>\"'\xC3\xA9"), "[list]", "<&>\"'\xC3\xA9"},
        {"name=two\nlines&value=nl", "two\nlines", "nl"},
        {"name=missingValue", "missingValue", ""},
    };
    for (const Case& c : cases)
        scene->SetStoredValue(Command("setStoredValue?" + c.command));
    EXPECT_TRUE(log.Contains("Attempt to set deprecated setting: 'liveLoggingURL'")) << log.Dump();
    EXPECT_TRUE(log.Contains("Attempt to set deprecated setting: 'liveLoggingLevel'")) << log.Dump();
    // Names only: no value reaches the log.
    EXPECT_TRUE(log.Contains("Setting Stored Value 'timeoutHint'")) << log.Dump();
    // This also fails if the name "a%20b" is logged unescaped, since it would then read "a b".
    EXPECT_FALSE(log.Contains("a b")) << log.Dump();
    EXPECT_FALSE(log.Contains("empty name")) << log.Dump();
    // "windowed" has eight letters: the line gives the length in place of the text, yet the value
    // is still stored, as the viewMode check further down shows.
    EXPECT_TRUE(log.Contains("Setting View Mode: (not a mode name, 8 bytes)")) << log.Dump();

    // The next start: the store is closed and its file read afresh.
    PlainStore::destroyInstance();
    std::string why;
    const std::map<std::string, std::string> disk = PlistOnDisk(&why);
    ASSERT_TRUE(why.empty()) << why;
    for (const Case& c : cases) {
        const auto found = disk.find(c.key);
        if (c.value.empty()) {
            EXPECT_EQ(found, disk.end()) << "stored under '" << echopage::Visible(c.key) << "'";
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the iterator, which
            // must not be end().
            ASSERT_NE(found, disk.end()) << "nothing under '" << echopage::Visible(c.key) << "'";
            EXPECT_EQ(found->second, c.value) << "under '" << echopage::Visible(c.key) << "'";
        }
        // The program's own reader gives "" for an absent key, so one comparison serves stored and
        // refused names alike.
        EXPECT_EQ(LocalSettings::readSettingUnencrypted(c.key), c.value) << echopage::Visible(c.key);
    }
    // The key is counted first because at() throws on a missing key; "(none)" makes that a plain
    // mismatch.
    EXPECT_EQ(disk.count("viewMode") ? disk.at("viewMode") : "(none)", "windowed");
    EXPECT_EQ(disk.count("DeviceUuid") ? disk.at("DeviceUuid") : "(none)", device);

    // Cleared keys are gone from the file; others stay.
    scene->ClearStoredValue(Command("clearStoredValue?name=LiveLoggingURL"));
    scene->ClearStoredValue(Command("clearStoredValue?name=k=v"));
    EXPECT_TRUE(log.Contains("Clearing Stored Value 'k=v'")) << log.Dump();
    // Closed a second time so that python reads the file with the two clears in it.
    PlainStore::destroyInstance();
    const std::map<std::string, std::string> after = PlistOnDisk(&why);
    ASSERT_TRUE(why.empty()) << why;
    EXPECT_EQ(after.count("LiveLoggingURL"), 0u);
    EXPECT_EQ(after.count("k=v"), 0u);
    EXPECT_EQ(after.count("[list]"), 1u);
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("LiveLoggingURL"), "");

    // A new scene keeps the device identity the odd keys sat beside.
    VorteluneScene::DestroyVorteluneScene();
    RunFramesFor(50);
    VorteluneScene::AllowNewSceneForTests();
    // Dropping the store here means the second scene has to take its identity from the file, not
    // from values still in memory.
    PlainStore::destroyInstance();
    scene = VorteluneScene::createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->deviceGuid.str(), device);
}

TEST_F(StoredValuesTest, ViewModeWaitsForTheNextStart) {
    ASSERT_NE(makeScene(), nullptr);
    auto* view = dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView());
    ASSERT_NE(view, nullptr);
    const kite2d::Size before = view->getFrameSize();
    const bool fullscreenBefore = view->isFullscreen();
    scene->setViewMode(Command("setViewMode?mode=fullscreen"));
    // The frames give a window change time to show; comparing straight after the command could
    // miss a delayed one.
    RunFramesFor(300);
    EXPECT_EQ(view->getFrameSize().width, before.width);
    EXPECT_EQ(view->getFrameSize().height, before.height);
    EXPECT_EQ(view->isFullscreen(), fullscreenBefore);
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "fullscreen");
    scene->setViewMode(Command("setViewMode?mode="));
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "") << "an empty mode removes the choice";
}

TEST_F(StoredValuesTest, WaitForRunsOnceAfterItsDelayAndNeverAfterTheSceneWent) {
    ASSERT_NE(makeScene(), nullptr);
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    // Set inside the task, so it measures when the task ran and not when the polling loop noticed
    // it.
    std::chrono::steady_clock::duration waited{};
    VorteluneScene::waitFor(0.3f, [&] {
        ++runs;
        waited = std::chrono::steady_clock::now() - start;
    });
    ASSERT_TRUE(RunFramesUntil([&] { return runs > 0; }, 3000));
    // 400 ms is longer than the 0.3 s delay, so a repeating task would run again here and make the
    // count 2.
    RunFramesFor(400);
    EXPECT_EQ(runs, 1);
    // The bound sits 50 ms below the requested 300 ms to leave room for timer granularity.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 250);

    int late = 0;
    VorteluneScene::waitFor(0.2f, [&] { ++late; });
    VorteluneScene::DestroyVorteluneScene();
    scene = nullptr;
    // 500 ms runs well past the 200 ms delay, so the wait would have come due by now if it had
    // survived the scene.
    RunFramesFor(500);
    EXPECT_EQ(late, 0) << "a wait due after the scene went ran";
    // The same counter is used again: it must still be 0, which covers both the earlier wait and
    // this one with no delay at all.
    VorteluneScene::waitFor(0.0f, [&] { ++late; });
    RunFramesFor(100);
    EXPECT_EQ(late, 0) << "a wait without a scene ran";
}

} // namespace
