// Device services on the private Xvfb: the DPI from GLFW's reading of the
// primary monitor, keeping the display awake against the X screen saver's own
// state, and GTK message boxes answered with xdotool: modal without a
// window, attached to the GL view's window (WM_TRANSIENT_FOR, read with
// xprop) with one, and nothing at all without a display.

#include <gtest/gtest.h> // before X11's macros

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/MessageBox.h"

#include "WindowTestTools.h"
#include "support/common/RunCommand.h"
#include "support/xserver/PrivateXServer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace kite2d;
using namespace windowtest;

// GTK and fontconfig keep caches for the process that LeakSanitizer would
// otherwise report when the test ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libfontconfig\n"
           "leak:libpango\nleak:libcairo\nleak:libatk\nleak:libgio-2.0\nleak:libharfbuzz\n";
}

namespace {

std::string command(const std::string& line) {
    std::string output;
    vltest::RunCommand(line + " 2>/dev/null", &output);
    return output;
}

TEST(DeviceXTest, DPIFollowsTheMonitorsPhysicalWidth) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    int widthMM = 0, heightMM = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMM, &heightMM);
    const int pixels = glfwGetVideoMode(monitor)->width;
    // Xvfb's RandR output has no physical size, and GLFW then assumes 96
    // DPI for it: 1280 px are 338 mm, which give back 96.
    ASSERT_EQ(widthMM, static_cast<int>(pixels * 25.4f / 96.f)) << "GLFW's reading";
    const int expected = static_cast<int>(static_cast<float>(pixels) / static_cast<float>(widthMM) * 25.4f);
    EXPECT_EQ(Device::getDPI(), expected) << pixels << " px over " << widthMM << " mm";
    EXPECT_EQ(Device::getDPI(), 96);
    glfwTerminate();
    EXPECT_EQ(Device::getDPI(), 96) << "no monitor without GLFW";
}

int screenSaverState(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    const int state = info->state;
    XFree(info);
    return state;
}

TEST(DeviceXTest, KeepScreenOnHoldsTheScreenSaverOff) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetScreenSaver(display, 1, 0, DefaultBlanking, DefaultExposures); // blank after 1 s idle
    XResetScreenSaver(display);
    XSync(display, False);

    Device::setKeepScreenOn(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(screenSaverState(display), ScreenSaverOff) << "held: idle past the timeout, still not blanked";

    Device::setKeepScreenOn(false);
    bool blanked = false;
    for (int i = 0; i < 40 && !blanked; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        blanked = screenSaverState(display) == ScreenSaverOn;
    }
    EXPECT_TRUE(blanked) << "released: the screen saver comes on";
    XSetScreenSaver(display, 0, 0, DefaultBlanking, DefaultExposures);
    XResetScreenSaver(display);
    XCloseDisplay(display);
}

// The X window of the alert with that title, 0 until it is mapped.
unsigned long alertWindow(const std::string& title) {
    const std::string found = command("xdotool search --onlyvisible --name '^" + title + "$'");
    return found.empty() ? 0 : std::stoul(found);
}

// Presses Return in the alert (keyboard focus follows the pointer without a
// window manager) once it is on screen; gives up after 10 s.
void answerWhenShown(const std::string& title, std::atomic<bool>& answered) {
    for (int i = 0; i < 200 && !answered; i++) {
        const unsigned long window = alertWindow(title);
        Geometry g;
        if (window != 0 && xwininfo(window, &g) && g.mapState == "IsViewable") {
            movePointer(g.x + g.width / 2, g.y + g.height / 2);
            xdotool("key --clearmodifiers Return");
            answered = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(DeviceXTest, WithoutAWindowTheMessageBoxReturnsWhenOKIsPressed) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    setenv("NO_AT_BRIDGE", "1", 1);
    // Should the key never arrive, the test's own timer answers the alert,
    // so the run never hangs (and the test fails).
    static bool watchdogFired = false;
    g_timeout_add_seconds(
        20,
        [](gpointer) -> gboolean {
            watchdogFired = true;
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w != nullptr; w = w->next)
                if (GTK_IS_DIALOG(w->data))
                    gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
            g_list_free(windows);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    std::atomic<bool> answered{false};
    std::thread presser(answerWhenShown, "Error launch application", std::ref(answered));
    testing::internal::CaptureStderr();
    MessageBox("Can't create window", "Error launch application");
    testing::internal::GetCapturedStderr();
    presser.join();
    EXPECT_TRUE(answered) << "the alert was shown";
    EXPECT_FALSE(watchdogFired) << "Return answered it";
    EXPECT_EQ(alertWindow("Error launch application"), 0u) << "gone once answered";
}

TEST(DeviceXTest, WithTheViewsWindowTheMessageBoxIsAttachedAndReturnsAtOnce) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    setenv("NO_AT_BRIDGE", "1", 1);
    setDirectorServices(nullptr);
    Director::ClearAndReset();
    setClientContextAttrs();
    GLViewImpl* view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    pumpFor(view, 30);

    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    MessageBox("The game server went away.", "Connection");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MessageBox-Alert: Connection  Msg:The game server went away.\n");
    EXPECT_LT(took, std::chrono::seconds(5)) << "returns without waiting for OK";

    // The frames keep the alert drawn and answering.
    unsigned long alert = 0;
    for (int frame = 0; frame < 400 && alert == 0; frame++) {
        director->getScheduler()->update(1.0f / 60);
        view->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        alert = alertWindow("Connection");
    }
    ASSERT_NE(alert, 0u) << "the alert is on screen";
    char hex[32];
    snprintf(hex, sizeof hex, "0x%lx", windowId(view));
    const std::string transient = xprop(alert, "WM_TRANSIENT_FOR");
    EXPECT_NE(transient.find(hex), std::string::npos) << "attached to the game window " << hex << ": " << transient;
    Geometry game, sheet;
    ASSERT_TRUE(xwininfo(windowId(view), &game) && xwininfo(alert, &sheet));
    EXPECT_NEAR(sheet.x + sheet.width / 2, game.x + game.width / 2, 2) << "over the middle of the window";
    screenshot(::testing::TempDir() + "/messagebox-sheet.png");

    Geometry g;
    ASSERT_TRUE(xwininfo(alert, &g));
    ASSERT_TRUE(movePointer(g.x + g.width / 2, g.y + g.height / 2));
    ASSERT_TRUE(xdotool("key --clearmodifiers Return"));
    bool gone = false;
    for (int frame = 0; frame < 400 && !gone; frame++) {
        director->getScheduler()->update(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Geometry now;
        gone = !xwininfo(alert, &now) || now.mapState != "IsViewable";
    }
    EXPECT_TRUE(gone) << "OK closes it";
    Director::ClearAndReset();
    view->release();
}

TEST(DeviceXTest, WithoutADisplayTheMessageBoxOnlyWritesItsLine) {
    // In a child process of its own, before GTK is started anywhere.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        MessageBox("No display here", "Headless");
        _exit(0);
    }
    int status = -1;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; i++) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_NE(done, 0) << "the message box blocked without a display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
