// The application's whole start and end on the private Xvfb, for each view
// mode: run opens the window titled "Vortelune" (xprop), runs the Director's
// frames with a scene that draws (an X screenshot of the window shows them),
// and returns 0 once a window manager's close request reaches the window,
// having ended and purged the Director and let go of the view.

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLViewImpl.h"

#include "WindowTestTools.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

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

class ModeApplication : public Application {
public:
    ModeApplication(std::string viewMode, Observed& observed, std::string screenshot)
        : _viewMode(std::move(viewMode)), _observed(observed), _screenshot(std::move(screenshot)) {}
    void initGLContextAttrs() override { setClientContextAttrs(); }
    bool applicationDidFinishLaunching() override {
        GLViewImpl* view = createForViewMode(_viewMode);
        if (view == nullptr)
            return false;
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60);
        auto* scene = new DrawingScene(_observed, _screenshot);
        director->runWithScene(scene);
        scene->release();
        director->setFramesToDraw(-1);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string _viewMode;
    Observed& _observed;
    std::string _screenshot;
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
        ModeApplication app(GetParam(), observed, dir.File("frame.png"));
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

} // namespace
