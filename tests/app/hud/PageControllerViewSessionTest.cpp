// The controller debug view in a session started by the page, against
// the test game server on loopback, with an SDL virtual gamepad: the
// session's polling thread scans the controllers while the view reads them
// on the kite thread (the ThreadSanitizer pass runs it).

#include "PageSessionFixture.h"

#include "app/overlays/ControllerDebugManager.h"
#include "kite/2d/Sprite.h"

#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <vector>

using namespace kite2d;
using std::chrono::milliseconds;

namespace {

class PageControllerViewSession : public hudsessiontest::PageHUDSession {
protected:
    // Few pictures: each one is a kite-thread task, and under
    // ThreadSanitizer's slow frames they would hold up the view's updates.
    PageControllerViewSession() : PageHUDSession(16, 100) {}
};

// An SDL virtual gamepad while the session's polling thread scans it: each
// button lights its own marker on the pad's panel.
TEST_F(PageControllerViewSession, ASessionsControllerViewLightsEachButtonOfAnSDLGamepad) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    // Attached while the kite thread (this one) is the only one pumping SDL.
    vltest::SDLVirtualPad pad;
    ASSERT_TRUE(pad.Attached()) << SDL_GetError();
    pagePosts(sessionRequest("&showControllerDebug=true"));
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return session.WaitForClientId(milliseconds(1)); }, 10000))
        << log.Dump();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state;
    ControllerDebugManager& view = scene->controllerDebug;
    constexpr int kPanel = 1; // gamepad index 0
    ASSERT_NE(view.GetBacking(kPanel), nullptr) << log.Dump();
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return view.GetBacking(kPanel)->getOpacity() == 255; }, 3000))
        << "the pad's panel stayed dimmed";
    EXPECT_EQ(view.GetBacking(kPanel + 1)->getOpacity(), 64);
    const auto lit = [&] {
        std::vector<int> on;
        for (int m = 0; m < ControllerDebugManager::kLeftStickMarker; ++m)
            if (Sprite* marker = view.GetMarker(kPanel, m))
                if (marker->isVisible())
                    on.push_back(m);
        return on;
    };
    struct Case {
        SDL_GameControllerButton button;
        int marker;
    };
    // Start and back last: the back press pauses the game.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 2},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3},
        {SDL_CONTROLLER_BUTTON_A, 4},
        {SDL_CONTROLLER_BUTTON_B, 5},
        {SDL_CONTROLLER_BUTTON_X, 6},
        {SDL_CONTROLLER_BUTTON_Y, 7},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 10},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 11},
        {SDL_CONTROLLER_BUTTON_START, 12},
        {SDL_CONTROLLER_BUTTON_BACK, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SDL button " << c.button);
        ASSERT_TRUE(pad.SetButton(c.button, true));
        EXPECT_TRUE(scenetest::RunFramesUntil([&] { return lit() == std::vector<int>{c.marker}; }, 5000))
            << lit().size() << " markers lit";
        ASSERT_TRUE(pad.SetButton(c.button, false));
        EXPECT_TRUE(scenetest::RunFramesUntil([&] { return lit().empty(); }, 5000));
    }
    // A full right trigger and a full left-stick push right.
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Sprite* stick = view.GetMarker(kPanel, ControllerDebugManager::kLeftStickMarker);
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(
        scenetest::RunFramesUntil([&] { return lit() == std::vector<int>{15} && stick->getOpacity() == 255; }, 5000));
    frameShot("controller-view");
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
    EXPECT_EQ(view.GetBacking(kPanel), nullptr);
}

} // namespace
