// Clicks through the window's own input path (xdotool on the private Xvfb):
// the pause, close and desktop buttons act on the overlay as a user's
// clicks would.
#include "ProfilerOverlayTestSupport.h"

#include "kite/2d/Sprite.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/ui/Button.h"
#include "support/common/RunCommand.h"

#include <functional>

using namespace kite2d;
using namespace profilertest;

namespace {

class ProfilerClickTest : public ProfilerOverlayTest {
protected:
    // Clicks at the middle of the node (window points, y up) and runs
    // frames until `done` holds; false when it never does.
    bool Click(Node* node, const std::function<bool()>& done) {
        const Vec2 middle =
            node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        auto* view = static_cast<GLViewImpl*>(director->getOpenGLView());
        const unsigned long window = reinterpret_cast<unsigned long>(view->getCocoaWindow());
        const int x = static_cast<int>(middle.x);
        const int y = static_cast<int>(view->getFrameSize().height - middle.y);
        std::string output;
        if (!vltest::RunCommand("xdotool mousemove --window " + std::to_string(window) + " --sync " +
                                    std::to_string(x) + " " + std::to_string(y) + " click 1 2>&1",
                                &output)) {
            ADD_FAILURE() << "xdotool: " << output;
            return false;
        }
        for (int i = 0; i < 200 && !done(); ++i) {
            clock.Advance(16);
            frame();
        }
        return done();
    }
};

} // namespace

TEST_F(ProfilerClickTest, PauseCloseAndDesktopButtonsActOnClicks) {
    Make();
    ASSERT_TRUE(frame());
    ui::Button* play = profiler->AttachedPlayButton();
    ASSERT_TRUE(Click(play, [&] { return profiler->IsPaused(); })) << "a click on the play button pauses";
    EXPECT_NE(profiler->AttachedPlayButton(), play);
    ASSERT_TRUE(Click(profiler->AttachedPlayButton(), [&] { return !profiler->IsPaused(); })) << "and resumes";

    ASSERT_TRUE(Click(profiler->ToolbarButton("profilerClose"), [&] { return !profiler->TitleBar()->isVisible(); }))
        << "close";
    EXPECT_TRUE(profiler->DesktopButton()->isVisible());
    ASSERT_TRUE(frame());
    save("profiler_desktop");
    ASSERT_TRUE(Click(profiler->DesktopButton(), [&] { return profiler->TitleBar()->isVisible(); })) << "desktop";
    EXPECT_FALSE(profiler->DesktopButton()->isVisible());

    ASSERT_TRUE(Click(Group("Input")->Header(), [&] { return Group("Input")->IsExpanded(); })) << "a group header";
}
