// The challenge HUD fed by a real session: a NativeVN on loopback to the
// test game-server peer, which streams a small H.264 clip (ffmpeg at test
// time; the engine copies its HUD items to the display as it hands over a
// picture), defines HUD items and sends their values and the challenge's
// end ("CHA" score event) as a game would; the HUD draws the session's data
// display as the scene's frame does, and the HUD's log lines tell what it
// drew.
#include "OverlayTestSupport.h"

#include "app/overlays/ChallengeHUD.h"
#include "client/native/NativeVN.h"
#include "kite/2d/Label.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace kite2d;
using overlaytest::OverlayWindowTest;
using std::chrono::milliseconds;

namespace {

constexpr int kLocalPortOffset = 9;
constexpr uint8_t kTimeDown = 2, kInteger = 3;

class HUDSession : public OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        MarkAsKiteThread();
        gameserver::ClipOptions clipOptions;
        clipOptions.width = 64;
        clipOptions.height = 48;
        clipOptions.frames = 8;
        clipOptions.x264Params = "aud=1:keyint=1";
        gameserver::Bytes annexB;
        if (!gameserver::MakeH264Clip(clipOptions, &annexB))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        clip = gameserver::SplitAccessUnits(annexB);
        ASSERT_FALSE(clip.empty());
        server.SetFrameHandler(control.Handler(session.Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        VorteluneConnection::NativeVNSeams seams;
        seams.clock = &clock;
        seams.rtpLocalPortOffset = kLocalPortOffset;
        const std::wstring url =
            L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port()) + L"&challengeStyle=intro";
        native = std::make_unique<VorteluneConnection::NativeVN>(url, L"", GAME_STYLE_INTRO, nullptr, 60.0f,
                                                                 KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        ASSERT_FALSE(native->HaveError());
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
        ASSERT_TRUE(video.SendSetup(0, 64, 48, "[I:[64,48,1,3]][HD]"));
        // Made once the test's Director exists: its nodes keep that Director.
        hud = std::make_unique<ChallengeHUD>();
        hud->Setup(Size(1280, 720));
        scene->addChild(hud->GetRootObject(), SCREEN_LAYER_HUD);
    }
    void TearDown() override {
        hud.reset();
        native.reset();
        session.Stop();
        server.Stop();
        OverlayWindowTest::TearDown();
    }
    // The scene's per-frame HUD update until `done` holds (bounded).
    bool UpdateUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        const auto end = std::chrono::steady_clock::now() + milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // A picture through the hand-over, as the scene's frame takes it.
            video.SendFrame(nextFrame, clip[nextFrame % clip.size()]);
            nextFrame = static_cast<uint16_t>(nextFrame + 1);
            native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
            hud->Update(native->GetDataDisplay());
            if (done())
                return true;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }
    std::string Value(int category) const {
        Label* label = category == 1 ? hud->GetCategoryOneValue() : hud->GetCategoryTwoValue();
        return label ? label->getString() : "(none)";
    }

    vltest::LogCapture log{TRACE};
    vltest::ManualTimeProvider clock{1000};
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::ControlPeer control{session};
    gameserver::VideoStreamer video{session};
    std::vector<gameserver::Bytes> clip;
    std::vector<uint8_t> pixels;
    uint16_t nextFrame = 1;
    std::unique_ptr<VorteluneConnection::NativeVN> native;
    std::unique_ptr<ChallengeHUD> hud;
};

TEST_F(HUDSession, ThePeersItemsShowWithTheirLogLinesAndTheChallengesEndArrives) {
    ASSERT_NE(native->GetDataDisplay(), nullptr);
    // One untitled countdown at 100 ms (shown rounded up to whole seconds).
    ASSERT_TRUE(control.SendHUDSetup(0, 0, kTimeDown, ""));
    ASSERT_TRUE(control.SendHUDValue(0, 0, 100));
    ASSERT_TRUE(UpdateUntil([&] { return log.Contains("HUD: Time HUD 0 updated to '00:00'"); })) << log.Dump();
    EXPECT_EQ(Value(1), "00:00");
    EXPECT_EQ(hud->GetLayoutState(), NativeHUD::kOneValue);
    EXPECT_EQ(hud->GetCategoryOneTitle()->getParent(), nullptr);

    // Down to 0 in the same quarter second: drawn again (a text of our own
    // in the label shows it).
    hud->GetCategoryOneValue()->setString("X");
    ASSERT_TRUE(control.SendHUDValue(0, 0, 0));
    ASSERT_TRUE(UpdateUntil([&] { return Value(1) == "00:00"; })) << log.Dump();
    EXPECT_EQ(log.Count("HUD: Time HUD 0 updated to '00:00'"), 2u);

    // A second item: one rebuild, both values drawn.
    ASSERT_TRUE(control.SendHUDSetup(0, 1, kInteger, "Score"));
    ASSERT_TRUE(control.SendHUDValue(0, 1, 250));
    ASSERT_TRUE(UpdateUntil([&] { return Value(2) == "250"; })) << log.Dump();
    EXPECT_EQ(hud->GetLayoutState(), NativeHUD::kTwoValues);
    EXPECT_EQ(hud->GetCategoryTwoTitle()->getString(), "Score");
    EXPECT_EQ(Value(1), "00:00");

    // A negative score shows 0; frames with nothing new set no text.
    ASSERT_TRUE(control.SendHUDValue(0, 1, 0xFFFFFF9Cu));
    ASSERT_TRUE(UpdateUntil([&] { return Value(2) == "0"; })) << log.Dump();
    ASSERT_TRUE(frame());
    save("hud_session");
    const size_t lines = log.Count("HUD: ");
    hud->GetCategoryTwoValue()->setString("X");
    for (int i = 0; i < 20; ++i)
        hud->Update(native->GetDataDisplay());
    EXPECT_EQ(Value(2), "X");
    EXPECT_EQ(log.Count("HUD: "), lines);

    // The challenge's end as the game sends it, in two parts.
    const std::string cha = "{\"event\":\"CHA\",\"data\":\"\\\"score\\\":250\"}";
    ASSERT_TRUE(control.SendGameEvent(0, cha, 2));
    std::wstring event;
    const auto end = std::chrono::steady_clock::now() + milliseconds(3000);
    while (!native->CheckEventQueue(event) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(std::string(event.begin(), event.end()), cha);
}

} // namespace
