// The desktop window view on the private Xvfb (Mesa llvmpipe), no window
// manager: the three view modes the client opens checked from outside with
// xprop and xwininfo (title, decorations, resizability, size), the GL context
// it gets (compatibility profile, depth 24, stencil 8), presenting a frame
// (an X screenshot of the window), full screen and back, zoom, viewport and
// scissor in pixels read back from GL, cursor modes, the clipboard through
// xclip, and the failures (no window, no display, old or absent OpenGL).

#include "kite/base/Director.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GLViewAlert.h"
#include "kite/platform/GLViewImpl.h"

#include "WindowTestTools.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace kite2d;
using namespace windowtest;

namespace {

// Opens real windows and compares three accounts of each: the view's getters, what GLFW and OpenGL
// report, and what separate X clients see. The fixture collects alerts in a vector, so a refused
// launch can be checked by its title and message. Direct gl calls in the tests work on the context
// that creating the view made current, so the view has to come first. Size changes pass through
// the X server and are waited for with pumpUntil, whereas the view's own numbers are read straight
// away.
struct Alert {
    std::string message, title;
};

class GLViewImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
        setDirectorServices(nullptr);
        Director::ClearAndReset();
        setClientContextAttrs();
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        setGLViewAlert([this](const std::string& message, const std::string& title) {
            alerts.push_back({message, title});
        });
    }
    // The Director is reset first so that the release below gives up the last reference. A test
    // that opened no view, or whose creation failed, leaves the pointer null and skips the
    // release.
    void TearDown() override {
        Director::ClearAndReset();
        if (view != nullptr)
            view->release(); // the last reference: GLFW terminates with it
        view = nullptr;
        setGLViewAlert(nullptr);
    }

    GLViewImpl* view = nullptr;
    std::vector<Alert> alerts;
};

// What one view mode should look like from outside and through the view's own getters.
struct ModeCase {
    const char* name;
    bool decorated;
    bool resizable;
    bool fullscreen; // isFullscreen
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class GLViewModeTest : public GLViewImplTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GLViewModeTest, OpensAMonitorSizedWindowTitledVortelune) {
    const ModeCase& c = GetParam();
    view = adopt(createForViewMode(c.name));
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_FALSE(view->windowShouldClose());
    EXPECT_EQ(view->getViewName(), "Vortelune");

    const unsigned long window = windowId(view);
    ASSERT_NE(window, 0u);
    // xprop prints text properties in quotes, hence the escaped ones here. The title is checked in
    // the old property and in the newer UTF-8 one, as window managers and tools may read either.
    EXPECT_EQ(xprop(window, "WM_NAME"), "\"Vortelune\"");
    EXPECT_EQ(xprop(window, "_NET_WM_NAME"), "\"Vortelune\"");
    // (Maximising is asked of a window manager: see the tests under openbox.)
    EXPECT_EQ(xprop(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN"), std::string::npos)
        << "no exclusive full screen";
    // Undecorated windows carry Motif hints with no decorations.
    const std::string motif = xprop(window, "_MOTIF_WM_HINTS");
    // Comparing find() with 0 asks for the text at the very start, so an empty string counts as
    // decorated.
    EXPECT_EQ(motif.find("0x2, 0x0") == 0, !c.decorated) << "_MOTIF_WM_HINTS: " << motif;
    // A window that cannot be resized has equal minimum and maximum sizes.
    const std::string hints = xprop(window, "WM_NORMAL_HINTS");
    // Expects the size limit to be present exactly when the mode is not resizable, which in the
    // table is WindowedFullscreen alone.
    EXPECT_EQ(hints.find("maximum size: 1280 by 800") != std::string::npos, !c.resizable) << hints;

    Geometry geometry;
    ASSERT_TRUE(xwininfo(window, &geometry));
    EXPECT_EQ(geometry.width, 1280);
    // With no manager to maximise or frame the window, it keeps the size it was created with,
    // which is the whole 1280 x 800 screen.
    EXPECT_EQ(geometry.height, 800);
    EXPECT_EQ(geometry.mapState, "IsViewable");
    EXPECT_TRUE(view->getFrameSize().equals(Size(1280, 800)));
    EXPECT_TRUE(view->getDesignResolutionSize().equals(Size(1280, 800)));

    EXPECT_EQ(view->isFullscreen(), c.fullscreen) << c.name;
    // GLFW returns a monitor only for its own full-screen windows. TrueFullscreen must therefore
    // answer true to isFullscreen() while this stays null: the view's flag and GLFW's state are
    // separate things.
    EXPECT_EQ(glfwGetWindowMonitor(view->getWindow()), nullptr) << "never GLFW's exclusive full screen";
    EXPECT_FLOAT_EQ(view->getMonitorFPS(), 60.0f)
        << "Xvfb reports refresh rate " << glfwGetVideoMode(glfwGetPrimaryMonitor())->refreshRate;
    EXPECT_EQ(view->getMonitorCount(), 1);
    // The monitor size is filled in for TrueFullscreen only; the other two modes leave it at zero.
    EXPECT_TRUE(view->getMonitorSize().equals(c.fullscreen ? Size(1280, 800) : Size::ZERO));

    // The client's context: compatibility profile, the asked-for depths.
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility Profile"), std::string::npos) << version;
    GLint bits[4] = {0, 0, 0, 0};
    // These bit-depth queries were removed from the core profile, so they depend on the
    // compatibility context checked just above.
    glGetIntegerv(GL_DEPTH_BITS, &bits[0]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[1]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[2]);
    glGetIntegerv(GL_RED_BITS, &bits[3]);
    EXPECT_EQ(bits[0], 24);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    // Without this state a point size written by a vertex shader would be ignored in a
    // compatibility context.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
    EXPECT_EQ(view->getMojaveCounter(), 0) << "the original platform's size nudge runs on Linux";
}

INSTANTIATE_TEST_SUITE_P(ViewModes, GLViewModeTest,
                         ::testing::Values(ModeCase{"Maximised", true, true, false},
                                           ModeCase{"WindowedFullscreen", false, false, false},
                                           ModeCase{"TrueFullscreen", true, true, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(GLViewImplTest, SwappedFrameReachesTheScreen) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    // Covers the whole 1280 x 800 window; the 480 x 320 rectangle passed at creation does not
    // decide the window's size.
    glViewport(0, 0, 1280, 800);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor also limits glClear, so only this box turns blue. It covers x 100 to 299 and y
    // 100 to 199 from the bottom, which in an 800 px high image are rows 600 to 699 from the top.
    glScissor(100, 100, 200, 100); // GL's origin is the bottom left
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->swapBuffers();
    // Waits for the drawing to finish, so the screenshot taken by another process cannot catch a
    // half-done frame.
    glFinish();
    pumpFor(view, 50);

    vltest::TempDir dir("vlswap");
    const std::string shot = dir.File("window.png");
    std::string output;
    ASSERT_TRUE(vltest::RunCommand("import -window " + std::to_string(windowId(view)) + " " + shot, &output));
    // Two pixels: the red frame, and the blue box 150 px from the top.
    std::string pixels;
    // The image's origin is the top left: (10, 10) lies in the red area, and (150, 650) falls
    // inside the blue rows 600 to 699. Writing to info: prints the two colours without producing
    // another image.
    ASSERT_TRUE(
        vltest::RunCommand("convert " + shot + " -format '%[pixel:p{10,10}] %[pixel:p{150,650}]' info:", &pixels));
    EXPECT_EQ(pixels, "srgb(255,0,0) srgb(0,0,255)");
    Geometry geometry;
    ASSERT_TRUE(xwininfo(windowId(view), &geometry));
    EXPECT_EQ(geometry.mapState, "IsViewable") << "the first swap's show, hide, show leaves it shown";
}

TEST_F(GLViewImplTest, FullScreenAndBackToAWindowCentredOnTheMonitor) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isFullscreen());
    view->setFullscreen(-1);
    // Monitors are counted from 0, so with one monitor index 1 is already out of range, just as -1
    // is.
    view->setFullscreen(1); // one monitor only
    EXPECT_FALSE(view->isFullscreen()) << "a bad monitor index changes nothing";

    view->setFullscreen();
    EXPECT_TRUE(view->isFullscreen());
    // Unlike the TrueFullscreen view mode, this call does use GLFW's own full screen, so GLFW now
    // names a monitor.
    EXPECT_EQ(glfwGetWindowMonitor(view->getWindow()), glfwGetPrimaryMonitor());
    EXPECT_TRUE(view->getMonitorSize().equals(Size(1280, 800)));

    view->setWindowed(640, 480);
    EXPECT_FALSE(view->isFullscreen());
    EXPECT_EQ(glfwGetWindowMonitor(view->getWindow()), nullptr);
    const unsigned long window = windowId(view);
    Geometry geometry;
    // The window shrinks only when the server has carried out the request, so its geometry is
    // polled rather than read once.
    ASSERT_TRUE(
        pumpUntil(view, [&] { return xwininfo(window, &geometry) && geometry.width == 640 && geometry.height == 480; }))
        << geometry.width << " x " << geometry.height;
    // Centred on the monitor: (1280 - 640) / 2 = 320 across and (800 - 480) / 2 = 160 down. No
    // manager is running, so no frame shifts the position.
    EXPECT_EQ(geometry.x, 320);
    EXPECT_EQ(geometry.y, 160);
    EXPECT_EQ(xprop(window, "WM_NAME"), "\"Vortelune\"");

    // Windowed already: only the frame (and with it the window) changes.
    view->setWindowed(800, 600);
    // The view's frame size changes at once, while the real window follows later and is waited for
    // below.
    EXPECT_TRUE(view->getFrameSize().equals(Size(800, 600)));
    ASSERT_TRUE(pumpUntil(view, [&] { return xwininfo(window, &geometry) && geometry.width == 800; }));
    EXPECT_EQ(geometry.height, 600);
}

TEST_F(GLViewImplTest, ZoomSizesTheWindowAndIgnoresAnUnchangedFactor) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    const unsigned long window = windowId(view);
    // The zoom scales the window and not the frame it stands for: 1280 * 0.5 = 640 and 800 * 0.5 =
    // 400.
    view->setFrameZoomFactor(0.5f);
    Geometry geometry;
    ASSERT_TRUE(pumpUntil(view, [&] { return xwininfo(window, &geometry) && geometry.width == 640; }))
        << geometry.width;
    EXPECT_EQ(geometry.height, 400);

    // Resized behind the view's back, then the same factor again: the view
    // must not touch the window.
    ASSERT_TRUE(xdotool("windowsize " + std::to_string(window) + " 700 500"));
    ASSERT_TRUE(pumpUntil(view, [&] { return xwininfo(window, &geometry) && geometry.width == 700; }))
        << geometry.width;
    // Neighbouring floats just above 0.5 are about 6e-8 apart, so adding 1e-8 rounds back to 0.5f
    // and the factor is the same as before.
    view->setFrameZoomFactor(0.5f + 1e-8f);
    // Gives an unwanted resize time to show up before the size is read again.
    pumpFor(view, 50);
    ASSERT_TRUE(xwininfo(window, &geometry));
    EXPECT_EQ(geometry.width, 700);
    EXPECT_EQ(geometry.height, 500);
}

TEST_F(GLViewImplTest, ViewportAndScissorInPixelsReadBackFromGL) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    // The horizontal ratio is 1280 / 640 = 2 and the vertical one 800 / 320 = 2.5. SHOW_ALL takes
    // the smaller, so the design covers 1280 x 640 and (800 - 640) / 2 = 80 px stay free above and
    // below.
    view->setDesignResolutionSize(640, 320, ResolutionPolicy::SHOW_ALL); // scale 2, bars of 80 px
    GLint viewport[4];
    // GL's own viewport spans the whole frame; the bars appear only in the view's viewport
    // rectangle, checked next.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 800);
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(0, 80, 1280, 640)));

    // Points become pixels by the scale plus the bar offset: left 10 * 2 + 0 = 20, bottom 20 * 2 +
    // 80 = 120, size 100 * 2 by 50 * 2.
    view->setViewPortInPoints(10, 20, 100, 50);
    const DefaultViewport v = getDefaultViewport();
    EXPECT_FLOAT_EQ(v.left, 20);
    EXPECT_FLOAT_EQ(v.bottom, 40 + 80);
    EXPECT_FLOAT_EQ(v.width, 200);
    EXPECT_FLOAT_EQ(v.height, 100);

    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    view->setScissorInPoints(10, 20, 100, 50);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 120);
    EXPECT_EQ(box[2], 200);
    EXPECT_EQ(box[3], 100);
    // The getter reverses the mapping: (20 - 0) / 2 = 10 and (120 - 80) / 2 = 20, so what was set
    // in points comes back in points.
    EXPECT_TRUE(view->getScissorRect().equals(Rect(10, 20, 100, 50)));

    // What the scissor lets through, read back.
    glClearColor(0, 0, 0, 1);
    // The black clear must reach the whole buffer, or the pixel outside the box would hold
    // whatever was drawn there before.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());
    unsigned char inside[4] = {0}, outside[4] = {0};
    // The box starts at x 20, y 120. Column 25 is inside it and column 19 is the last one outside,
    // so an edge one pixel too far left would be caught.
    glReadPixels(25, 125, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(19, 125, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(outside[1], 0);

    // Zoom multiplies the pixel rectangles.
    view->setFrameZoomFactor(0.5f);
    // The zoom is a further factor on the scale of 2: left 10 * 2 * 0.5 = 10 and width 100 * 2 *
    // 0.5 = 100.
    view->setViewPortInPoints(10, 20, 100, 50);
    EXPECT_FLOAT_EQ(getDefaultViewport().left, 10);
    EXPECT_FLOAT_EQ(getDefaultViewport().width, 100);
}

TEST_F(GLViewImplTest, CursorModes) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    GLFWwindow* window = view->getWindow();
    // DISABLED and DISABLED_RAW give the same GLFW cursor mode and differ in raw motion.
    // DISABLED_RAW has to stay last, because the checks after the loop read the state it leaves
    // behind.
    const std::pair<MouseMode, int> modes[] = {{MouseMode::HIDDEN, GLFW_CURSOR_HIDDEN},
                                               {MouseMode::DISABLED, GLFW_CURSOR_DISABLED},
                                               {MouseMode::NORMAL, GLFW_CURSOR_NORMAL},
                                               {MouseMode::DISABLED_RAW, GLFW_CURSOR_DISABLED}};
    for (const auto& [mode, cursor] : modes) {
        view->setCursorVisible(mode);
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), cursor) << static_cast<int>(mode);
    }
    // Where the platform has no raw motion the setting must stay off; trying to turn it on would
    // make GLFW raise an error, which the last check of this test would catch.
    EXPECT_EQ(glfwGetInputMode(window, GLFW_RAW_MOUSE_MOTION), glfwRawMouseMotionSupported() ? 1 : 0);
    // The cursor is still disabled from the loop, so an unchanged mode reads as
    // GLFW_CURSOR_DISABLED.
    view->setCursorVisible(static_cast<MouseMode>(4));
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED) << "an undefined mode changes nothing";
    view->setCursorVisible(MouseMode::NORMAL);
    EXPECT_TRUE(view->getGLFWError().empty()) << view->getGLFWError();
}

// X keeps no copy of the clipboard: the owning program must answer each request while it handles
// events. The paste therefore runs on a second thread while this one pumps; done in sequence,
// xclip would wait until its timeout.
TEST_F(GLViewImplTest, ClipboardIsServedToOtherClients) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    view->setClipboardString("Vortelune ✓");
    std::atomic<bool> done{false};
    std::string pasted;
    std::thread reader([&] {
        vltest::RunCommand("timeout 5 xclip -o -selection clipboard", &pasted);
        done = true;
    });
    // An EXPECT and not an ASSERT: returning early would destroy a thread that has not been
    // joined, which ends the process. The five-second timeout on xclip keeps the join from
    // hanging.
    EXPECT_TRUE(pumpUntil(view, [&] { return done.load(); })); // GLFW answers the request
    reader.join();
    // Read only after the join, so the plain string needs no lock. The check mark shows that text
    // outside ASCII survives.
    EXPECT_EQ(pasted, "Vortelune ✓");
}

TEST_F(GLViewImplTest, EndClosesTheWindowAndForgetsIt) {
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
    ASSERT_NE(view, nullptr);
    // Saved now because the view forgets its window in end(). The handle can still be queried
    // afterwards: end() marks the window for closing and does not destroy it.
    GLFWwindow* window = view->getWindow();
    const uint32_t references = view->getReferenceCount();
    view->end();
    EXPECT_TRUE(glfwWindowShouldClose(window));
    EXPECT_EQ(view->getWindow(), nullptr);
    EXPECT_FALSE(view->isOpenGLReady());
    // With no window left the view answers that it should close, so a loop that asks this question
    // stops.
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_EQ(view->getCocoaWindow(), nullptr);
    EXPECT_EQ(view->getReferenceCount(), references) << "the Director, not the view, gives up the reference";
    // Without a window everything is a no-op.
    view->swapBuffers();
    view->setCursorVisible(MouseMode::HIDDEN);
    view->bringToFront();
    view->setClipboardString("x");
    view->mojaveBugFix();
}

TEST_F(GLViewImplTest, AZeroSizedWindowIsReportedWithGLFWsReason) {
    // A zoom of 0 asks GLFW for a 0 x 0 window, which it refuses.
    GLViewImpl* failed = GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 0.0f, true);
    EXPECT_EQ(failed, nullptr);
    // Exactly one alert: a failed launch is not reported twice.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error launch application");
    // rfind with position 0 tests how the message starts. The rest is GLFW's own wording, which is
    // left open.
    EXPECT_EQ(alerts[0].message.rfind("Can't create window\nMore info: \nGLFWError #65540 Happen, ", 0), 0u)
        << alerts[0].message;
    EXPECT_EQ(GLFWViewImpl::getCurrentView(), nullptr) << "the failed view is deleted";
}

// Calls the protected initialisation so the test can read what the view
// recorded.
class InspectableView : public GLViewImpl {
public:
    // Goes round createWithRect, so a view whose initialisation failed is still there to be
    // examined. The caller then has to delete or release it.
    bool init() { return initWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true); }
};

TEST_F(GLViewImplTest, NoDisplayFailsWithoutRecordingGLFWsInitError) {
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has replaced the variable.
    const std::string display = getenv("DISPLAY");
    setenv("DISPLAY", ":32767", 1);
    InspectableView* failed = new InspectableView();
    EXPECT_FALSE(failed->init()) << "no primary monitor without a display";
    // glfwInit's own "failed to open display" came before the view was
    // current; only the later calls on an uninitialised GLFW are recorded.
    EXPECT_EQ(failed->getGLFWError().find("65544"), std::string::npos) << failed->getGLFWError();
    EXPECT_NE(failed->getGLFWError().find("GLFWError #65537 Happen, "), std::string::npos) << failed->getGLFWError();
    // This failure comes before a window is asked for and returns false without an alert, unlike
    // the zero-sized window.
    EXPECT_TRUE(alerts.empty());
    delete failed;
    // The environment belongs to the whole process: the view created next, and later tests, need
    // the real display again.
    setenv("DISPLAY", display.c_str(), 1);
    view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 1, 1), 1.0f, true));
    EXPECT_NE(view, nullptr) << "a view works again once the display is back";
}

TEST_F(GLViewImplTest, GLVersionBelowOnePointFiveOrAbsentIsRefused) {
    // The number must stand at the start of the text: the OpenGL ES string is refused although 3.2
    // is above 1.5. The bare 1.5 is the lowest accepted version.
    const std::pair<const char*, bool> cases[] = {{"4.5 (Compatibility Profile) Mesa 22.3.6", true},
                                                  {"1.5", true},
                                                  {"2.1 Mesa", true},
                                                  {"1.4.0", false},
                                                  {"", false},
                                                  {"OpenGL ES 3.2", false}};
    for (const auto& [version, accepted] : cases) {
        // Emptied for each case so that the count below belongs to this version alone.
        alerts.clear();
        EXPECT_EQ(GLViewImpl::checkGLVersion(reinterpret_cast<const unsigned char*>(version)), accepted) << version;
        EXPECT_EQ(alerts.size(), accepted ? 0u : 1u) << version;
    }
    alerts.clear();
    // A null version is refused too, and the message then says unknown in place of the version.
    EXPECT_FALSE(GLViewImpl::checkGLVersion(nullptr));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "OpenGL version too old");
    EXPECT_EQ(alerts[0].message, "OpenGL 1.5 or higher is required (your version is unknown). Please upgrade the "
                                 "driver of your video card.");
    alerts.clear();
    const std::string longVersion(400, '1');
    EXPECT_TRUE(GLViewImpl::checkGLVersion(reinterpret_cast<const unsigned char*>("1.4 ")) == false);
    // The leading 1.4 gets the version refused, and the 400 digits after it make the text longer
    // than the message can hold.
    const std::string old = "1.4 " + longVersion;
    EXPECT_FALSE(GLViewImpl::checkGLVersion(reinterpret_cast<const unsigned char*>(old.c_str())));
    // 255 characters and the terminating zero fill the 256 bytes. The call before this one also
    // raised an alert, hence back().
    EXPECT_EQ(alerts.back().message.size(), 255u) << "the message is cut to its 256-byte buffer";
}

TEST_F(GLViewImplTest, GLFWErrorsAccumulateUntilThereIsAWindow) {
    InspectableView* probe = new InspectableView();
    probe->onGLFWError(1, "first");
    probe->onGLFWError(2, "second");
    // While there is no window, each error is appended with a line break, so the reasons for a
    // failed start are all kept.
    EXPECT_EQ(probe->getGLFWError(), "GLFWError #1 Happen, first\nGLFWError #2 Happen, second\n");
    ASSERT_TRUE(probe->init());
    pinGLDriver();
    probe->onGLFWError(3, "third");
    // The two earlier errors are gone, and no line break follows the text now.
    EXPECT_EQ(probe->getGLFWError(), "GLFWError #3 Happen, third") << "with a window the last error replaces all";
    // This view was not stored in the fixture, so TearDown would not release it.
    probe->release();
}

} // namespace
