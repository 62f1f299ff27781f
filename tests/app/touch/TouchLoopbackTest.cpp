// Touch buttons and the virtual joystick end to end: a session connected on
// loopback to the test game server, whose own input decoder shows what the
// game gets. Fire buttons pressed through the Director's dispatcher press
// and release the game's fire button (by template or "mapbutton"); START
// gives a start press released about 100 ms later; drags on each half of
// the screen move that half's stick.
#include "TouchTestSupport.h"

#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualJoystick.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/ui/Button.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kite2d;
using Texts = std::vector<std::string>;
using std::chrono::milliseconds;

// Passed to the server session and to the client's seams alike. The two must agree, or the RTP
// ports on the two ends would not match.
constexpr int kLocalPortOffset = 8;

// The session and the input peer are built from the same options, so both ends of the test server
// work with the same settings. With one player, the events all begin with "p0".
gameserver::SessionOptions Options() {
    gameserver::SessionOptions o;
    o.minor = 1;
    o.patch = 0;
    o.maxPlayers = 1;
    return o;
}

class TouchLoopback : public touchtest::TouchWindowTest {
protected:
    void SetUp() override {
        TouchWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        ResetNativeUIParametersForTests();
        FakeNativeUIParameters(Size(windowscene::kWidth, windowscene::kHeight), 0, FAKE_UI_NO_TOUCH);
        // The test thread takes the part of the kite thread.
        MarkAsKiteThread();
        session = std::make_unique<gameserver::GameServerSession>(Options());
        peer = std::make_unique<gameserver::InputPeer>(*session, Options());
        // The peer's handler wraps the session's, and is installed before the server starts so
        // that no frame can arrive without it.
        server.SetFrameHandler(peer->Handler(session->Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session->StartRTP(0, kLocalPortOffset));
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& e : peer->EventTexts())
                std::cerr << "event " << e << "\n";
        // The buttons and the joystick go while the connection they send to still exists. The
        // host's pointer is then cleared before the connection is freed, and the server stops
        // after its client has gone.
        manager.reset();
        joystick.reset();
        touchHost.native = nullptr;
        native.reset();
        session->Stop();
        server.Stop();
        ResetNativeUIParametersForTests();
        TouchWindowTest::TearDown();
    }
    // Connects a client to the test server and returns once the control setup has reached it. It
    // uses ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop when it fails.
    void Connect(const std::wstring& map) {
        gameserver::InputSetup setup;
        setup.controlStyle = 8;
        // Set before the client exists, because the peer sends it when the client identifies
        // itself.
        peer->SetSetupOnIdentification(setup);
        VorteluneConnection::NativeVNSeams seams;
        seams.rtpLocalPortOffset = kLocalPortOffset;
        native = std::make_unique<VorteluneConnection::NativeVN>(
            L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port()), map, GAME_STYLE_NONE, nullptr,
            60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        ASSERT_FALSE(native->HaveError());
        ASSERT_TRUE(session->WaitForClientId(milliseconds(3000)));
        const auto end = std::chrono::steady_clock::now() + milliseconds(3000);
        // Polls for up to 3 s until the style set above shows up in the client, which proves that
        // the setup has arrived.
        while (native->inputTarget->GetControlStyle() != 8 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(milliseconds(2));
        ASSERT_EQ(native->inputTarget->GetControlStyle(), 8u);
        // Leaves time for events caused by connecting, then NewEvents throws them away so that a
        // test starts from an empty list.
        std::this_thread::sleep_for(milliseconds(60));
        NewEvents();
        touchHost.native = native.get();
    }
    // Returns the events since the last call and marks them as seen. With 2 seen and 5 recorded it
    // returns the last three. The min keeps the start iterator within the list.
    Texts NewEvents() {
        const Texts all = peer->EventTexts();
        Texts out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return out;
    }
    // Waits until as many new events as expected have come, or 3 s have passed, then compares the
    // exact list. A missing event fails the comparison. The events are used up, so the next call
    // starts after them.
    void Expect(const Texts& expected, const std::string& what) {
        const size_t want = seen + expected.size();
        peer->WaitForEvents([&](const std::vector<gameserver::InputEvent>& e) { return e.size() >= want; },
                            milliseconds(3000));
        // A little longer than needed, so that a surplus event also arrives and fails the
        // comparison.
        std::this_thread::sleep_for(milliseconds(40));
        EXPECT_EQ(NewEvents(), expected) << what;
    }
    Vec2 Centre(TouchButton* b) const { return b->GetWidget()->getPosition(); }

    vltest::LogCapture log{INFO};
    gameserver::GameServer server;
    // Declared before the peer, which is built on *session; members are destroyed in reverse, so
    // the peer goes first.
    std::unique_ptr<gameserver::GameServerSession> session;
    std::unique_ptr<gameserver::InputPeer> peer;
    std::unique_ptr<VorteluneConnection::NativeVN> native;
    std::unique_ptr<TouchButtonManager> manager;
    std::unique_ptr<VirtualJoystick> joystick;
    size_t seen = 0;
};

TEST_F(TouchLoopback, FireButtonsPressAndReleaseTheGamesFireButtons) {
    ASSERT_NO_FATAL_FAILURE(Connect(L""));
    manager.reset(TouchButtonManager::NewFromJSON(
        LR"({"controls": {"generic": {"css": "game-controls-diamond"}, "buttons": {)"
        LR"("fire1Button": {}, "fire2Button": {"mapbutton": "3"}, "fire4Button": {"mapbutton": 8}}}})",
        &touchHost, GAME_STYLE_NONE));
    ASSERT_EQ(manager->GetButtons().size(), 3u);
    Frames(1);
    struct Case {
        size_t button;
        // Fire 1 is bit 4, 0x10; the second button is mapped to fire 3, bit 6, 0x40; the last to
        // fire 8, bit 11, 0x800.
        const char* bit; // fire button n is bit 4 + n - 1 of joystick 1
    };
    for (const Case& c : {Case{0, "0x10"}, Case{1, "0x40"}, Case{2, "0x800"}}) {
        const Vec2 at = Centre(manager->GetButtons()[c.button]);
        Touch(EventTouch::EventCode::BEGAN, at.x, at.y);
        Expect({std::string("p0 j0 +") + c.bit}, "pressed");
        // Ends 300 pixels away from where the press began. The release must still reach the game,
        // or its fire button would stay down.
        Touch(EventTouch::EventCode::MOVED, at.x + 300, at.y);
        Touch(EventTouch::EventCode::ENDED, at.x + 300, at.y);
        Expect({std::string("p0 j0 -") + c.bit}, "released, off the button");
    }
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}

TEST_F(TouchLoopback, StartGivesAShortStartPress) {
    ASSERT_NO_FATAL_FAILURE(Connect(L""));
    manager.reset(TouchButtonManager::NewFromJSON(L"", &touchHost, GAME_STYLE_NONE));
    manager->AddStartButton(120);
    ASSERT_EQ(manager->GetButtons().size(), 1u);
    Frames(1);
    const Vec2 at = Centre(manager->GetButtons()[0]);
    Touch(EventTouch::EventCode::BEGAN, at.x, at.y);
    EXPECT_EQ(native->onScreenStartPressed, 1) << "held while the finger is down";
    EXPECT_TRUE(native->ReadHostControllerStart());
    // Longer than the 100 ms for which a start press is held, so a press sent when the finger went
    // down would have shown up by now.
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(NewEvents(), Texts{}) << "nothing before the release";
    // The press goes at the next poll after the release of the button, its
    // release more than 100 ms after the press: the peer cannot see it
    // earlier than 100 ms after the finger lifted.
    const auto lifted = std::chrono::steady_clock::now();
    Touch(EventTouch::EventCode::ENDED, at.x, at.y);
    EXPECT_EQ(native->onScreenStartPressed, 0);
    ASSERT_TRUE(peer->WaitForEvent("p0 start+", milliseconds(3000)));
    ASSERT_TRUE(peer->WaitForEvent("p0 start-", milliseconds(3000)));
    // Measured from the lift to the arrival of the release, so the wait for the next poll is
    // included. That can only lengthen it, which is why the lower bound is exact and the upper one
    // generous.
    const auto held = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - lifted).count();
    EXPECT_GE(held, 100) << "released about 100 ms after the press";
    EXPECT_LT(held, 1000);
    // Waiting does not mark events as seen, so both are still new here. The exact list also rules
    // out a second press.
    EXPECT_EQ(NewEvents(), (Texts{"p0 start+", "p0 start-"}));
}

TEST_F(TouchLoopback, DragsOnEachHalfMoveThatHalfsStick) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"vj { count = 2; }"));
    joystick = std::make_unique<VirtualJoystick>(touchHost);
    const Size frame(1280, 720);
    std::vector<uint8_t> pixels;
    // Asks the connection for a video frame as a UI frame would. The pixels are not looked at; the
    // call comes between each touch and the check of what the game received.
    const auto uiFrame = [&] { native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA); };
    // The frame is 1280 wide, so its halves meet at 640: a press at x = 300 belongs to the left
    // stick, one at 1000 to the right. The stick follows the distance from the press, here 100
    // pixels to the right, which gives 0x8.
    joystick->OnTouch(1, frame, Vec2(300, 400), VirtualJoystick::kBegan);
    joystick->OnTouch(1, frame, Vec2(400, 400), VirtualJoystick::kMoved);
    uiFrame();
    Expect({"p0 j0 +0x8"}, "the left half's stick to the right");
    joystick->OnTouch(2, frame, Vec2(1000, 400), VirtualJoystick::kBegan);
    // y grows upwards, so 400 to 500 is a push up, 0x1.
    joystick->OnTouch(2, frame, Vec2(1000, 500), VirtualJoystick::kMoved);
    uiFrame();
    Expect({"p0 j1 +0x1"}, "the right half's stick up");
    // The second finger stays down. Expecting only j0's release also checks that lifting one
    // finger leaves the other half's stick alone.
    joystick->OnTouch(1, frame, Vec2(400, 400), VirtualJoystick::kEnded);
    uiFrame();
    Expect({"p0 j0 -0x8"}, "lifted");
}

} // namespace
