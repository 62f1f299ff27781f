// The controller debug view in the engine's window: five panels dimmed
// without pads, every button lighting its own marker, the trigger threshold,
// the stick markers' travel and fade; read from a stand-in controller, from
// SDL through a virtual gamepad, and from the kite thread while a session's
// input target polls the same controller on its own thread (the
// ThreadSanitizer pass runs this binary).
#include "OverlayTestSupport.h"

#include "app/overlays/ControllerDebugManager.h"
#include "app/overlays/ControllerReadGate.h"
#include "client/controller/SDLController.h"
#include "client/input/InputTarget.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"
#include "support/controllers/SDLVirtualPad.h"
#include "support/controllers/ScriptedController.h"

#include <SDL2/SDL_gamecontroller.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace kite2d;
using overlaytest::OverlayWindowTest;

namespace {

// Fixture with one view and one scripted controller. Tests put a gamepad state in through Pad and
// read the result back from the view's markers and backings. Gamepad indices run from -1, the
// remote, to 3, and panels from 0 to 4, so index 2 is panel 3.
class ControllerDebugView : public OverlayWindowTest {
protected:
    // The view's sprites hang on the scene, so they are taken off while the scene still exists,
    // before the base class tears down. Tests that destroyed the view themselves rely on a second
    // Destroy being harmless.
    void TearDown() override {
        view.Destroy(scene);
        OverlayWindowTest::TearDown();
    }
    // Panel of gamepad index `index` (-1..3).
    static int PanelOf(int index) { return index + 1; }
    // Takes a gamepad index, not a panel number. Markers 0 to 13 are buttons, 14 and 15 the left
    // and right trigger, and the two stick markers come after them.
    Sprite* Marker(int index, int m) const { return view.GetMarker(PanelOf(index), m); }
    // Markers 0..15 of the panel that are visible.
    std::vector<int> Lit(int index) const {
        // The loop stops before the stick markers because they stay visible at rest with opacity
        // 0, so a visibility check would count them on every panel. A marker that does not exist
        // is skipped, which means an empty list alone does not prove that the markers were
        // created.
        std::vector<int> lit;
        for (int m = 0; m < ControllerDebugManager::kLeftStickMarker; ++m)
            if (Marker(index, m) && Marker(index, m)->isVisible())
                lit.push_back(m);
        return lit;
    }
    // Sets, applies and draws in that order, so the checks after a call see exactly this state
    // with no polling thread involved.
    void Pad(int index, const VLINPUT_GAMEPAD& g) {
        pad.SetGamepad(index, g);
        pad.ApplyNow();
        view.Update(&pad);
    }

    ControllerDebugManager view;
    vltest::ScriptedController pad;
};

// Has no parameter for the right stick. The stick test expects the right stick's marker to stay at
// opacity 0 whatever is passed here.
VLINPUT_GAMEPAD Gamepad(uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t lt = 0, uint8_t rt = 0) {
    VLINPUT_GAMEPAD g;
    g.wButtons = buttons;
    g.sThumbLX = lx;
    g.sThumbLY = ly;
    g.bLeftTrigger = lt;
    g.bRightTrigger = rt;
    return g;
}

TEST_F(ControllerDebugView, WithoutPadsFiveDimmedPanelsAndOnlyTheStickMarkersAtRestUnseen) {
    const size_t before = scene->getChildrenCount();
    // That makes 95 direct children. The five titles are not among them, as they would bring the
    // count to 100.
    view.Setup(scene);
    // Five pictures and 18 markers each hang on the scene.
    EXPECT_EQ(scene->getChildrenCount(), before + 5 * (1 + 18));
    // No controller at all and a controller with no pad connected must give the same picture. The
    // casts give both list elements one type, which the braced list needs.
    for (PlatformController* controller :
         {static_cast<PlatformController*>(nullptr), static_cast<PlatformController*>(&pad)}) {
        view.Update(controller);
        for (int p = 0; p < ControllerDebugManager::kPanels; ++p) {
            SCOPED_TRACE(testing::Message() << "panel " << p << (controller ? " with" : " without") << " a controller");
            ASSERT_NE(view.GetBacking(p), nullptr);
            EXPECT_EQ(view.GetBacking(p)->getOpacity(), 64);
            EXPECT_TRUE(Lit(p - 1).empty());
            // At rest the stick markers are hidden by opacity and not by visibility, unlike the
            // buttons and triggers.
            for (int m : {ControllerDebugManager::kLeftStickMarker, ControllerDebugManager::kRightStickMarker}) {
                ASSERT_NE(Marker(p - 1, m), nullptr);
                EXPECT_TRUE(Marker(p - 1, m)->isVisible());
                EXPECT_EQ(Marker(p - 1, m)->getOpacity(), 0);
            }
        }
    }
    const char* titles[] = {"REMOTE", "GAMEPAD 1", "GAMEPAD 2", "GAMEPAD 3", "GAMEPAD 4"};
    for (int p = 0; p < 5; ++p) {
        ASSERT_NE(view.GetTitle(p), nullptr);
        EXPECT_EQ(view.GetTitle(p)->getString(), titles[p]);
    }
    // Panels sit two a row from (150, 300) on; the left stick's rest point
    // is (67, 64) in the picture, from its top-left corner.
    EXPECT_EQ(view.GetBacking(3)->getPosition(), Vec2(450, 500));
    // A position is the centre of a 300 by 200 picture, so its top-left corner is at (300, 600)
    // and the stick rests at (367, 536). The 64 is subtracted because the picture's own y runs
    // downwards.
    EXPECT_EQ(Marker(2, ControllerDebugManager::kLeftStickMarker)->getPosition(), Vec2(450 + 67 - 150, 500 + 100 - 64));

    // On screen: a dimmed picture is the picture at a quarter of its
    // strength over the black clear colour; the empty area stays black.
    pad.Connect(0);
    pad.ApplyNow();
    view.Update(&pad);
    ASSERT_TRUE(frame());
    save("controller_debug_gamepad1");
    // Both samples lie 40 pixels below the top edge of their picture: the first on the remote's
    // panel, still dimmed, the second on the panel of index 0, which was just connected.
    const vltest::Rgba dimBody = scene->picture.at(150, 300 + 100 - 40);
    const vltest::Rgba fullBody = scene->picture.at(450, 300 + 100 - 40);
    // 70 * 64 / 255 is 17 in whole numbers; the tolerance of 3 covers rounding in blending.
    EXPECT_NEAR(dimBody.r, 70 * 64 / 255, 3) << dimBody;
    EXPECT_NEAR(fullBody.r, 70, 3) << fullBody;
    EXPECT_EQ(scene->picture.at(1000, 100), (vltest::Rgba{0, 0, 0, 255}));
}

TEST_F(ControllerDebugView, EachButtonLightsItsOwnMarkerOnItsOwnPanel) {
    view.Setup(scene);
    // Two pads are connected with a gap between them, so a view that numbered panels by connection
    // order would light the wrong one.
    pad.Connect(-1);
    pad.Connect(2);
    pad.ApplyNow();
    struct Case {
        uint16_t button;
        int marker;
    };
    const Case cases[] = {
        {VLINPUT_GAMEPAD_DPAD_UP, 0},
        {VLINPUT_GAMEPAD_DPAD_DOWN, 1},
        {VLINPUT_GAMEPAD_DPAD_LEFT, 2},
        {VLINPUT_GAMEPAD_DPAD_RIGHT, 3},
        {VLINPUT_GAMEPAD_A, 4},
        {VLINPUT_GAMEPAD_B, 5},
        {VLINPUT_GAMEPAD_X, 6},
        {VLINPUT_GAMEPAD_Y, 7},
        {VLINPUT_GAMEPAD_LEFT_THUMB, 8},
        {VLINPUT_GAMEPAD_RIGHT_THUMB, 9},
        {VLINPUT_GAMEPAD_LEFT_SHOULDER, 10},
        {VLINPUT_GAMEPAD_RIGHT_SHOULDER, 11},
        {VLINPUT_GAMEPAD_START, 12},
        {VLINPUT_GAMEPAD_BACK, 13},
    };
    for (int index : {-1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "index " << index << " button 0x" << std::hex << c.button);
            Pad(index, Gamepad(c.button));
            // Comparing the whole list catches an extra lit marker as well as a wrong one.
            EXPECT_EQ(Lit(index), std::vector<int>{c.marker});
            EXPECT_EQ(view.GetBacking(PanelOf(index))->getOpacity(), 255);
            for (int other : {-1, 0, 1, 2, 3})
                if (other != index) {
                    EXPECT_TRUE(Lit(other).empty()) << "panel of index " << other;
                }
        }
        Pad(index, Gamepad(VLINPUT_GAMEPAD_A | VLINPUT_GAMEPAD_START));
        EXPECT_EQ(Lit(index), (std::vector<int>{4, 12}));
        // The release also matters for the next index: a button still held on the remote's panel
        // would fail the check that other panels are dark.
        Pad(index, Gamepad(0));
        EXPECT_TRUE(Lit(index).empty());
    }
}

TEST_F(ControllerDebugView, TriggersShowAbove30AtTheirValueAsOpacity) {
    view.Setup(scene);
    pad.Connect(0);
    pad.ApplyNow();
    struct Case {
        uint8_t value;
        bool shown;
    };
    // The threshold is exclusive: 30 stays hidden, while 31 shows with opacity 31. Opacity is
    // compared only for shown markers.
    for (const Case& c : {Case{0, false}, Case{30, false}, Case{31, true}, Case{200, true}, Case{255, true}}) {
        SCOPED_TRACE(testing::Message() << "trigger " << int(c.value));
        Pad(0, Gamepad(0, 0, 0, c.value, 0));
        EXPECT_EQ(Marker(0, 14)->isVisible(), c.shown);
        EXPECT_FALSE(Marker(0, 15)->isVisible());
        if (c.shown) {
            EXPECT_EQ(Marker(0, 14)->getOpacity(), c.value);
        }
        // This call also puts the left trigger back to 0, so its marker must vanish in the same
        // update that shows the right one.
        Pad(0, Gamepad(0, 0, 0, 0, c.value));
        EXPECT_EQ(Marker(0, 15)->isVisible(), c.shown);
        EXPECT_FALSE(Marker(0, 14)->isVisible());
        if (c.shown) {
            EXPECT_EQ(Marker(0, 15)->getOpacity(), c.value);
        }
    }
}

TEST_F(ControllerDebugView, StickMarkersTravelFifteenPixelsAndFadeInWithTheDeflection) {
    view.Setup(scene);
    pad.Connect(0);
    pad.ApplyNow();
    Sprite* left = Marker(0, ControllerDebugManager::kLeftStickMarker);
    // Taken straight after Setup, before any update, so the all-zero case at the end also proves
    // that the marker returns to where Setup placed it.
    const Vec2 rest = left->getPosition();
    struct Case {
        int16_t x, y;
        float dx, dy;
        int opacity;
    };
    // Half a push, 16384 of 32768, moves the marker 15 / 2 = 7.5 pixels and gives opacity 127,
    // rounded down from 127.5. The negative end reaches one step further than the positive one,
    // yet must still give 15 pixels and an opacity of 255.
    const Case cases[] = {
        {32767, 0, 15, 0, 255}, // full push right
        {-32768, 0, -15, 0, 255}, // full push left
        {0, 32767, 0, 15, 255}, // up is up on screen
        {0, -32768, 0, -15, 255}, //
        {16384, -8192, 7.5f, -3.75f, 127}, // the larger axis sets the opacity
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << ", " << c.y);
        Pad(0, Gamepad(0, c.x, c.y));
        EXPECT_NEAR(left->getPosition().x - rest.x, c.dx, 0.01f);
        EXPECT_NEAR(left->getPosition().y - rest.y, c.dy, 0.01f);
        EXPECT_EQ(left->getOpacity(), c.opacity);
        EXPECT_EQ(Marker(0, ControllerDebugManager::kRightStickMarker)->getOpacity(), 0);
    }
}

TEST_F(ControllerDebugView, SetupOnceDestroyRemovesEverythingAndUpdatesAfterDoNothing) {
    const size_t before = scene->getChildrenCount();
    view.Setup(scene);
    // A second Setup on a view already shown must add nothing, so the count stays at one set of
    // 95.
    view.Setup(scene);
    EXPECT_EQ(scene->getChildrenCount(), before + 5 * 19);
    view.Destroy(scene);
    EXPECT_FALSE(view.IsShown());
    EXPECT_EQ(scene->getChildrenCount(), before);
    EXPECT_EQ(view.GetBacking(0), nullptr);
    // With the sprites gone, both an update and another Destroy must leave the view as it is.
    view.Update(&pad);
    view.Destroy(scene);
    // Shown again after a destroy: a fresh set.
    view.Setup(scene);
    EXPECT_EQ(scene->getChildrenCount(), before + 5 * 19);
}

TEST_F(ControllerDebugView, MissingPicturesAreLeftOutAndLogged) {
    vltest::TempDir empty("hud-nopictures");
    // The resource path is switched before Setup, which is where the pictures are loaded.
    UseResources(empty.Path());
    vltest::LogCapture log(TRACE);
    const size_t before = scene->getChildrenCount();
    // An unchanged count means that the markers are left out along with the backings, and the
    // update just before had nothing to draw on.
    view.Setup(scene);
    view.Update(&pad);
    EXPECT_EQ(scene->getChildrenCount(), before);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(view.GetBacking(p), nullptr);
    EXPECT_TRUE(log.Contains("cannot load 'debugControllerBacking.png'")) << log.Dump();
    ASSERT_TRUE(frame());
}

TEST_F(ControllerDebugView, AnSDLVirtualGamepadLightsItsPanel) {
    SDLController sdl;
    ASSERT_TRUE(sdl.IsReady());
    vltest::SDLVirtualPad virtualPad;
    ASSERT_TRUE(virtualPad.Attached()) << SDL_GetError();
    // The controller learns of the attached pad only by processing SDL's events, so this comes
    // before the first read.
    sdl.ProcessControllerEvents();
    view.Setup(scene);
    ASSERT_TRUE(virtualPad.SetButton(SDL_CONTROLLER_BUTTON_A, true));
    ASSERT_TRUE(virtualPad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    ASSERT_TRUE(virtualPad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    // The button and axes set above reach the controller's state with this call; an update before
    // it would still draw the pad at rest.
    sdl.ProcessControllerEvents();
    view.Update(&sdl);
    EXPECT_EQ(view.GetBacking(PanelOf(0))->getOpacity(), 255);
    EXPECT_EQ(view.GetBacking(PanelOf(1))->getOpacity(), 64);
    // Marker 4 is the A button and 15 the right trigger, whose full SDL travel of 32767 must
    // arrive as 255.
    EXPECT_EQ(Lit(0), (std::vector<int>{4, 15}));
    EXPECT_EQ(Marker(0, 15)->getOpacity(), 255);
    EXPECT_EQ(Marker(0, ControllerDebugManager::kLeftStickMarker)->getOpacity(), 255);
    ASSERT_TRUE(frame());
    save("controller_debug_sdl");
    virtualPad.Detach();
    // Lets the controller handle the removal while it still exists.
    sdl.ProcessControllerEvents();
}

// During a session the input target's polling thread scans the controller;
// the debug view's reads from the kite thread go through the target's gate
// and never overlap a scan.
TEST_F(ControllerDebugView, ReadsThroughTheGateNeverOverlapTheInputThreadsScans) {
    // Discards all input, since this test needs the target only for its polling thread.
    struct NullSink : CQVInputSink {
        void SubmitJoystickInput(int, int, eQVDigitalJoystick, bool) override {}
        void SubmitAnalogueButtonInput(int, eQVDigitalJoystick, bool) override {}
        void SubmitAnalogueInputs(int, eQVInputContents, eQVDigitalJoystick, eQVDigitalJoystick, int*) override {}
        void SubmitPauseSignal(int, bool) override {}
        void SubmitCoinInput(int, bool) override {}
        void SubmitStartInput(int, bool) override {}
        void SubmitKeyboardInput(int, eQVKeyCode, bool) override {}
        void SubmitPlayerDisconnected(int) override {}
        int GetMaxPlayers() const override { return 4; }
    } sink;
    pad.Connect(0);
    pad.Connect(1);
    // Declared after the sink, so it is destroyed first even when an assertion leaves the test
    // early.
    auto target = std::make_unique<VorteluneConnection::CVNInputTarget>(
        &sink, L"", GAME_STYLE_NONE, &pad, KEYBOARD_TYPE_ANSI, INPUT_PARSER_ERROR_POLICY_RECOVER);
    tQVPacketInputSetup setup;
    setup.controlsMask = 0xFFFF;
    setup.controlStyle = 8;
    target->OnInputSetup(setup);
    ASSERT_TRUE(target->startThread());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits at most five seconds for three scans, so that the reads below run against a thread
    // that is really polling.
    while (pad.Scans() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(pad.Scans(), 3) << "the polling thread never scanned";

    view.Setup(scene);
    InputTargetReadGate gate(target.get());
    std::thread changer([&] {
        for (int i = 0; i < 300; ++i) {
            // Alternates between pads 0 and 1 and cycles through the four lowest button bits: i =
            // 7 sets pad 1 to buttons 8 and stick x 700. The largest stick value, 29900, fits in
            // 16 bits.
            pad.SetGamepad(i % 2, Gamepad(static_cast<uint16_t>(1u << (i % 4)), static_cast<int16_t>(i * 100)));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const size_t readsBefore = pad.Reads();
    for (int i = 0; i < 300; ++i) {
        view.Update(&pad, &gate);
        // The gate must lift its own suspension by the end of each update, or polling would stop
        // after the first read.
        EXPECT_FALSE(target->IsGameControllerPollSuspended());
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    changer.join();
    // Each update reads all five indices, connected or not, so 300 updates make at least 1500
    // reads. This guards the overlap check against passing because nothing was read.
    EXPECT_GT(pad.Reads(), readsBefore + 300 * 5 - 1);
    EXPECT_EQ(pad.Overlaps(), 0);

    // A suspension the scene made stays in place after a read.
    target->SuspendGameControllerPoll();
    view.Update(&pad, &gate);
    EXPECT_TRUE(target->IsGameControllerPollSuspended());
    // The suspension belongs to the caller, so the caller has to lift it.
    target->ResumeGameControllerPoll();
    EXPECT_EQ(view.GetBacking(PanelOf(0))->getOpacity(), 255);
    target->Disconnect();
    target.reset();
}

// The same with SDL's back end, which keeps no lock of its own: the polling
// thread pumps SDL's events into the state the view reads, so only the gate
// keeps the two apart (ThreadSanitizer reports the race without it). The
// virtual gamepad is moved inside the gate too, while nothing pumps.
TEST_F(ControllerDebugView, SDLStateReadThroughTheGateWhileThePollingThreadPumpsSDL) {
    struct NullSink : CQVInputSink {
        void SubmitJoystickInput(int, int, eQVDigitalJoystick, bool) override {}
        void SubmitAnalogueButtonInput(int, eQVDigitalJoystick, bool) override {}
        void SubmitAnalogueInputs(int, eQVInputContents, eQVDigitalJoystick, eQVDigitalJoystick, int*) override {}
        void SubmitPauseSignal(int, bool) override {}
        void SubmitCoinInput(int, bool) override {}
        void SubmitStartInput(int, bool) override {}
        void SubmitKeyboardInput(int, eQVKeyCode, bool) override {}
        void SubmitPlayerDisconnected(int) override {}
        int GetMaxPlayers() const override { return 1; }
    } sink;
    SDLController sdl;
    ASSERT_TRUE(sdl.IsReady());
    auto virtualPad = std::make_unique<vltest::SDLVirtualPad>();
    ASSERT_TRUE(virtualPad->Attached()) << SDL_GetError();
    sdl.ProcessControllerEvents();
    auto target = std::make_unique<VorteluneConnection::CVNInputTarget>(
        &sink, L"", GAME_STYLE_NONE, &sdl, KEYBOARD_TYPE_ANSI, INPUT_PARSER_ERROR_POLICY_RECOVER);
    tQVPacketInputSetup setup;
    setup.controlsMask = 0xFFFF;
    setup.controlStyle = 8;
    target->OnInputSetup(setup);
    ASSERT_TRUE(target->startThread());
    view.Setup(scene);
    InputTargetReadGate gate(target.get());
    for (int round = 0; round < 6; ++round) {
        // Even rounds press and odd rounds release, so each round needs a visible change and
        // cannot pass on the picture left by the round before.
        const bool down = round % 2 == 0;
        gate.BeginControllerRead();
        ASSERT_TRUE(virtualPad->SetButton(SDL_CONTROLLER_BUTTON_A, down));
        // The gate has to be released before the wait, because the polling thread must run to pump
        // the change in.
        gate.EndControllerRead();
        // The polling thread pumps the change in; the view sees it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            view.Update(&sdl, &gate);
            seen = Marker(0, 4)->isVisible() == down;
            // The pause outside the gate gives the polling thread room to pump between two reads.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(seen) << "round " << round;
    }
    // The target goes first, so its thread is no longer pumping SDL when the virtual pad is
    // removed and its last events are processed here without a gate.
    target->Disconnect();
    target.reset();
    virtualPad.reset();
    sdl.ProcessControllerEvents();
}

} // namespace
