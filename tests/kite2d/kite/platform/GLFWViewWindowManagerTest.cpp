// The desktop window under a real window manager (openbox on the private
// Xvfb): every view mode's window is maximised, the windowed-full-screen one
// without a frame; focus moving to another window and back gives the focus
// events; minimising and restoring reach the application's background and
// foreground hooks and leave the window at its size; bringToFront takes the
// focus back.

#include "kite/base/Director.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLViewImpl.h"

#include "EventRecorder.h"
#include "WindowTestTools.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xlib.h>

using namespace kite2d;
using namespace windowtest;

namespace {

// Watches one window from three sides: the X properties and geometry read with xprop and xwininfo,
// the view's own sizes, and the events and application hooks it fires. The fixture makes sure of a
// server and a window manager and resets the Director; each test then calls open(), which creates
// the view, hands it to the Director and starts the recorder. The manager acts on its own time, so
// each change is waited for with pumpUntil before exact values are compared.
class RecordingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

// A plain X window of another client, to take the focus away.
class OtherWindow {
public:
    OtherWindow() {
        _display = XOpenDisplay(nullptr);
        if (_display == nullptr)
            return;
        _window = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 0, 0, 200, 100, 0, 0, 0);
        XStoreName(_display, _window, "other");
        XMapWindow(_display, _window);
        // Waits until the server has handled the requests above, so the id is known there before
        // xdotool, a separate client, is told to use it.
        XSync(_display, False);
    }
    ~OtherWindow() {
        // Without a display the constructor stopped early and there is nothing to destroy.
        if (_display == nullptr)
            return;
        XDestroyWindow(_display, _window);
        XCloseDisplay(_display);
    }
    unsigned long id() const { return _window; }

private:
    Display* _display = nullptr;
    Window _window = 0;
};

class WindowManagerTest : public ::testing::Test {
protected:
    // The skip returns from SetUp and the test body does not run, but GoogleTest still calls
    // TearDown, which must therefore cope with a null view and recorder.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
        if (!vltest::EnsureWindowManager(&why))
            GTEST_SKIP() << "focus and iconify need a window manager: " << why;
        setDirectorServices(nullptr);
        Director::ClearAndReset();
        setClientContextAttrs();
    }
    // The recorder goes before the Director is reset, and the fixture's reference to the view is
    // given up last.
    void TearDown() override {
        delete recorder;
        Director::ClearAndReset();
        if (view != nullptr)
            view->release();
    }

    void open(const char* viewMode) {
        view = adopt(createForViewMode(viewMode));
        ASSERT_NE(view, nullptr);
        Director::getInstance()->setOpenGLView(view);
        window = windowId(view);
        // Created last, so it sees nothing that was dispatched while the view was being made and
        // registered.
        recorder = new EventRecorder();
    }

    GLViewImpl* view = nullptr;
    unsigned long window = 0;
    EventRecorder* recorder = nullptr;
};

struct ManagedCase {
    const char* viewMode;
    // Whether the manager is expected to draw a frame, that is, to report frame extents other than
    // four zeros.
    bool framed;
};

// GoogleTest finds this overload by argument type and prints the mode's name instead of the
// struct's bytes.
void PrintTo(const ManagedCase& c, std::ostream* os) { *os << c.viewMode; }

class ManagedModeTest : public WindowManagerTest, public ::testing::WithParamInterface<ManagedCase> {};

TEST_P(ManagedModeTest, WindowIsMaximisedAndTheDesignFollowsIt) {
    const ManagedCase& c = GetParam();
    open(c.viewMode);
    std::string state;
    ASSERT_TRUE(pumpUntil(view,
                          [&] {
                              // Kept outside the lambda so that the last polled value shows in the
                              // failure message; the two directions are separate states and both
                              // must be set.
                              state = xprop(window, "_NET_WM_STATE");
                              return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                                     state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
                          }))
        << c.viewMode << ": " << state;
    EXPECT_EQ(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;

    std::string extents;
    // The wait ends at the first non-empty reading, so the comparison below does not run on a
    // missing property.
    ASSERT_TRUE(pumpUntil(view, [&] { return !(extents = xprop(window, "_NET_FRAME_EXTENTS")).empty(); }));
    // Both sides are booleans: for WindowedFullscreen, framed is false and the extents must be
    // exactly four zeros, while the other two modes must differ from that.
    EXPECT_EQ(extents == "0, 0, 0, 0", !c.framed) << c.viewMode << ": frame extents " << extents;

    // The manager sized the window to the screen less its frame; frame and
    // design resolution follow the window.
    Geometry geometry;
    ASSERT_TRUE(pumpUntil(view,
                          [&] {
                              return xwininfo(window, &geometry) &&
                                     view->getFrameSize().equals(Size(geometry.width, geometry.height));
                          }))
        << geometry.width << " x " << geometry.height;
    EXPECT_TRUE(view->getDesignResolutionSize().equals(view->getFrameSize()));
    if (!c.framed) {
        EXPECT_EQ(geometry.width, 1280);
        EXPECT_EQ(geometry.height, 800);
    } else {
        EXPECT_LT(geometry.height, 800) << "the title bar takes its share";
    }
}

INSTANTIATE_TEST_SUITE_P(ViewModes, ManagedModeTest,
                         ::testing::Values(ManagedCase{"Maximised", true}, ManagedCase{"WindowedFullscreen", false},
                                           ManagedCase{"TrueFullscreen", true}),
                         [](const ::testing::TestParamInfo<ManagedCase>& info) {
                             return std::string(info.param.viewMode);
                         });

TEST_F(WindowManagerTest, FocusMovingAwayAndBackGivesTheFocusEvents) {
    open("Maximised");
    ASSERT_TRUE(xdotool("windowactivate --sync " + std::to_string(window)));
    ASSERT_TRUE(pumpUntil(view, [&] { return recorder->count("custom glview_window_focused") >= 1; }))
        << recorder->dump();
    OtherWindow other;
    // The activation is repeated on every poll: the server knows the window after XSync, but the
    // manager may not have taken it over yet, and a single early request could be lost.
    ASSERT_TRUE(pumpUntil(view, [&] {
        xdotool("windowactivate " + std::to_string(other.id()));
        return recorder->count("custom glview_window_unfocused") >= 1;
    })) << recorder->dump();

    // The main scene brings the window back after an external page.
    recorder->clear();
    // The recorder is emptied first because the focused event from the opening step would
    // otherwise end the next wait at once.
    view->bringToFront();
    ASSERT_TRUE(pumpUntil(view, [&] { return recorder->count("custom glview_window_focused") >= 1; }))
        << recorder->dump();
}

TEST_F(WindowManagerTest, MinimisingAndRestoringReachTheApplication) {
    RecordingApplication app;
    open("Maximised");
    Geometry before;
    // Measures only once the maximised size has settled on both sides; an earlier size would make
    // the comparison after the restore meaningless.
    ASSERT_TRUE(pumpUntil(view, [&] {
        return xprop(window, "_NET_WM_STATE").find("MAXIMIZED_VERT") != std::string::npos &&
               xwininfo(window, &before) && view->getFrameSize().equals(Size(before.width, before.height));
    }));
    ASSERT_TRUE(xdotool("windowminimize --sync " + std::to_string(window)));
    ASSERT_TRUE(pumpUntil(view, [&] { return !app.calls.empty(); })) << "no iconify callback";
    EXPECT_EQ(app.calls, std::vector<std::string>{"background"});

    ASSERT_TRUE(xdotool("windowactivate --sync " + std::to_string(window)));
    ASSERT_TRUE(pumpUntil(view, [&] { return app.calls.size() >= 2; })) << "no restore callback";
    // Waiting for two calls and then comparing the whole list also catches a repeated or
    // misordered hook.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    // Lets late resize events arrive before the final measurement.
    pumpFor(view, 100);
    Geometry after;
    ASSERT_TRUE(xwininfo(window, &after));
    EXPECT_EQ(after.width, before.width) << "a restore must not shrink the window";
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(view->getMojaveCounter(), 0);
}

} // namespace
