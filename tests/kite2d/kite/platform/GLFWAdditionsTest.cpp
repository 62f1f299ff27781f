// The windowing-library additions on the private Xvfb: keys and buttons held
// with xdotool (real X events through stock GLFW), the keyboard clear
// releasing each of them once, the later physical release making no second
// event, GLFW's own release on focus loss passing the same table; the
// first-responder lock keeping the X keyboard focus (read back with
// XGetInputFocus) away from a child window standing in for the web view;
// the calls before GLFW is initialised; the touch-input mode and the
// callback slots.

#include <gtest/gtest.h> // before X11's macros

#include "kite/base/Director.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLViewImpl.h"

#include "EventRecorder.h"
#include "WindowTestTools.h"
#include "support/xserver/PrivateXServer.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kite2d;
using namespace windowtest;

namespace {

std::vector<int> g_errors;
void recordError(int code, const char*) { g_errors.push_back(code); }

TEST(GLFWAdditionsBeforeInitTest, EachCallOnlyReportsNotInitialised) {
    // Never a real window here: GLFW is down, so any non-null handle will do
    // and must not be touched.
    auto* window = reinterpret_cast<GLFWwindow*>(0x1000);
    glfwSetErrorCallback(recordError);
    g_errors.clear();
    vlglfwLockFirstResponder(window);
    EXPECT_EQ(vlglfwIsFirstResponderLocked(), GLFW_FALSE) << "the lock is not taken";
    vlglfwUnlockFirstResponder(window);
    vlglfwClearKeyboard(window);
    EXPECT_EQ(vlglfwSetTouchCallback(window, nullptr), nullptr);
    EXPECT_EQ(vlglfwSetToggleFullscreenCallback(window, nullptr), nullptr);
    glfwSetErrorCallback(nullptr);
    EXPECT_EQ(g_errors, std::vector<int>(5, GLFW_NOT_INITIALIZED));
}

class GLFWAdditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
        setDirectorServices(nullptr);
        Director::ClearAndReset();
        setClientContextAttrs();
        view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
        ASSERT_NE(view, nullptr);
        Director::getInstance()->setOpenGLView(view);
        window = view->getWindow();
        xid = windowId(view);
        display = glfwGetX11Display();
        pumpFor(view, 30);
        recorder = new EventRecorder();
        // No window manager: the keyboard goes where the focus is set.
        ASSERT_TRUE(movePointer(200, 150));
        XSetInputFocus(display, xid, RevertToParent, CurrentTime);
        XSync(display, False);
        pumpFor(view, 30);
        recorder->clear();
    }
    void TearDown() override {
        // Nothing is left held on the server for the next test.
        xdotool("keyup space keyup a keyup b mouseup 1 mouseup 3");
        if (view != nullptr)
            pumpFor(view, 20);
        if (vlglfwIsFirstResponderLocked() && window != nullptr)
            vlglfwUnlockFirstResponder(window);
        delete recorder;
        Director::ClearAndReset();
        if (view != nullptr)
            view->release();
    }

    bool waitFor(const std::string& prefix, size_t count) {
        return pumpUntil(view, [&] { return recorder->count(prefix) >= count; });
    }

    Window focusedWindow() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus;
    }

    GLViewImpl* view = nullptr;
    GLFWwindow* window = nullptr;
    Window xid = 0;
    Display* display = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(GLFWAdditionsTest, ClearReleasesHeldKeyAndButtonOnceAndThePhysicalReleaseMakesNoSecond) {
    ASSERT_TRUE(xdotool("keydown space mousedown 1"));
    ASSERT_TRUE(waitFor("down", 1)) << recorder->dump();
    ASSERT_TRUE(waitFor("key+59", 1)) << recorder->dump();
    EXPECT_EQ(vlglfwGetKey(window, GLFW_KEY_SPACE), GLFW_PRESS);
    EXPECT_EQ(vlglfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT), GLFW_PRESS);
    recorder->clear();

    vlglfwClearKeyboard(window);
    const std::vector<std::string> cleared = {"key-59", "ended 0@(200,150)", "up b0 (200,650)"};
    EXPECT_EQ(recorder->lines(), cleared) << recorder->dump();
    EXPECT_EQ(vlglfwGetKey(window, GLFW_KEY_SPACE), GLFW_RELEASE);
    EXPECT_EQ(vlglfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT), GLFW_RELEASE);
    EXPECT_EQ(glfwGetKey(window, GLFW_KEY_SPACE), GLFW_PRESS) << "stock GLFW still counts it down";

    // A move while the button is still physically down is no drag any more.
    recorder->clear();
    ASSERT_TRUE(xdotool("mousemove --sync 220 160"));
    ASSERT_TRUE(waitFor("move", 1)) << recorder->dump();
    EXPECT_EQ(recorder->lines("move"), std::vector<std::string>{"move b-1 (220,640)"}) << recorder->dump();
    EXPECT_EQ(recorder->count("moved"), 0u) << "the touch ended with the clear";

    recorder->clear();
    ASSERT_TRUE(xdotool("keyup space mouseup 1 key b"));
    ASSERT_TRUE(waitFor("key-125", 1)) << "a later key shows the releases were read\n" << recorder->dump();
    const std::vector<std::string> after = {"key+125", "key-125"};
    EXPECT_EQ(recorder->lines("key"), after) << "no second release of space\n" << recorder->dump();
    EXPECT_EQ(recorder->count("up"), 0u) << "no second release of the button\n" << recorder->dump();
    EXPECT_EQ(recorder->count("ended"), 0u) << recorder->dump();

    recorder->clear();
    vlglfwClearKeyboard(window);
    EXPECT_TRUE(recorder->lines().empty()) << "nothing held, nothing released\n" << recorder->dump();
}

TEST_F(GLFWAdditionsTest, ClearReleasesInAscendingKeyOrderThenButtons) {
    ASSERT_TRUE(xdotool("keydown b keydown space keydown a mousedown 3 mousedown 1"));
    ASSERT_TRUE(waitFor("down", 2)) << recorder->dump();
    ASSERT_TRUE(waitFor("key+", 3)) << recorder->dump();
    recorder->clear();
    vlglfwClearKeyboard(window);
    // GLFW keys: space 32, A 65, B 66; buttons: left 0, right 1.
    const std::vector<std::string> expected = {"key-59",          "key-124",        "key-125", "ended 0@(200,150)",
                                               "up b0 (200,650)", "up b1 (200,650)"};
    EXPECT_EQ(recorder->lines(), expected) << recorder->dump();
}

TEST_F(GLFWAdditionsTest, KeyRepeatAfterAClearIsANewPress) {
    // What GLFW hands the window for an auto-repeat of a key held through the
    // clear (its own state still says pressed); X cannot repeat on demand.
    GLFWkeyfun layer = glfwSetKeyCallback(window, nullptr);
    ASSERT_NE(layer, nullptr);
    glfwSetKeyCallback(window, layer);
    layer(window, GLFW_KEY_A, 38, GLFW_PRESS, 0);
    layer(window, GLFW_KEY_A, 38, GLFW_REPEAT, 0);
    vlglfwClearKeyboard(window);
    layer(window, GLFW_KEY_A, 38, GLFW_REPEAT, 0); // now a press
    layer(window, GLFW_KEY_A, 38, GLFW_REPEAT, 0); // a repeat again
    layer(window, GLFW_KEY_A, 38, GLFW_RELEASE, 0);
    layer(window, GLFW_KEY_A, 38, GLFW_RELEASE, 0); // nothing held: dropped
    layer(window, GLFW_KEY_UNKNOWN, 0, GLFW_RELEASE, 0); // out of the table: passes
    const std::vector<std::string> expected = {"key+124", "key-124", "key+124", "key-124", "key-0"};
    EXPECT_EQ(recorder->lines("key"), expected) << recorder->dump();
}

TEST_F(GLFWAdditionsTest, FocusLossReleasesThroughTheSameTable) {
    // a is cleared first, b is not: GLFW's release of both on focus loss
    // reaches the engine only for b.
    ASSERT_TRUE(xdotool("keydown a"));
    ASSERT_TRUE(waitFor("key+124", 1)) << recorder->dump();
    vlglfwClearKeyboard(window);
    ASSERT_TRUE(xdotool("keydown b"));
    ASSERT_TRUE(waitFor("key+125", 1)) << recorder->dump();
    recorder->clear();
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(waitFor("custom glview_window_unfocused", 1)) << recorder->dump();
    pumpFor(view, 30);
    // (The pointer is over the window, so PointerRoot focus comes back.)
    std::vector<std::string> seen = recorder->lines();
    seen.resize(std::min<size_t>(seen.size(), 2));
    const std::vector<std::string> expected = {"custom glview_window_unfocused", "key-125"};
    EXPECT_EQ(seen, expected) << "the focus callback, then GLFW's release\n" << recorder->dump();
    EXPECT_EQ(recorder->lines("key"), std::vector<std::string>{"key-125"}) << recorder->dump();
}

TEST_F(GLFWAdditionsTest, LockKeepsTheKeyboardFocusFromTheWebView) {
    // A child window of the GLFW window stands in for the web view.
    const Window webView = XCreateSimpleWindow(display, xid, 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(display, webView);
    XSync(display, False);
    pumpFor(view, 30);
    ASSERT_EQ(focusedWindow(), xid);

    vlglfwLockFirstResponder(window);
    vlglfwLockFirstResponder(window);
    EXPECT_EQ(vlglfwIsFirstResponderLocked(), GLFW_TRUE);
    EXPECT_EQ(vlglfwResignFirstResponder(window), GLFW_FALSE);
    EXPECT_EQ(vlglfwMoveKeyboardFocus(window, webView), GLFW_FALSE);
    XSync(display, False);
    EXPECT_EQ(focusedWindow(), xid) << "the GLFW window stays first responder";
    ASSERT_TRUE(xdotool("key a"));
    ASSERT_TRUE(waitFor("key-124", 1)) << "keys keep reaching the game\n" << recorder->dump();

    vlglfwUnlockFirstResponder(window); // locking twice needs one unlock
    EXPECT_EQ(vlglfwIsFirstResponderLocked(), GLFW_FALSE);
    EXPECT_EQ(vlglfwResignFirstResponder(window), GLFW_TRUE);
    EXPECT_EQ(vlglfwMoveKeyboardFocus(window, webView), GLFW_TRUE);
    XSync(display, False);
    EXPECT_EQ(focusedWindow(), webView) << "after the unlock it gives way";
    XDestroyWindow(display, webView);
    XSync(display, False);
}

void countToggle(GLFWwindow*) {}
void countTouch(GLFWwindow*, int, int, double, double) {}

TEST_F(GLFWAdditionsTest, TouchModeAndCallbackSlots) {
    EXPECT_EQ(vlglfwGetInputMode(window, VLGLFW_TOUCH_INPUT), GLFW_FALSE);
    vlglfwSetInputMode(window, VLGLFW_TOUCH_INPUT, 5);
    EXPECT_EQ(vlglfwGetInputMode(window, VLGLFW_TOUCH_INPUT), GLFW_TRUE);
    vlglfwSetInputMode(window, VLGLFW_TOUCH_INPUT, 0);
    EXPECT_EQ(vlglfwGetInputMode(window, VLGLFW_TOUCH_INPUT), GLFW_FALSE);
    vlglfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_STICKY_KEYS), GLFW_TRUE) << "other modes go to GLFW";
    vlglfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_FALSE);

    EXPECT_EQ(vlglfwSetTouchCallback(window, countTouch), nullptr);
    EXPECT_EQ(vlglfwSetTouchCallback(window, nullptr), &countTouch);
    EXPECT_EQ(vlglfwSetToggleFullscreenCallback(window, countToggle), nullptr);
    EXPECT_EQ(vlglfwSetToggleFullscreenCallback(window, nullptr), &countToggle);
}

} // namespace
