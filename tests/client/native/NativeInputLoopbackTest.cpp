// The native client's input API end to end: a NativeVN connected on
// loopback to the test game server, which names the control style in its
// input setup and decodes what arrives with its own codec. The virtual
// joystick's strips, drag, dead zone, stale touches and digital pads; the
// pointer as an absolute stick, as swipes and as the emulated mouse (tap and
// hold, relative jumps dropped, the wheel sent with the next movement), on a
// real picture from the stream; the setup's cursor type as the client names
// it; and an SDL gamepad's stick moving the mouse cursor in styles 3, 10 and
// 11.
#include "client/controller/SDLController.h"
#include "client/native/NativeVN.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/SDLVirtualPad.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"
#include "support/gameserver/VideoStream.h"
#include "NativeTestSupport.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VorteluneConnection;
using Texts = std::vector<std::string>;
using std::chrono::milliseconds;

// Given both to the server's StartRTP() and to the client through its seams; the two must agree
// for the picture to arrive.
constexpr int kLocalPortOffset = 6;
constexpr int kPrimaryTouch = 0x80;
constexpr int kMouse = 0x81;
constexpr int kBegan = 1, kMoved = 0, kEnded = -1;

// Cuts each wide character down to a char, which is enough for the plain ASCII names and messages
// compared and printed here.
std::string N(const std::wstring& w) { return std::string(w.begin(), w.end()); }

gameserver::SessionOptions Options() {
    // A 2.1.0 server: input over TCP only, in the order it was sent.
    gameserver::SessionOptions o;
    o.minor = 1;
    o.patch = 0;
    o.maxPlayers = 1;
    return o;
}

// The setup's mouse factors, and whether the game takes the mouse axes as
// movements (the controls mask's relative bits, which the engine reads to
// send a repeated movement again).
struct MouseFactors {
    // A factor of 1 leaves a movement in pixels as it is, so a test sets just the factors it looks
    // at.
    int16_t x = 1, y = 1, wheel = 1;
    bool relative = false;
};

// Events go in through the native client's own API and are checked as the texts the server side
// decoded. Connect() starts a session, ShowPicture() gives it a frame size, and Expect() compares
// what arrived since the last look.
class NativeInputLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        MarkAsKiteThread();
        // The peer and the streamer hold on to the session, so it is made first.
        session = std::make_unique<gameserver::GameServerSession>(Options());
        peer = std::make_unique<gameserver::InputPeer>(*session, Options());
        video = std::make_unique<gameserver::VideoStreamer>(*session);
        // The peer's handler wraps the session's, so one frame handler serves both. It is set
        // before the server starts, so that no frame finds it missing.
        server.SetFrameHandler(peer->Handler(session->Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session->StartRTP(0, kLocalPortOffset));
    }
    void TearDown() override {
        // Printed before anything is taken down, while the peer and the log still hold what led to
        // the failure.
        if (HasFailure()) {
            for (const std::string& e : peer->EventTexts())
                std::cerr << "event " << e << "\n";
            for (const std::string& l : log.Lines())
                if (l.find(" NONE : ") == std::string::npos)
                    std::cerr << l << "\n";
        }
        // The client goes first: its input thread reads the controller, and its connection needs
        // the server. The pad and controller follow, the server last.
        native.reset();
        sdlPad.reset();
        sdl.reset();
        session->Stop();
        server.Stop();
    }
    // A session on the test server, whose input setup names `style`.
    void Connect(const std::wstring& map, uint16_t style, MouseFactors factors = MouseFactors(),
                 PlatformController* controller = nullptr, uint8_t cursorType = 0) {
        // Ends an earlier session before the next one starts, for the tests that connect several
        // times in a loop.
        native.reset();
        gameserver::InputSetup setup;
        setup.controlStyle = style;
        setup.cursorType = cursorType;
        setup.relativeSpeed[0] = factors.x;
        setup.relativeSpeed[1] = factors.y;
        setup.relativeSpeed[2] = factors.wheel;
        if (factors.relative)
            setup.controlsMask = 0xFFFF;
        // Must be in place before the client is created, since the server sends the setup when the
        // client identifies itself.
        peer->SetSetupOnIdentification(setup);
        NativeVNSeams seams;
        seams.clock = &clock;
        seams.rtpLocalPortOffset = kLocalPortOffset;
        const std::wstring url = L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port());
        native = std::make_unique<NativeVN>(url, map, GAME_STYLE_NONE, controller, 60.0f, KEYBOARD_TYPE_UNKNOWN,
                                            nullptr, seams);
        // A failed assertion returns from Connect() alone, so the tests call it through
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_FALSE(native->HaveError()) << N(native->GetErrorCode()) << " " << N(native->GetError());
        ASSERT_TRUE(session->WaitForClientId(milliseconds(3000)));
        // The setup arrives on another thread. Input sent before the style is known would be
        // handled in the wrong one.
        ASSERT_TRUE(nativetest::WaitFor([&] { return native->inputTarget->GetControlStyle() == style; }, 3000))
            << "the server's input setup";
        // What the first polls send in the new style (analogue axes) is not
        // what the tests look at.
        std::this_thread::sleep_for(milliseconds(60));
        NewEvents();
    }
    // A 320 x 240 picture from the stream, so the input target knows the
    // frame's size.
    void ShowPicture() {
        static gameserver::Bytes unit;
        // The clip is encoded once and kept for the later tests of the run, as encoding is the
        // slow part.
        if (unit.empty()) {
            gameserver::ClipOptions o;
            o.frames = 1;
            gameserver::Bytes annexB;
            if (!gameserver::MakeH264Clip(o, &annexB))
                GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
            unit = gameserver::SplitAccessUnits(annexB).at(0);
        }
        ASSERT_TRUE(video->SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));
        ASSERT_TRUE(video->SendFrame(1, unit));
        // Each try calls Frame(), which takes a picture if there is one, until the decoded width
        // is the 320 announced in the setup.
        ASSERT_TRUE(nativetest::WaitFor([&] { return Frame().width == 320; }, 5000)) << "the picture";
    }
    // One UI frame: the virtual joystick sent, input polled, a picture taken.
    NativeFrameGeometry Frame() { return native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA); }
    // Events since the last call.
    Texts NewEvents() {
        const Texts all = peer->EventTexts();
        // The peer keeps its whole history, so the new events are those from index `seen` on. The
        // min() keeps the start of the range inside the list.
        Texts out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return out;
    }
    // Waits (bounded) for as many new events as expected, and a little more
    // for any stray one, then compares.
    void Expect(const Texts& expected, const std::string& what) {
        const size_t want = seen + expected.size();
        // Waiting by count ends as soon as enough has arrived. With an empty list it is met at
        // once, and the short sleep below is then the whole time in which a stray event can show
        // up. A timeout is not checked here, as the comparison will show what is missing.
        peer->WaitForEvents([&](const std::vector<gameserver::InputEvent>& e) { return e.size() >= want; },
                            milliseconds(3000));
        std::this_thread::sleep_for(milliseconds(40));
        EXPECT_EQ(NewEvents(), expected) << what;
    }
    void Pointer(int flags, float x, float y, int phase, uint32_t buttons = 1) {
        native->PointerEvent(0, flags, x, y, buttons, phase);
    }

    vltest::LogCapture log{INFO};
    // Moves only when a test advances it, so the stale-touch test needs no real wait.
    vltest::ManualTimeProvider clock{500000};
    gameserver::GameServer server;
    std::unique_ptr<gameserver::GameServerSession> session;
    std::unique_ptr<gameserver::InputPeer> peer;
    std::unique_ptr<gameserver::VideoStreamer> video;
    // Outlive the session, whose input thread reads the controller.
    std::unique_ptr<SDLController> sdl;
    std::unique_ptr<vltest::SDLVirtualPad> sdlPad;
    std::unique_ptr<NativeVN> native;
    std::vector<uint8_t> pixels;
    // The number of events already looked at, the index where the next look begins.
    size_t seen = 0;
};

// With two sticks and a width of 1000 the border lies at 500. The strip is chosen where the touch
// begins: the left one ends up at 599, beyond the border, and still drives joystick 1.
TEST_F(NativeInputLoopback, EachStickHasItsStripOfTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"vj { count = 2; }", 8));
    native->addVJPosition(1, 499, 300, 1000);
    native->addVJPosition(2, 500, 300, 1000);
    native->updateVJPosition(1, 599, 300);
    Frame();
    // Moves are gathered until a frame sends them. Touch 2 is already down here but has not moved,
    // so joystick 2 stays silent.
    Expect({"p0 j0 +0x8"}, "x 499 of 1000 is the left stick: joystick 1");
    native->updateVJPosition(2, 600, 300);
    Frame();
    Expect({"p0 j1 +0x8"}, "x 500 of 1000 is the right stick: joystick 2");
    native->deleteVJPosition(1);
    Frame();
    Expect({"p0 j0 -0x8"}, "the left stick centred");
    native->deleteVJPosition(2);
    Frame();
    Expect({"p0 j1 -0x8"}, "the right stick centred");
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}

TEST_F(NativeInputLoopback, TheThumbDragsTheCentreAndTheDeadZoneScales) {
    // forceanalogue makes a style that otherwise gets direction bits from the stick send axes, so
    // the exact deflection can be seen.
    ASSERT_NO_FATAL_FAILURE(Connect(L"map { forceanalogue = on; } vj { count = 1; }", 8));
    // The dead zone's value through the stick and axis conversions.
    bool negative, positive;
    int16_t raw;
    // The stick's reach is 75 units, so 30 units are 0.4 of it. The dead zone of 0.005 is taken
    // off and the rest stretched back over the full range: 0.395 / 0.995, about 0.397. The
    // client's own conversions then turn that into the axis value.
    PlatformController::ConvertFloat32ToVLInput((0.4f - 0.005f) / 0.995f, negative, positive, raw, false);
    const int expected =
        CVNInputTarget::ConvertQVFloatToAnalogue(CVNInputTarget::ConvertVLInputToQVAnalogue(raw, 7849, 1.0f));

    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 130, 300);
    Frame();
    Expect({"p0 a0=" + std::to_string(expected)}, "30 units right with the default dead zone");
    native->updateVJPosition(1, 250, 300);
    Frame();
    Expect({"p0 a0=32767"}, "150 units right: full");
    // The thumb is at 250 and the centre may trail it by 75 at most, so the centre moves from 100
    // to 175.
    EXPECT_EQ(native->getVJDrawDetails(0).centreX, 175) << "the centre dragged 75 units behind";
    native->updateVJPosition(1, 175, 300);
    Frame();
    // The thumb is still 75 units right of where the touch began, yet the axis is 0: the dragged
    // centre is what counts.
    Expect({"p0 a0=0"}, "back on the dragged centre");
}

TEST_F(NativeInputLoopback, ATouchStaleForMoreThanASecondIsCentredOnce) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"map { forceanalogue = on; } vj { count = 1; }", 8));
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 200, 300);
    Frame();
    Expect({"p0 a0=32767"}, "pushed right");
    // The frame after this must notice the age of the touch by itself, as no move or lift is
    // reported.
    clock.Advance(1001);
    Frame();
    Expect({"p0 a0=0"}, "1001 ms without a move: centred");
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u);
    Frame();
    Frame();
    // The touch is gone after it was centred, so further frames find nothing to centre again.
    Expect({}, "once");
}

TEST_F(NativeInputLoopback, ADigitalPadHeldUpLeft) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"vj { count = 1; digital = on; }", 8));
    native->updateVJDigitalPosition(0, VJ_UP_LEFT);
    // The position is given once and must last over several frames, yet each bit may be sent only
    // once.
    for (int i = 0; i < 5; ++i)
        Frame();
    Expect({"p0 j0 +0x1", "p0 j0 +0x4"}, "up and left, held over the frames");
    EXPECT_EQ(native->inputTarget->GetVirtualJoystickState().Gamepad.wButtons,
              VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_DPAD_LEFT);
    native->updateVJDigitalPosition(0, VJ_CENTRE);
    Frame();
    Expect({"p0 j0 -0x1", "p0 j0 -0x4"}, "centred");
}

TEST_F(NativeInputLoopback, InStyle5ThePointerIsAnAbsoluteStick) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"", 5));
    Pointer(kPrimaryTouch, 0.25f, 0.75f, kBegan);
    // No picture is shown in this test: an absolute stick works from the normalised position and
    // needs no frame size.
    Expect({"p0 a0=-16384", "p0 a1=16383", "p0 j0 +0x10"}, "the touch's place, and its button");
    Pointer(kPrimaryTouch, 1.0f, 0.0f, kMoved);
    Expect({"p0 a0=32767", "p0 a1=-32768"}, "moved to the top right");
    Pointer(kPrimaryTouch, 1.0f, 0.0f, kEnded);
    Expect({"p0 j0 -0x10"}, "lifted");
}

TEST_F(NativeInputLoopback, ASwipeSetsOneDirectionPerPress) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"", 8));
    Pointer(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Pointer(kPrimaryTouch, 0.6f, 0.5f, kMoved);
    Expect({"p0 j0 +0x8"}, "a swipe right");
    Pointer(kPrimaryTouch, 0.6f, 0.9f, kMoved);
    Pointer(kPrimaryTouch, 0.1f, 0.9f, kMoved);
    // From the start at 0.5, 0.5 these moves would point down and then left. The bit for right
    // stays held until the touch ends.
    Expect({}, "the press has its direction");
    Pointer(kPrimaryTouch, 0.1f, 0.9f, kEnded);
    Expect({"p0 j0 -0x8"}, "released with the touch");
    Pointer(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Pointer(kPrimaryTouch, 0.5f, 0.3f, kMoved);
    Expect({"p0 j0 +0x1"}, "the next press swipes up");
}

TEST_F(NativeInputLoopback, TapAndHoldPicksTheMouseButton) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"swipe { tapandhold = on; }", 3));
    ASSERT_NO_FATAL_FAILURE(ShowPicture());
    Pointer(kPrimaryTouch, 0.25f, 0.25f, kBegan);
    Expect({"p0 ab +0x10", "p0 a0=-16384", "p0 a1=-16384"}, "held still: button 1 at the touch");
    Pointer(kPrimaryTouch, 83.0f / 320.0f, 0.25f, kMoved);
    // 83 / 320 is 0.0094 from the start, within the 0.02 of a tap. The axis is (2 * 83 / 320 - 1)
    // * 32768 = -15769.6, cut to -15769. y is unchanged and not sent.
    Expect({"p0 a0=-15769"}, "3 pixels on: still a tap");
    Pointer(kPrimaryTouch, 96.0f / 320.0f, 0.25f, kMoved);
    // 96 / 320 is 0.3, so 0.05 from the start. Button 1 is released before button 2 is pressed.
    Expect({"p0 ab -0x10", "p0 ab +0x20", "p0 a0=-13107"}, "dragged beyond 0.02: button 2");
    Pointer(kPrimaryTouch, 96.0f / 320.0f, 0.25f, kEnded);
    Expect({"p0 ab -0x20"}, "lifted");
}

TEST_F(NativeInputLoopback, RelativeMouseDropsJumps) {
    MouseFactors factors;
    factors.x = 3;
    factors.y = -1;
    factors.relative = true;
    ASSERT_NO_FATAL_FAILURE(Connect(L"", 4, factors));
    ASSERT_NO_FATAL_FAILURE(ShowPicture());
    Pointer(kMouse, 0.5f, 0.5f, kMoved, 0);
    Expect({}, "the first place is a jump from nowhere");
    Pointer(kMouse, 0.53125f, 0.5625f, kMoved, 0);
    // On 320 x 240 the pointer goes from 160, 120 to 170, 135. 10 * 3 = 30 and 15 * -1 = -15; 15
    // pixels are still within a tenth of the height, which is 24.
    Expect({"p0 a0=30", "p0 a1=-15"}, "10 and 15 pixels, by 3 and -1");
    Pointer(kMouse, 0.90625f, 0.5625f, kMoved, 0);
    Expect({}, "120 pixels is more than a tenth of 320: dropped");
    Pointer(kMouse, 0.921875f, 0.5625f, kMoved, 0);
    // The dropped jump ended at pixel 290 and this move ends at 295, so 5 * 3 = 15.
    Expect({"p0 a0=15"}, "5 pixels on from where the jump landed");
}

TEST_F(NativeInputLoopback, TheWheelGoesWithTheNextMovement) {
    MouseFactors factors;
    factors.wheel = 2;
    factors.relative = true;
    ASSERT_NO_FATAL_FAILURE(Connect(L"", 6, factors));
    ASSERT_NO_FATAL_FAILURE(ShowPicture());
    // A touch without buttons moves only the mouse in style 6.
    Pointer(kPrimaryTouch, 0.5f, 0.5f, kMoved, 0);
    // The first position is taken as the place to measure from. Without it the next move would
    // itself be a dropped jump.
    Expect({}, "the first place");
    native->MouseWheelEvent(0, 256);
    Expect({}, "a turn alone waits");
    Pointer(kPrimaryTouch, 165.0f / 320.0f, 0.5f, kMoved, 0);
    // 256 is two notches of 128, times the factor 2 gives 4. The move from pixel 160 to 165
    // carries it along.
    Expect({"p0 a0=5", "p0 a2=4"}, "two notches by 2, with the movement");
    Pointer(kPrimaryTouch, 170.0f / 320.0f, 0.5f, kMoved, 0);
    Expect({"p0 a0=5"}, "the turn went once");
}

TEST_F(NativeInputLoopback, TheSetupsCursorTypeIsNamedByTheClient) {
    const struct {
        uint8_t type;
        const char* name;
    } cases[] = {{0, "default"},        {1, "none"},    {2, "crosshair"}, {3, "hidden_raw"},
                 {4, "hidden_pointer"}, {5, "default"}, {255, "default"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("cursor type " + std::to_string(c.type));
        ASSERT_NO_FATAL_FAILURE(Connect(L"", 2, MouseFactors(), nullptr, c.type));
        EXPECT_EQ(native->GetCursorType(), c.type);
        // A type without a name of its own, such as 5 or 255, is described as default, while
        // GetCursorType() still returns the number the server sent.
        EXPECT_EQ(N(native->GetCursorDescription()), c.name);
    }
}

TEST_F(NativeInputLoopback, AGamepadStickMovesTheMouseCursorInStyles3_10And11) {
    // Both are members, not locals, so that TearDown() can end the client before them even when an
    // assertion leaves the test early.
    sdl = std::make_unique<SDLController>();
    ASSERT_TRUE(sdl->IsReady());
    sdlPad = std::make_unique<vltest::SDLVirtualPad>();
    vltest::SDLVirtualPad& pad = *sdlPad;
    ASSERT_TRUE(pad.Attached());
    for (const uint16_t style : {3, 10, 11}) {
        SCOPED_TRACE("style " + std::to_string(style));
        MouseFactors factors;
        factors.relative = style != 3;
        ASSERT_NO_FATAL_FAILURE(Connect(L"", style, factors, sdl.get()));
        ASSERT_NO_FATAL_FAILURE(ShowPicture());
        // Drops whatever arrived while the picture was being fetched, so `seen` marks the moment
        // just before the stick is pushed.
        NewEvents();
        ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
        // The cursor moves 0.5 / 320 of the picture a poll: a pixel every
        // other millisecond.
        peer->WaitForEvents([&](const std::vector<gameserver::InputEvent>& e) { return e.size() >= seen + 6; },
                            milliseconds(3000));
        // The stick is let go and the last events get time to arrive; otherwise they would turn up
        // among those of the next style.
        ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
        std::this_thread::sleep_for(milliseconds(40));
        const std::vector<gameserver::InputEvent> all = peer->Events();
        std::vector<int> x;
        for (size_t i = seen; i < all.size(); ++i) {
            const gameserver::InputEvent& e = all[i];
            ASSERT_EQ(e.kind, gameserver::InputEvent::Axis) << e.Text() << ": the stick moves only the cursor";
            // Index 1 is the vertical axis. A push to the right gives no vertical movement, so it
            // can appear only in style 3, where the cursor's place itself is sent.
            if (e.index == 1) {
                EXPECT_EQ(style, 3) << e.Text();
                EXPECT_EQ(e.value, -32768) << "the cursor stays at the top";
                continue;
            }
            ASSERT_EQ(e.index, 0) << e.Text();
            x.push_back(e.value);
        }
        // Moves `seen` past this style's events. It has to come after the loop, which starts
        // reading at `seen`.
        NewEvents();
        // At least six events were waited for, and in style 3 one of them may be the vertical
        // place, which leaves five.
        ASSERT_GE(x.size(), 5u);
        for (size_t i = 0; i < x.size(); ++i) {
            if (style == 3) {
                // Absolute: the cursor's place, going right.
                if (i > 0) {
                    // Strictly greater: an absolute place is sent when it has changed, so two
                    // equal values in a row would be wrong as well.
                    EXPECT_GT(x[i], x[i - 1]) << "event " << i;
                }
            } else {
                // Relative: steps right.
                EXPECT_GT(x[i], 0) << "event " << i;
            }
        }
    }
}

} // namespace
