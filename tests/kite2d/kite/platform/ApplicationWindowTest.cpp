// The application's whole start and end on the private Xvfb, for each view
// mode: run opens the window titled "Vortelune" (xprop), runs the Director's
// frames with a scene that draws (an X screenshot of the window shows them),
// and returns 0 once a window manager's close request reaches the window,
// having ended and purged the Director and let go of the view. A scene that
// ends the Director, with a resize arriving in the last pass, also ends with
// status 0.

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/platform/Application.h"
#include "kite/platform/ApplicationLoopServices.h"
#include "kite/platform/GLViewImpl.h"

#include "WindowTestTools.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace kite2d;
using namespace windowtest;

namespace {

struct Observed {
    int frames = 0;
    int swaps = 0;
    std::string title;
    std::string pixels;
    bool closeSent = false;
};

// Clears to teal every frame; after the third swap it looks at the window
// from outside, then asks it to close.
class DrawingScene : public Scene {
public:
    DrawingScene(Observed& observed, const std::string& screenshot) : _observed(observed), _screenshot(screenshot) {}
    using Scene::render;
    void render(Renderer*, const Mat4&, const Mat4*) override {
        _observed.frames++;
        glClearColor(0.0f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void bufferHasSwapped() override {
        if (++_observed.swaps != 3)
            return;
        glFinish();
        auto* view = static_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
        const unsigned long window = windowId(view);
        _observed.title = xprop(window, "WM_NAME");
        std::string output;
        vltest::RunCommand("import -window " + std::to_string(window) + " " + _screenshot, &output);
        vltest::RunCommand("convert " + _screenshot + " -format '%[pixel:p{640,400}]' info:", &_observed.pixels);
        _observed.closeSent = sendDeleteWindow(window);
    }

private:
    Observed& _observed;
    std::string _screenshot;
};

// The application every test here runs: the view of a view mode, the
// Director at 60 frames a second and a scene of the test's.
class SceneApplication : public Application {
public:
    SceneApplication(std::string viewMode, std::function<Scene*()> makeScene)
        : _viewMode(std::move(viewMode)), _makeScene(std::move(makeScene)) {}
    void initGLContextAttrs() override { setClientContextAttrs(); }
    bool applicationDidFinishLaunching() override {
        GLViewImpl* view = createForViewMode(_viewMode);
        if (view == nullptr)
            return false;
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60);
        Scene* scene = _makeScene();
        director->runWithScene(scene);
        scene->release();
        director->setFramesToDraw(-1);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string _viewMode;
    std::function<Scene*()> _makeScene;
};

class ApplicationWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ApplicationWindowTest, RunsUntilTheWindowIsClosedAndReturnsZero) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    setDirectorServices(nullptr);
    Director::ClearAndReset();
    vltest::TempDir dir("vlapp");
    Observed observed;
    int status = -1;
    {
        const std::string screenshot = dir.File("frame.png");
        SceneApplication app(GetParam(), [&] { return new DrawingScene(observed, screenshot); });
        status = app.run();
        EXPECT_EQ(app.getAnimationIntervalMilliseconds(), 16) << "the Director's 1/60 s reached the loop";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(observed.title, "\"Vortelune\"");
    EXPECT_TRUE(observed.closeSent);
    EXPECT_EQ(observed.pixels, "srgb(0,128,128)") << "the drawn frame on screen";
    EXPECT_GE(observed.swaps, 3);
    EXPECT_EQ(Director::getInstance(), nullptr) << "run ends and purges the Director";
    EXPECT_EQ(GLFWViewImpl::getCurrentView(), nullptr) << "the view is gone with its last reference";
}

INSTANTIATE_TEST_SUITE_P(ViewModes, ApplicationWindowTest,
                         ::testing::Values("Maximised", "WindowedFullscreen", "TrueFullscreen"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Has another X client destroy the window at the third frame (as "xdotool
// windowclose" does, with no close request first); gives up after 600 more
// frames, ending the Director itself, so a loop that never notices still
// ends.
struct DestroyObserved {
    int frames = 0;
    int framesAfterDestroy = 0;
    bool destroySent = false;
    bool gaveUp = false;
};

class DestroyedWindowScene : public Scene {
public:
    explicit DestroyedWindowScene(DestroyObserved& observed) : _observed(observed) {}
    using Scene::render;
    void render(Renderer*, const Mat4&, const Mat4*) override {
        if (++_observed.frames == 3) {
            auto* view = static_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
            _observed.destroySent = xdotool("windowclose " + std::to_string(windowId(view)));
        } else if (_observed.destroySent && ++_observed.framesAfterDestroy == 600) {
            _observed.gaveUp = true;
            Director::getInstance()->end();
        }
    }

private:
    DestroyObserved& _observed;
};

TEST(ApplicationWindowDestroyedTest, EndsTheLoopAsTheCloseButtonDoes) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    setDirectorServices(nullptr);
    Director::ClearAndReset();
    DestroyObserved observed;
    int status = -1;
    {
        SceneApplication app("Maximised", [&] { return new DestroyedWindowScene(observed); });
        status = app.run();
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(observed.destroySent);
    EXPECT_FALSE(observed.gaveUp) << "the loop ran on for " << observed.framesAfterDestroy
                                  << " frames with its window gone";
    // The X server tells every client within a frame or two; a loaded
    // machine gets a second.
    EXPECT_LE(observed.framesAfterDestroy, 60) << "frames after the window was destroyed";
    EXPECT_EQ(Director::getInstance(), nullptr) << "run ends and purges the Director";
    EXPECT_EQ(GLFWViewImpl::getCurrentView(), nullptr) << "the view is gone with its last reference";
}

// Ends the Director at its fifth frame, as the page's quit does, and has
// the window resized by another client while the loop sleeps after that
// frame: the resize's events then come in the poll that follows the purge,
// when the view no longer has its window.
struct QuitObserved {
    int frames = 0;
    bool resized = false;
    std::string why;
};

class QuittingScene : public Scene {
public:
    explicit QuittingScene(QuitObserved& observed) : _observed(observed) {}
    using Scene::render;
    void render(Renderer*, const Mat4&, const Mat4*) override {
        if (++_observed.frames == 5)
            Director::getInstance()->end();
    }

private:
    QuitObserved& _observed;
};

class ResizingLoop : public ApplicationLoopServices {
public:
    ResizingLoop(QuitObserved& observed, int width, int height)
        : _observed(observed), _width(width), _height(height) {}
    // A clock that stands still: every pass sleeps its whole interval, however
    // long the frame took on a loaded machine.
    int64_t nowMilliseconds() override { return 0; }
    void sleepMicroseconds(int64_t microseconds) override {
        if (_observed.frames == 5 && !_observed.resized) {
            _observed.resized = resize();
            return;
        }
        ApplicationLoopServices::sleepMicroseconds(microseconds);
    }

private:
    bool resize() {
        auto* view = static_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
        const unsigned long window = windowId(view);
        if (!xdotool("windowsize --sync " + std::to_string(window) + " " + std::to_string(_width) + " " +
                     std::to_string(_height))) {
            _observed.why = "xdotool windowsize failed";
            return false;
        }
        // The server has sent the new size once xdotool saw it; it is left
        // for the loop's next poll.
        if (!waitForWindowSystemInput(5000)) {
            _observed.why = "no event reached the window within 5 s";
            return false;
        }
        return true;
    }

    QuitObserved& _observed;
    int _width;
    int _height;
};

// The quit in a child process: GLFW's assertion on the forgotten window
// aborts the process that makes the call.
TEST(ApplicationQuitTest, AResizeDuringTheLastFramesSleepEndsWithStatusZero) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        // Half the frame: the framebuffer handler's double-density branch
        // resizes the window.
        {"half the window's size", 640, 400},
        {"another size", 900, 500},
    };
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                setDirectorServices(nullptr);
                Director::ClearAndReset();
                QuitObserved observed;
                ResizingLoop loop(observed, c.width, c.height);
                setApplicationLoopServices(&loop);
                int status = -1;
                {
                    SceneApplication app("Maximised", [&] { return new QuittingScene(observed); });
                    status = app.run();
                }
                setApplicationLoopServices(nullptr);
                std::fprintf(stderr, "run returned %d after %d frames; resized: %s %s; Director %s\n", status,
                             observed.frames, observed.resized ? "yes" : "no", observed.why.c_str(),
                             Director::getInstance() == nullptr ? "purged" : "still there");
                // Not exit: the atexit handlers would stop the test's X server.
                _exit(status == 0 && observed.resized && Director::getInstance() == nullptr ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "run returned 0 after 5 frames; resized: yes ; Director purged");
    }
}

} // namespace
