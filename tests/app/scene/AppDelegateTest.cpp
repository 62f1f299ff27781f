// The application delegate: the stored view mode's texts, and launching
// the main scene into a Director that already has its window.

#include "SceneTestSupport.h"

#include "app/scene/AppDelegate.h"

namespace {

using scenetest::RunFramesUntil;
using scenetest::SceneTest;

TEST(ViewType, OnlyTheExactTextsNameAMode) {
    struct Case {
        const char* text;
        VIEW_TYPE type;
    };
    const Case cases[] = {
        {"Maximised", VIEW_TYPE_MAXIMISED},
        {"WindowedFullscreen", VIEW_TYPE_WINDOWED_FULLSCREEN},
        {"TrueFullscreen", VIEW_TYPE_TRUE_FULLSCREEN},
        {"maximised", VIEW_TYPE_UNKNOWN},
        {"MAXIMISED", VIEW_TYPE_UNKNOWN},
        {"Maximized", VIEW_TYPE_UNKNOWN},
        {" Maximised", VIEW_TYPE_UNKNOWN},
        {"Maximised ", VIEW_TYPE_UNKNOWN},
        {"TrueFullscreenX", VIEW_TYPE_UNKNOWN},
        {"Unknown", VIEW_TYPE_UNKNOWN},
        {"", VIEW_TYPE_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getViewType(c.text), c.type) << "'" << c.text << "'";
    // The length of 11 keeps the NUL and the x after the nine letters; a comparison that stopped
    // at the NUL would wrongly accept this text.
    EXPECT_EQ(getViewType(std::string("Maximised\0x", 11)), VIEW_TYPE_UNKNOWN);

    // Plain numbers, so that values outside the enum's named modes (4 and -1) can be cast and
    // shown to give "Unknown".
    const std::pair<int, const char*> names[] = {
        {1, "Maximised"}, {2, "WindowedFullscreen"}, {3, "TrueFullscreen"}, {0, "Unknown"},
        {4, "Unknown"},   {-1, "Unknown"},
    };
    for (const auto& n : names) {
        EXPECT_STREQ(getViewTypeString(static_cast<VIEW_TYPE>(n.first)), n.second) << n.first;
        // Only 1 to 3 go back from text to the same mode.
        if (n.first >= 1 && n.first <= 3) {
            EXPECT_EQ(getViewType(getViewTypeString(static_cast<VIEW_TYPE>(n.first))), n.first);
        }
    }
}

TEST_F(SceneTest, LaunchingRunsTheSceneInTheExistingWindowAndTheEndDestroysIt) {
    auto* app = new AppDelegate();
    kite2d::ApplicationProtocol* protocol = kite2d::Application::getInstance();
    ASSERT_NE(protocol, nullptr);
    // Taken before the launch, so that the check after it can tell the fixture's window from a new
    // one.
    kite2d::GLView* window = director->getOpenGLView();
    ASSERT_TRUE(protocol->applicationDidFinishLaunching());
    EXPECT_EQ(director->getOpenGLView(), window) << "a second window was made";
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    scene = app->scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene, VorteluneScene::getVorteluneScene());
    // Frames have to run here before the Director reports the scene as its running one.
    ASSERT_TRUE(RunFramesUntil([&] { return director->getRunningScene() == scene; }, 2000));

    // A size other than zero, so that the width of 0 after the return to the foreground shows a
    // reset and not a value left from the start.
    scene->lastFrameSize = kite2d::Size(800, 600);
    protocol->applicationDidEnterBackground();
    EXPECT_TRUE(log.Contains("Application entered background"));
    protocol->applicationWillEnterForeground();
    EXPECT_EQ(scene->lastFrameSize.width, 0.0f);

    // Deleting the delegate destroys the scene, so the fixture's pointer is cleared at once. From
    // then on createScene() answers nullptr; TearDown() calls AllowNewSceneForTests() for the
    // tests that follow.
    delete app;
    scene = nullptr;
    EXPECT_EQ(VorteluneScene::getVorteluneScene(), nullptr);
    EXPECT_EQ(VorteluneScene::createScene(), nullptr);
}

} // namespace
