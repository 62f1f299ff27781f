// The vortelune program's window taken away from outside, on the test's
// private Xvfb, as a user or the desktop may do it: another client destroys
// the window (xdotool windowclose, with and without a window manager), or
// the X server goes. The program's log on standard output and its exit
// status are the oracles. Every wait is bounded.

#include "ProgramRun.h"

#include "support/xserver/PrivateXServer.h"
#include "support/xserver/ScreenPixel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace programtest;

const char* const kTestPageColour = "11,110,79"; // resources/testpage.html

// The one top-level window named "Vortelune" (the GLFW window; under a
// window manager, the client window inside its frame), or "".
std::string programWindow() {
    const std::vector<std::string> ids = windowsNamed("Vortelune");
    return ids.size() == 1 ? ids[0] : std::string();
}

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    }
    // Starts the program and waits until its page is on screen; its window.
    std::string startShowingThePage(ProgramRun& run) {
        run.start({"--start-address", "ms-appx-web:///testpage.html", "--log-level", "3"});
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
