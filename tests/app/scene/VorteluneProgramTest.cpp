// The vortelune program run as a user runs it, on the test's private Xvfb,
// with its settings in a temporary home written by python's plistlib: its
// window (xwininfo, xprop), what is on screen (ImageMagick's import), its
// log on standard output and its exit status. Pages come from the python
// HTTP peer on 127.0.0.1 or from the bundled resources. Every wait is
// bounded.

#include "ProgramRun.h"

#include "support/common/RunInChild.h"
#include "support/common/TempDir.h"
#include "support/http/TestServers.h"
#include "support/xserver/PrivateXServer.h"
#include "support/xserver/ScreenPixel.h"

#include "osa/OSAClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace programtest;

const char* const kTestPageColour = "11,110,79"; // resources/testpage.html
const char* const kFailurePageColour = "27,31,59"; // resources/nointernet.html
const char* const kServedPageColour = "58,12,163";

// GLFW gives a window that may not be resized equal minimum and maximum sizes.
bool isResizable(const std::string& window) {
    const std::string hints = shell("xprop -id " + window + " WM_NORMAL_HINTS 2>/dev/null");
    auto sizeAfter = [&](const std::string& label) {
        const auto at = hints.find(label);
        return at == std::string::npos ? std::string()
                                       : hints.substr(at + label.size(), hints.find('\n', at) - at - label.size());
    };
    const std::string minimum = sizeAfter("program specified minimum size: ");
    const std::string maximum = sizeAfter("program specified maximum size: ");
    return minimum.empty() || maximum.empty() || minimum != maximum;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    }
    // The one program window, once it is there.
    std::string programWindow(int limitMs = 15000) {
        std::vector<std::string> found;
        waitUntil(
            [&] {
                found = windowsNamed("Vortelune");
                return !found.empty();
            },
            limitMs);
        return found.size() == 1 ? found[0] : std::string();
    }
    bool screenShows(const char* colour, int limitMs) {
        return waitUntil([&] { return vltest::ScreenPixel(640, 400) == colour; }, limitMs);
    }
};

TEST_F(ProgramTest, OneWindowTitledVorteluneInEveryStoredViewMode) {
    struct Case {
        const char* stored; // null: no setting
        bool resizable;
    };
    const Case cases[] = {
        {nullptr, true},          {"Maximised", true}, {"WindowedFullscreen", false},
        {"TrueFullscreen", true}, {"maximised", true}, {"Fullscreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        ProgramRun run;
        if (c.stored) {
            ASSERT_NO_FATAL_FAILURE(run.storeSetting("viewMode", c.stored));
        }
        run.start({"--start-address", "ms-appx-web:///testpage.html", "--log-level", "4"});
        const std::string window = programWindow();
        ASSERT_FALSE(window.empty()) << "windows named Vortelune: " << windowsNamed("Vortelune").size() << "\n"
                                     << run.output();
        EXPECT_EQ(isResizable(window), c.resizable) << shell("xprop -id " + window + " WM_NORMAL_HINTS");
        EXPECT_EQ(shell("xprop -id " + window + " WM_NAME"), "WM_NAME(STRING) = \"Vortelune\"\n");
        EXPECT_EQ(run.stop(), 0) << run.output();
        EXPECT_TRUE(waitUntil([] { return windowsNamed("Vortelune").empty(); }, 5000)) << "the window outlived it";
    }
}

// A display number no X server of this machine has taken.
std::string unusedDisplay() {
    for (int n = 917; n < 1017; ++n) {
        struct stat st;
        const std::string number = std::to_string(n);
        if (stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0 &&
            stat(("/tmp/.X" + number + "-lock").c_str(), &st) != 0)
            return ":" + number;
    }
    return "";
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
    const std::string unreachable = unusedDisplay();
    ASSERT_FALSE(unreachable.empty());
    struct Case {
        const char* what;
        bool withDisplay;
        std::string display;
        std::string reason;
    } cases[] = {
        {"no DISPLAY", false, "", "No X display: DISPLAY is not set."},
        {"no X server at DISPLAY", true, unreachable,
         "No X display: DISPLAY '" + unreachable + "' cannot be reached (X11: Failed to open display " + unreachable +
             ")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.setDisplay(c.display);
        run.start({}, c.withDisplay);
        EXPECT_EQ(run.waitForExit(20000), 1) << run.output();
        const std::string reason = run.lineWith(c.reason);
        EXPECT_NE(reason.find(" CRITICAL : "), std::string::npos)
            << "expected a CRITICAL line with '" << c.reason << "' in:\n"
            << run.output();
        EXPECT_NE(reason.find("scripts/run.sh"), std::string::npos) << reason;
        const std::string line = run.lineWith("Could not create graphics view. Please check logs.");
        EXPECT_NE(line.find(" CRITICAL : "), std::string::npos) << run.output();
    }
}

// The levels go the way --help says: the CRITICAL lines of a run without a
// display show from level 1 to 7, and not at 8 or 0.
TEST_F(ProgramTest, TheLogLevelPrintsItsLevelAndAboveAndZeroNothing) {
    for (int level : {1, 3, 7, 8, 0}) {
        SCOPED_TRACE("--log-level " + std::to_string(level));
        ProgramRun run;
        run.start({"--log-level", std::to_string(level)}, false);
        EXPECT_EQ(run.waitForExit(20000), 1) << run.output();
        const bool shown = !run.lineWith(" CRITICAL : QVLog : No X display").empty();
        EXPECT_EQ(shown, level >= 1 && level <= 7) << run.output();
        if (level == 8 || level == 0) {
            EXPECT_EQ(run.output(), "");
        }
    }
}

// Bad command lines end at once with status 2, a plain message and the
// usage; --help explains the options and says where the settings live.
TEST_F(ProgramTest, TheCommandLineRefusesWhatItDoesNotTakeWithAPlainMessage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--log-level", "4", "extra"}, "unexpected argument 'extra'"},
        {{"--log-level"}, "missing value after --log-level"},
        {{"--log-level", "9"}, "the log level is a number from 0 to 8"},
        {{"--start-address", ""}, "empty start address"},
        {{"--start-address", "not a url"}, "the start address 'not a url' is not a URL"},
        {{"--start-address", "play.vortelune.com"}, "is not a URL"},
        {{"--start-address", "http://"}, "is not a URL"},
        {{"--start-address", "ms-appx-web:///"}, "is not a URL"},
        {{"--start-address"}, "missing value after --start-address"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        ProgramRun run;
        run.start(c.arguments);
        EXPECT_EQ(run.waitForExit(10000), 2) << run.output();
        const std::string out = run.output();
        EXPECT_NE(out.find(c.message), std::string::npos) << "expected '" << c.message << "' in:\n" << out;
        EXPECT_NE(out.find("usage: "), std::string::npos) << out;
        if (std::string(c.message).rfind("missing value", 0) != 0) {
            EXPECT_EQ(out.find("missing value"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("QVLog"), std::string::npos) << "no window, no log: " << out;
    }

    ProgramRun help;
    help.start({"--help"});
    EXPECT_EQ(help.waitForExit(10000), 0) << help.output();
    const std::string text = help.output();
    for (const std::string& part :
         {std::string("--start-address ADDRESS"), std::string("1 TRACE (every line)"),
          std::string("3 WARNING (the default)"), std::string("7 CRITICAL"), std::string("8 and 0 print"),
          "Settings file: " + help.home().Path() + "/config/vortelune/UserDefaults.plist",
          "the desktop keyring (Secret Service), else " + help.home().Path() + "/data/vortelune/protected-settings"})
        EXPECT_NE(text.find(part), std::string::npos) << "expected '" << part << "' in:\n" << text;
}

// The settings file as a first run writes it, with a view mode set.
const char* const kStoredSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "    <dict>\n"
    "        <key>DeviceUuid</key>\n"
    "        <string>3f0c2a57-9b1e-4d6a-8c2f-7e5d4b3a2910</string>\n"
    "        <key>viewMode</key>\n"
    "        <string>Maximised</string>\n"
    "    </dict>\n"
    "</plist>\n";

// What a run must leave of a settings file: its type and mode, and its
// bytes (a folder's names).
std::string fileState(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "(none)";
    char mode[16];
    std::snprintf(mode, sizeof mode, "%06o ", static_cast<unsigned>(st.st_mode));
    std::string state = mode;
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        state += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (S_ISDIR(st.st_mode)) {
        state += shell("ls -A " + quoted(path));
    }
    return state;
}

size_t linesWith(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Why nobody cannot run the program from this build, or "".
std::string whyNobodyCannotRun() {
    if (geteuid() != 0)
        return "";
    const char* tmp = std::getenv("TMPDIR");
    const std::string homes = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    return vltest::RunInChild(true, [&] {
        for (const std::string& path : {std::string(VL_VORTELUNE_PROGRAM), homes})
            if (access(path.c_str(), X_OK) != 0)
                return path + ": " + std::strerror(errno);
        return std::string();
    });
}

// The user's own settings file, with the program run as a user (root reads
// a file whatever its mode). One that cannot be read is left as it is, byte for byte and mode
// for mode, with nothing beside it: the program runs on defaults and says
// so once. One that was read and is corrupt is moved aside with its mode,
// and a fresh one is written.
TEST_F(ProgramTest, ASettingsFileItCannotReadIsLeftAsItIsAndACorruptOneMovedAside) {
    const char* const kept = "; running on defaults, leaving the file as it is";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string logged; // said once at start
        bool movedAside;
        bool needsTheUser; // root would read it
    };
    auto write = [](const std::string& path, const std::string& text, mode_t mode) {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    };
    const Case cases[] = {
        {"no permission to read it", [&](const std::string& p) { write(p, kStoredSettings, 0000); },
         std::string("cannot be read: Permission denied") + kept, false, true},
        {"a FIFO nothing writes to", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         std::string("is not a regular file") + kept, false, false},
        {"a folder",
         [](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0750), 0);
             std::ofstream(p + "/notes") << "mine\n";
         },
         std::string("is not a regular file") + kept, false, false},
        {"corrupt: cut short", [&](const std::string& p) { write(p, std::string(kStoredSettings, 200), 0640); },
         "is corrupt (XML error: ", true, false},
    };
    const std::string whyNot = whyNobodyCannotRun();
    bool leftOut = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsTheUser && !whyNot.empty()) {
            leftOut = true;
            continue;
        }
        ProgramRun run;
        const std::string folder = run.home().Path() + "/config/vortelune";
        const std::string path = folder + "/UserDefaults.plist";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const std::string before = fileState(path);
        if (whyNot.empty())
            run.startUnprivileged();
        run.start({"--start-address", "ms-appx-web:///testpage.html"});
        if (programWindow().empty()) {
            ADD_FAILURE() << "no window:\n" << run.output();
            continue;
        }
        EXPECT_TRUE(run.waitForOutput("Show webview duration", 15000)) << run.output();
        EXPECT_EQ(run.waitForExit(3000), -1) << "it ended by itself:\n" << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();

        const std::string out = run.output();
        EXPECT_EQ(linesWith(out, "UserDefault: " + path + " " + c.logged), 1u) << out;
        EXPECT_EQ(linesWith(out, kept), c.movedAside ? 0u : 1u) << out;
        // Defaults: the stored device id was not read.
        const std::string line = run.lineWith("New DeviceUuid: ");
        EXPECT_NE(line, "") << out;
        const std::string uuid = line.empty() ? "(none)" : line.substr(line.find("New DeviceUuid: ") + 16);
        if (c.movedAside) {
            EXPECT_EQ(fileState(path + ".corrupt"), before);
            const std::string fresh = fileState(path);
            EXPECT_EQ(fresh.rfind("100600 <?xml", 0), 0u) << fresh;
            EXPECT_NE(fresh.find("<key>DeviceUuid</key>\n        <string>" + uuid + "</string>"), std::string::npos)
                << fresh;
            EXPECT_EQ(shell("ls -A " + quoted(folder)), "UserDefaults.plist\nUserDefaults.plist.corrupt\n");
        } else {
            EXPECT_EQ(fileState(path), before);
            EXPECT_EQ(shell("ls -A " + quoted(folder)), "UserDefaults.plist\n");
        }
    }
    if (leftOut)
        GTEST_SKIP() << "the file without permission was not tried: nobody cannot run the program here (" << whyNot
                     << ")";
}

// Addresses with a host or a path are taken (the bundled pages are shown by
// the tests above): an upper-case scheme, a port, a query and a fragment
// (logged without the last two), and a file path.
TEST_F(ProgramTest, AddressesWithAHostOrAPathAreTaken) {
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {{"HTTPS://127.0.0.1:1/front?x=1#top", "HTTPS://127.0.0.1:1/front"},
                 {"file:///nonexistent/front.html", "file:///nonexistent/front.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ProgramRun run;
        run.start({"--start-address", c.address, "--log-level", "4"});
        EXPECT_TRUE(run.waitForOutput("Showing web view : '" + std::string(c.logged) + "'", 20000)) << run.output();
        EXPECT_EQ(run.output().find("x=1"), std::string::npos) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();
    }
}

TEST_F(ProgramTest, AServedFrontEndShowsOneSecondAfterItsViewIsMade) {
    vltest::TempDir pages("vl-pages");
    pages.WriteFile("front.html", "<!doctype html><html><body style=\"margin:0;height:100vh;background:#3a0ca3\">"
                                  "</body></html>");
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start("", "", pages.Path()));
    ProgramRun run;
    run.start({"--start-address", peer.Url("/pages/front.html"), "--log-level", "4"});

    ASSERT_TRUE(run.waitForOutput("Showing web view : '" + peer.Url("/pages/front.html") + "'", 15000)) << run.output();
    ASSERT_TRUE(screenShows(kServedPageColour, 15000)) << "screen: " << vltest::ScreenPixel(640, 400) << "\n"
                                                       << run.output();
    const uint32_t seenAt = OSA_ReadAccurateMillisecondTimer();
    EXPECT_FALSE(peer.RequestsUnder("/pages/front.html").empty());
    // The log's first field is the same millisecond clock.
    const uint32_t madeAt =
        static_cast<uint32_t>(std::strtoul(run.lineWith("Showing web view :").c_str(), nullptr, 10));
    EXPECT_GE(seenAt - madeAt, 950u) << "on screen " << (seenAt - madeAt) << " ms after the view was made";
    EXPECT_EQ(run.stop(), 0) << run.output();
}

// A port nobody listens on, and one WebKit refuses to load at all (it shows
// an empty page with no error), both give way to the bundled page with
// their reason.
TEST_F(ProgramTest, AClosedOrBlockedPortShowsTheFailurePage) {
    const int port = vltest::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    struct Case {
        std::string address;
        std::string reason;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(port) + "/", "Connection refused"},
        {"http://127.0.0.1:1/", "WebKit refused the address and showed an empty page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ProgramRun run;
        run.start({"--start-address", c.address, "--log-level", "4"});
        EXPECT_TRUE(screenShows(kFailurePageColour, 20000)) << "screen: " << vltest::ScreenPixel(640, 400) << "\n"
                                                            << run.output();
        const std::string line = run.lineWith("Navigation Failed: '" + c.address + "' (");
        EXPECT_NE(line.find(c.reason), std::string::npos) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();
    }
}

TEST_F(ProgramTest, MinimisingWithNoSessionOnlyShowsThePage) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureWindowManager(&why)) << why;
    ProgramRun run;
    run.start({"--start-address", "ms-appx-web:///testpage.html", "--log-level", "3"});
    const std::string window = programWindow();
    ASSERT_FALSE(window.empty()) << run.output();
    ASSERT_TRUE(screenShows(kTestPageColour, 15000)) << "screen: " << vltest::ScreenPixel(640, 400) << "\n"
                                                     << run.output();

    shell("xdotool windowminimize " + window);
    ASSERT_TRUE(run.waitForOutput("Application entered background", 10000)) << run.output();
    EXPECT_TRUE(run.waitForOutput("Request to show a web view we're already showing. Ignored.", 5000)) << run.output();

    shell("xdotool windowactivate --sync " + window + " 2>/dev/null || xdotool windowmap " + window);
    EXPECT_TRUE(screenShows(kTestPageColour, 10000)) << "screen: " << vltest::ScreenPixel(640, 400);
    EXPECT_EQ(run.output().find("Navigation Failed"), std::string::npos) << run.output();
    EXPECT_EQ(run.stop(), 0) << run.output();
}

TEST_F(ProgramTest, QuitFromTheFrontEndEndsTheProgramButNotFromAnotherOrigin) {
    // The front end's page posts quit once it is on screen.
    const char* const quitter = "<!doctype html><html><body style=\"margin:0;height:100vh;background:#3a0ca3\">"
                                "<script>setTimeout(function() {"
                                " window.webkit.messageHandlers.vortelune.postMessage('vortelune://quit'); }, 2500);"
                                "</script></body></html>";
    vltest::TempDir pages("vl-pages");
    pages.WriteFile("quit.html", quitter);
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start("", "", pages.Path()));
    vltest::TempDir otherPages("vl-pages-other");
    otherPages.WriteFile("quit.html", quitter);
    vltest::PythonHttpPeer other;
    ASSERT_TRUE(other.Start("", "", otherPages.Path()));

    {
        // A front end that sends the view to another origin, whose page
        // posts quit: refused, the program runs on.
        pages.WriteFile("away.html", "<!doctype html><html><body><script>location.href = '" +
                                         other.Url("/pages/quit.html") + "';</script></body></html>");
        ProgramRun run;
        run.start({"--start-address", peer.Url("/pages/away.html"), "--log-level", "4"});
        ASSERT_TRUE(run.waitForOutput(
            "an untrusted page was dropped (origin 'http://127.0.0.1:" + std::to_string(other.Port()) + "')", 20000))
            << run.output();
        EXPECT_EQ(run.waitForExit(1000), -1) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output();
    }
    ProgramRun run;
    run.start({"--start-address", peer.Url("/pages/quit.html"), "--log-level", "4"});
    EXPECT_EQ(run.waitForExit(20000), 0) << run.output();
    EXPECT_NE(run.lineWith("Callback: 'vortelune://quit'"), "") << run.output();
}

TEST_F(ProgramTest, UnderTheSanitizersItRunsOnPastTheScriptEnginesIdleTeardown) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a check of the sanitizer build (scripts/test.sh's sanitizer pass)";
#endif
    // JavaScriptCore frees its idle script context 10 to 20 s after a
    // page's first script message; under the sanitizers the program (with
    // the environment of scripts/test.sh) must run on past that.
    vltest::TempDir pages("vl-pages");
    pages.WriteFile("post.html", "<!doctype html><html><body style=\"margin:0;height:100vh;background:#3a0ca3\">"
                                 "<script>setTimeout(function() { window.webkit.messageHandlers.vortelune"
                                 ".postMessage('vortelune://deviceInfo'); }, 500);</script></body></html>");
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start("", "", pages.Path()));
    ProgramRun run;
    run.start({"--start-address", peer.Url("/pages/post.html"), "--log-level", "4"});
    ASSERT_TRUE(run.waitForOutput("Callback: 'vortelune://deviceInfo'", 60000)) << run.output();
    EXPECT_EQ(run.waitForExit(25000), -1) << "it ended within 25 s of the script message\n" << run.output();
    EXPECT_EQ(run.stop(), 0) << run.output();
    EXPECT_EQ(run.output().find("runtime error"), std::string::npos) << run.output();
}

// The bundled test game server as its own process; it prints "LISTEN <tcp>
// RTP <rtp> OFFSET <n>" once it listens.
class GameServerProcess {
public:
    GameServerProcess() : _dir("vl-game-server") {}
    ~GameServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    bool start(const std::vector<std::string>& arguments) {
        _pid = fork();
        if (_pid == 0) {
            const std::string logFile = _dir.File("server.log");
            if (!freopen(logFile.c_str(), "w", stdout) || !freopen(logFile.c_str(), "a", stderr))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(VL_TEST_GAME_SERVER)};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VL_TEST_GAME_SERVER, argv.data());
            _exit(127);
        }
        return _pid > 0 &&
               waitUntil(
                   [&] { return std::sscanf(output().c_str(), "LISTEN %d RTP %*d OFFSET %d", &_port, &_offset) == 2; },
                   30000);
    }
    std::string output() const {
        std::ifstream in(_dir.File("server.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int port() const { return _port; }
    int offset() const { return _offset; }

private:
    vltest::TempDir _dir;
    pid_t _pid = -1;
    int _port = 0;
    int _offset = 0;
};

// "r,g,b" with one channel high and the others low.
bool isPure(const std::string& rgb, int channel) {
    int c[3] = {0, 0, 0};
    if (std::sscanf(rgb.c_str(), "%d,%d,%d", &c[0], &c[1], &c[2]) != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (i == channel ? c[i] < 180 : c[i] > 70)
            return false;
    return true;
}

TEST_F(ProgramTest, TheDeveloperProgramPlaysTheGameThePageStartsOnThisHost) {
    GameServerProcess server;
    // The session runs once the sound has started: OpenAL Soft plays it on
    // its null back end here.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_TRUE(server.start({"--seconds", "40", "--video", "640x360", "--audio"})) << server.output();
    vltest::TempDir pages("vl-pages");
    pages.WriteFile("play.html", "<!doctype html><html><body style=\"margin:0;height:100vh;background:#3a0ca3\">"
                                 "<script>setTimeout(function() { window.webkit.messageHandlers.vortelune"
                                 ".postMessage('vortelune://server=127.0.0.1&port=" +
                                     std::to_string(server.port()) +
                                     "&sessionId=play&userId=player'); }, 1000);</script></body></html>");
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start("", "", pages.Path()));
    ProgramRun run;
    run.start({"--start-address", peer.Url("/pages/play.html"), "--rtp-port-offset", std::to_string(server.offset()),
               "--log-level", "4"},
              true, VL_VORTELUNE_DEV_PROGRAM);

    ASSERT_TRUE(run.waitForOutput("to STARTED_RUNNING (6)", 40000)) << run.output() << server.output();
    // The clip's colour bars fill the window's width: green left of the
    // middle, blue right of it (above the moving band and the squares).
    EXPECT_TRUE(waitUntil(
        [] { return isPure(vltest::ScreenPixel(320, 150), 1) && isPure(vltest::ScreenPixel(750, 150), 2); }, 15000))
        << "screen: " << vltest::ScreenPixel(320, 150) << " and " << vltest::ScreenPixel(750, 150) << "\n"
        << run.output();
    EXPECT_EQ(run.stop(), 0) << run.output();
}

TEST_F(ProgramTest, OnlyTheDeveloperProgramTakesAnRTPPortOffset) {
    ProgramRun release;
    release.start({"--rtp-port-offset", "2"});
    EXPECT_EQ(release.waitForExit(10000), 2) << release.output();
    EXPECT_NE(release.output().find("unknown option --rtp-port-offset"), std::string::npos) << release.output();

    ProgramRun developer;
    developer.start({"--rtp-port-offset", "-1"}, true, VL_VORTELUNE_DEV_PROGRAM);
    EXPECT_EQ(developer.waitForExit(10000), 2) << developer.output();
    EXPECT_NE(developer.output().find("the RTP port offset is a number from 0 to 1000"), std::string::npos)
        << developer.output();
}

} // namespace
