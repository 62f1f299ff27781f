// The vortelune program's window taken away from outside, on the test's
// private Xvfb, as a user or the desktop may do it: another client destroys
// the window (xdotool windowclose, with and without a window manager), or
// the X server goes. The program's log on standard output and its exit
// status are the oracles. Every wait is bounded.

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"
#include "support/xserver/ScreenPixel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kTestPageColour = "11,110,79"; // resources/testpage.html

std::string shell(const std::string& command) {
    std::string out;
    vltest::RunCommand(command, &out);
    return out;
}

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The one top-level window named "Vortelune" (the GLFW window; under a
// window manager, the client window inside its frame), or "".
std::string programWindow() {
    std::vector<std::string> ids;
    std::istringstream tree(shell("xwininfo -root -tree 2>/dev/null"));
    std::string line;
    while (std::getline(tree, line)) {
        if (line.find("\"Vortelune\": (") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        ids.push_back(id);
    }
    return ids.size() == 1 ? ids[0] : std::string();
}

// The program on the test page, with a home of its own; its standard output
// and error in one file.
class ProgramRun {
public:
    ProgramRun() : _home("vl-program-window") {
        for (const char* folder : {"/config", "/data", "/cache"})
            mkdir((_home.Path() + folder).c_str(), 0700);
    }
    ~ProgramRun() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    void start() {
        _pid = fork();
        if (_pid == 0) {
            setenv("HOME", _home.Path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", (_home.Path() + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (_home.Path() + "/data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (_home.Path() + "/cache").c_str(), 1);
            const std::string logFile = _home.File("out.log");
            if (!freopen(logFile.c_str(), "w", stdout) || !freopen(logFile.c_str(), "a", stderr))
                _exit(126);
            execl(VL_VORTELUNE_PROGRAM, VL_VORTELUNE_PROGRAM, "--start-address", "ms-appx-web:///testpage.html",
                  "--log-level", "3", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    std::string output() const {
        std::ifstream in(_home.File("out.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The exit status once the program ended by itself within limitMs; -1
    // when it did not (or a signal ended it).
    int waitForExit(int limitMs) {
        waitUntil(
            [&] {
                int status = 0;
                if (waitpid(_pid, &status, WNOHANG) != _pid)
                    return false;
                _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                _pid = -1;
                return true;
            },
            limitMs);
        return _pid <= 0 ? _status : -1;
    }

private:
    vltest::TempDir _home;
    pid_t _pid = -1;
    int _status = -1;
};

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    }
    // Starts the program and waits until its page is on screen; its window.
    std::string startShowingThePage(ProgramRun& run) {
        run.start();
        std::string window;
        const bool shown = waitUntil(
            [&] {
                window = programWindow();
                return !window.empty() && vltest::ScreenPixel(640, 400) == kTestPageColour;
            },
            20000);
        EXPECT_TRUE(shown) << "window '" << window << "', screen " << vltest::ScreenPixel(640, 400) << "\n"
                           << run.output();
        return shown ? window : std::string();
    }
};

// GLFW ignores the window's destruction, and GTK destroys the web view's
// window (laid into it) behind the scene's back; the program must end as
// after its close button: status 0, the main scene's teardown done, and no
// widget used after GTK freed it.
TEST_F(ProgramWindowTest, AWindowDestroyedFromOutsideEndsItAsItsCloseButtonDoes) {
    for (const bool withWindowManager : {false, true}) {
        SCOPED_TRACE(withWindowManager ? "under openbox" : "without a window manager");
        if (withWindowManager) {
            std::string why;
            ASSERT_TRUE(vltest::EnsureWindowManager(&why)) << why;
        }
        ProgramRun run;
        const std::string window = startShowingThePage(run);
        ASSERT_FALSE(window.empty());
        shell("xdotool windowclose " + window);
        const int status = run.waitForExit(20000);
        const std::string out = run.output();
        EXPECT_EQ(status, 0) << "exit status (-1: still running after 20 s)\n" << out;
        EXPECT_NE(out.find("The window was destroyed by another program; ending as after its close button"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Ending Log Thread"), std::string::npos) << "the main scene's teardown\n" << out;
        for (const char* freed : {"GTK_IS_WIDGET", "invalid (NULL) class pointer"})
            EXPECT_EQ(out.find(freed), std::string::npos) << freed << "\n" << out;
    }
}

TEST_F(ProgramWindowTest, LosingTheXServerEndsItWithAMessageAndStatusOne) {
    ProgramRun run;
    ASSERT_FALSE(startShowingThePage(run).empty());
    const std::string display = vltest::XDisplayName();
    vltest::StopXServer();
    const int status = run.waitForExit(20000);
    const std::string out = run.output();
    EXPECT_EQ(status, 1) << "exit status (-1: still running after 20 s)\n" << out;
    EXPECT_NE(out.find(" CRITICAL : QVLog : Lost the connection to the X display " + display +
                       " (the X server ended or closed it); ending"),
              std::string::npos)
        << out;
}

} // namespace
