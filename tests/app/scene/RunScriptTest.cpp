// scripts/run.sh, the main-job command, as a user runs it: its command-line
// problems, and --play on this build (--build-dir, so that nothing is
// installed or built) with a display, keys typed with xdotool and the
// window closed from outside, and without one, where it saves a
// screenshot. Every wait is bounded.

#include "ProgramRun.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"
#include "support/xserver/XdoTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace programtest;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bad command line is refused before anything is installed or built: the
// script runs from a copy of the checkout's scripts/ whose install step
// only says that it ran (and fails, so that nothing is built after it).
TEST(RunScriptTest, ABadCommandLineGetsAUsageMessageBeforeAnythingIsBuilt) {
    vltest::TempDir checkout("vl-run-script");
    ASSERT_TRUE(vltest::RunCommand("mkdir -p " + quoted(checkout.File("scripts")), nullptr));
    checkout.WriteFile("scripts/run.sh", readFile(VL_RUN_SCRIPT));
    checkout.WriteFile("scripts/install-deps.sh", "echo 'install-deps.sh ran'; exit 1\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message; // on standard error, or standard output for status 0
    };
    const Case cases[] = {
        {{"--seconds"}, 2, "scripts/run.sh: missing value after --seconds\n"},
        {{"--play", "--seconds"}, 2, "scripts/run.sh: missing value after --seconds\n"},
        {{"--seconds", "abc"}, 2, "scripts/run.sh: --seconds takes a whole number of seconds, 1 to 3600 (not 'abc')\n"},
        {{"--seconds", "0"}, 2, "scripts/run.sh: --seconds takes a whole number of seconds, 1 to 3600 (not '0')\n"},
        {{"--play", "--headless-demo"}, 2, "scripts/run.sh: --play and --headless-demo do not go together\n"},
        {{"--log-level", "4", "--headless-demo", "--play"},
         2,
         "scripts/run.sh: --play and --headless-demo do not go together\n"},
        {{"--headless-demo", "extra"},
         2,
         "scripts/run.sh: --headless-demo takes only a number of seconds, not 'extra'\n"},
        {{"--screenshot"}, 2, "scripts/run.sh: missing value after --screenshot\n"},
        {{"--build-dir", checkout.File("none")},
         2,
         "scripts/run.sh: no build folder '" + checkout.File("none") + "'\n"},
        {{"--play", "--help"}, 0, "usage: scripts/run.sh [--seconds N] [--screenshot FILE] [program options...]\n"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& a : c.arguments)
            words += " " + quoted(a);
        SCOPED_TRACE("run.sh" + words);
        const vltest::ProgramOutput run =
            vltest::RunProgram("timeout", "60 bash " + quoted(checkout.File("scripts/run.sh")) + words);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const std::string& said = c.status == 0 ? run.out : run.err;
        EXPECT_EQ(said.rfind(c.message, 0), 0u) << "said:\n" << said << "expected it to begin with:\n" << c.message;
        EXPECT_NE(said.find("\n       scripts/run.sh --play [--seconds N]"), std::string::npos) << said;
        EXPECT_EQ((run.out + run.err).find("install-deps.sh ran"), std::string::npos) << run.out << run.err;
    }
}

class RunScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script runs the programs of this build: those the test target
        // made first.
        ASSERT_EQ(std::string(VL_VORTELUNE_DEV_PROGRAM), std::string(VL_BUILD_DIR) + "/app/vortelune-dev");
        ASSERT_EQ(std::string(VL_TEST_GAME_SERVER), std::string(VL_BUILD_DIR) + "/tools/vl_test_game_server");
        run.startAsGroup();
    }
    void startScript(const std::vector<std::string>& options, bool withDisplay) {
        std::vector<std::string> arguments{VL_RUN_SCRIPT, "--build-dir", VL_BUILD_DIR};
        arguments.insert(arguments.end(), options.begin(), options.end());
        run.start(arguments, withDisplay, "/bin/bash");
    }
    ProgramRun run;
};

// The 8-bit RGB bytes of a w x h area of `source` at (x, y): a picture file,
// or "x:root" for the screen of $DISPLAY.
std::string rgbArea(const std::string& source, int x, int y, int w, int h) {
    return shell("convert " + quoted(source) + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                 std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 rgb:- 2>/dev/null");
}

// The challenge HUD at the top-left corner of the 1280x800 screen: white
// text ("Score" and its value) on its dark box, where the clip has only its
// saturated bars, its letterbox and its band.
bool showsTheHUD(const std::string& source, std::string* seen) {
    const int w = 220, h = 95;
    const std::string rgb = rgbArea(source, 250, 15, w, h);
    if (rgb.size() != static_cast<size_t>(w * h * 3)) {
        *seen = "no picture (" + std::to_string(rgb.size()) + " bytes)";
        return false;
    }
    int white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (static_cast<unsigned char>(rgb[i]) > 200 && static_cast<unsigned char>(rgb[i + 1]) > 200 &&
            static_cast<unsigned char>(rgb[i + 2]) > 200)
            ++white;
    *seen = std::to_string(white) + " white pixels of " + std::to_string(w * h) + " where the score shows";
    return white * 100 > w * h;
}

TEST_F(RunScriptPlayTest, PlayWithADisplayShowsTheHUDPrintsTheKeysAndEndsWhenTheWindowIsClosed) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    setenv("ALSOFT_DRIVERS", "null", 1);
    // --play after a program option: it is found wherever it stands.
    startScript({"--log-level", "3", "--play"}, true);
    ASSERT_TRUE(run.waitForOutput("\nPlay: ", 30000)) << run.output();
    EXPECT_NE(run.lineWith("Play: ").find("'server: input p0 k36+' when A goes down"), std::string::npos)
        << run.lineWith("Play: ");
    // The intro's countdown is over.
    ASSERT_TRUE(run.waitForOutput("to STARTED_RUNNING (6)", 60000)) << run.output();
    std::vector<std::string> windows;
    waitUntil(
        [&] {
            windows = windowsNamed("Vortelune");
            return !windows.empty();
        },
        15000);
    ASSERT_EQ(windows.size(), 1u) << run.output();
    const unsigned long window = std::stoul(windows[0], nullptr, 16);
    ASSERT_TRUE(vltest::XdoFocus(window, &why)) << why;

    // The server's HUD items, drawn.
    EXPECT_TRUE(run.waitForOutput("HUD: Int HUD 1 updated to", 20000)) << run.output();
    std::string seen;
    EXPECT_TRUE(waitUntil([&] { return showsTheHUD("x:root", &seen); }, 20000)) << seen;

    // Each key held until the server has it, as a person presses it (a tap
    // of a few milliseconds may fall between two polls of the keyboard).
    // The first may come before the window has the keyboard: A again
    // until the server has it.
    ASSERT_TRUE(waitUntil(
        [&] {
            vltest::XdoKey("a", vltest::XdoKeyAction::Down);
            const bool got = run.waitForOutput("\nserver: input p0 k36+", 1000);
            vltest::XdoKey("a", vltest::XdoKeyAction::Up);
            return got;
        },
        20000))
        << run.output();
    EXPECT_TRUE(run.waitForOutput("\nserver: input p0 k36-", 10000)) << run.output();
    struct Key {
        const char* keysym;
        const char* code;
    };
    for (const Key& key : {Key{"Left", "k7"}, Key{"space", "k95"}, Key{"Up", "k9"}}) {
        SCOPED_TRACE(key.keysym);
        EXPECT_TRUE(vltest::XdoKey(key.keysym, vltest::XdoKeyAction::Down, &why)) << why;
        ASSERT_TRUE(run.waitForOutput("\nserver: input p0 " + std::string(key.code) + "+", 10000)) << run.output();
        EXPECT_TRUE(vltest::XdoKey(key.keysym, vltest::XdoKeyAction::Up, &why)) << why;
        EXPECT_TRUE(run.waitForOutput("\nserver: input p0 " + std::string(key.code) + "-", 10000)) << run.output();
    }
    // Those lines came as the keys went, from the running session; the
    // report at the end has them once more.
    const std::string live = run.output();
    EXPECT_EQ(live.find("--- what the test game server saw ---"), std::string::npos) << live;

    ASSERT_TRUE(vltest::Xdo("windowclose " + windows[0], &why)) << why;
    EXPECT_EQ(run.waitForExit(40000), 0) << run.output();
    const std::string all = run.output();
    const auto report = all.find("--- what the test game server saw ---\n");
    ASSERT_NE(report, std::string::npos) << all;
    const std::string saw = all.substr(report);
    EXPECT_NE(saw.find("server: HUD items sent"), std::string::npos) << saw;
    EXPECT_NE(saw.find("server: input p0 k7+"), std::string::npos) << saw;
    EXPECT_NE(saw.find("server: input p0 k7-"), std::string::npos) << saw;
    EXPECT_NE(saw.find("server: stopping"), std::string::npos) << saw;
}

TEST_F(RunScriptPlayTest, PlayWithoutADisplaySavesAScreenshotThatIsNotBlack) {
    vltest::TempDir pictures("vl-run-script");
    const std::string shot = pictures.File("play.png");
    setenv("ALSOFT_DRIVERS", "null", 1);
    startScript({"--seconds", "12", "--play", "--screenshot", shot}, false);
    EXPECT_EQ(run.waitForExit(90000), 0) << run.output();
    EXPECT_NE(run.output().find("Running " VL_BUILD_DIR "/app/vortelune-dev on a private X server"), std::string::npos)
        << run.output();
    EXPECT_NE(run.output().find("Screenshot: " + shot), std::string::npos) << run.output();
    const std::string rgb = rgbArea(shot, 0, 0, 1280, 800);
    ASSERT_EQ(rgb.size(), 1280u * 800u * 3u) << run.output();
    size_t lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (static_cast<unsigned char>(rgb[i]) > 24 || static_cast<unsigned char>(rgb[i + 1]) > 24 ||
            static_cast<unsigned char>(rgb[i + 2]) > 24)
            ++lit;
    EXPECT_GT(lit * 2, rgb.size() / 3) << lit << " of " << rgb.size() / 3 << " pixels are not black";
    EXPECT_NE(run.output().find("--- what the test game server saw ---"), std::string::npos) << run.output();
}

} // namespace
