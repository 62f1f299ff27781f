// NativeVN's input API and virtual joystick without a game server: a
// test-card session (connected, control style 8) whose input target's
// virtual gamepad shows what the stick events did. Strips of the screen,
// the thumb that drags the centre, the dead zone, stale touches on an
// injected clock, digital pads, the draw details, pause, the defaults of a
// session that is not connected, and the values that must not divide by
// zero, overflow or pick a stick the map lacks.
#include "client/native/NativeVN.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace VorteluneConnection;

class NativeInput : public ::testing::Test {
protected:
    // Can be called again within a test: the new client is built first, then the assignment
    // destroys the old one. Touches and stick positions of the earlier session do not carry over.
    void Make(const std::wstring& map) {
        NativeVNSeams seams;
        seams.clock = &clock;
        native = std::make_unique<NativeVN>(L"vortelune://noServer&frameRate=0", map, GAME_STYLE_NONE, nullptr, 60.0f,
                                            KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        ASSERT_FALSE(native->HaveError()) << std::string(native->GetErrorCode().begin(), native->GetErrorCode().end());
        ASSERT_TRUE(native->IsConnected());
    }
    VLINPUT_GAMEPAD Pad() const { return native->inputTarget->GetVirtualJoystickState().Gamepad; }
    // Lets a test count what was sent: the number grows when a changed state goes out and stands
    // still when a call sent nothing new.
    uint32_t Packet() const { return native->inputTarget->GetVirtualJoystickState().dwPacketNumber; }
    // The stick the touch took, read back through a push to the right.
    int StickOf(uint32_t touch, int x, int y) {
        // 200 units are well beyond the 75 that mean full deflection, so the stick reads exactly
        // 32767. The push also drags the centre to x + 125; moving back to x therefore leaves the
        // stick pushed left, not at rest.
        native->updateVJPosition(touch, x + 200, y);
        native->SendVirtualJoystick();
        const VLINPUT_GAMEPAD g = Pad();
        native->updateVJPosition(touch, x, y);
        native->SendVirtualJoystick();
        // The left stick is looked at first, so one already held fully right would be taken for
        // the answer. Sticks probed earlier do not disturb this, since the probe leaves them
        // pointing left.
        if (g.sThumbLX == 32767)
            return 0;
        if (g.sThumbRX == 32767)
            return 1;
        return -1;
    }

    vltest::ManualTimeProvider clock{100000};
    std::unique_ptr<NativeVN> native;
};

TEST_F(NativeInput, EachStickHasItsStripOfTheScreen) {
    Make(L"vj { count = 2; }");
    ASSERT_EQ(native->GetVirtualJoystickCount(), 2);
    // The strip follows from x * count / width in whole numbers: 499 * 2 / 1000 is 0 and 500 * 2 /
    // 1000 is 1, so these two touches sit on either side of the border.
    native->addVJPosition(1, 499, 300, 1000);
    native->addVJPosition(2, 500, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);
    EXPECT_EQ(StickOf(1, 499, 300), 0) << "x 499 of 1000: the left strip";
    EXPECT_EQ(StickOf(2, 500, 300), 1) << "x 500 of 1000: the right strip";

    // A second touch on a held strip is ignored until the first goes.
    native->addVJPosition(3, 10, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);
    native->deleteVJPosition(1);
    native->addVJPosition(3, 10, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);
    EXPECT_EQ(StickOf(3, 10, 300), 0);

    // A touch holds one stick: added again, it moves to its new strip.
    native->addVJPosition(3, 900, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 1u) << "touch 2 holds the right strip: touch 3 now holds nothing";
    native->addVJPosition(3, 100, 300, 1000);
    EXPECT_EQ(StickOf(3, 100, 300), 0);
}

TEST_F(NativeInput, ScreensAndSticksThatCouldOverflowOrMissTheMap) {
    Make(L"vj { count = 2; }");
    vltest::LogCapture log;
    // The width is the divisor when the strip is worked out, so zero must be turned away before
    // the division, and a negative width along with it.
    native->addVJPosition(1, 10, 10, 0);
    native->addVJPosition(2, 10, 10, -5);
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u) << "no screen: no strip";
    EXPECT_TRUE(log.Contains("addVJPosition with a screen 0 units wide ignored")) << log.Dump();
    native->addVJPosition(3, -400, 10, 1000);
    EXPECT_EQ(StickOf(3, -400, 10), 0) << "left of the screen: the first strip";
    // Here 1000 * 2 / 1000 gives 2, one past the last stick, so the result has to be limited to 1.
    native->addVJPosition(4, 1000, 10, 1000);
    EXPECT_EQ(StickOf(4, 1000, 10), 1) << "at the right edge: the last strip, not a third";
    // The far ends of int: positions and their differences stay in range.
    native->addVJPosition(4, 2147483647, 10, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u) << "the last strip again";
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. From a
    // centre at 2147483647 the distance is -4294967295, which int arithmetic cannot hold; the
    // stick must still read full left.
    native->updateVJPosition(4, -2147483647 - 1, 10);
    native->SendVirtualJoystick();
    EXPECT_EQ(Pad().sThumbRX, -32768);

    // A map with more sticks than int arithmetic can cut: still a strip of
    // its own, and the input target refuses sticks past the two it has.
    Make(L"vj { count = 2147483647; }");
    // 999 * 2147483647 / 1000 is 2145336163, the stick named in the log line below. The product
    // needs more than 32 bits.
    native->addVJPosition(5, 999, 10, 1000);
    ASSERT_EQ(native->getNumVJDrawDetails(), 1u);
    log.Clear();
    native->SendVirtualJoystick();
    EXPECT_TRUE(log.Contains("received event for stick 2145336163 but only knows 0 and 1")) << log.Dump();
}

TEST_F(NativeInput, TheThumbDragsTheCentreAndTheDeadZoneScales) {
    Make(L"vj { count = 1; }");
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 130, 300);
    native->SendVirtualJoystick();
    int16_t expected;
    bool negative, positive;
    // 30 of 75 units is 0.4. Taking off the dead zone and stretching the rest back to the full
    // range gives 0.395 / 0.995, about 0.397. The same conversion helper is used so that rounding
    // cannot make the two values differ.
    PlatformController::ConvertFloat32ToVLInput((0.4f - 0.005f) / 0.995f, negative, positive, expected, false);
    EXPECT_EQ(Pad().sThumbLX, expected) << "30 units right, the default dead zone";
    EXPECT_EQ(Pad().sThumbLY, 0);

    native->updateVJPosition(1, 250, 300);
    native->SendVirtualJoystick();
    EXPECT_EQ(Pad().sThumbLX, 32767) << "150 units right: full";
    EXPECT_EQ(Pad().wButtons, VLINPUT_GAMEPAD_DPAD_RIGHT);
    VJDrawDetails d = native->getVJDrawDetails(0);
    EXPECT_EQ(d.centreX, 175) << "the centre follows 75 units behind";
    EXPECT_EQ(d.x, 250);
    // Measured from the first centre at 100, this position would be a full push to the right;
    // reading 0 shows that the centre really moved.
    native->updateVJPosition(1, 175, 300);
    native->SendVirtualJoystick();
    EXPECT_EQ(Pad().sThumbLX, 0) << "back on the dragged centre";

    // Up and to the left beyond the rim: both axes, y up positive.
    native->updateVJPosition(1, 75, 200);
    native->SendVirtualJoystick();
    EXPECT_LT(Pad().sThumbLX, -20000);
    EXPECT_GT(Pad().sThumbLY, 20000);
}

TEST_F(NativeInput, ADeadZoneOfOneOrMoreCentresTheStick) {
    // The scaling (v - d) / (1 - d) breaks down for these zones. With d = 1 it divides by zero,
    // and with d = 2.5 a full push gives -1.5 / -1.5 = 1, a full deflection where none may come
    // out.
    for (const wchar_t* map : {L"vj { count = 1; deadzone = 1; }", L"vj { count = 1; deadzone = 2.5; }"}) {
        Make(map);
        native->addVJPosition(1, 100, 300, 1000);
        native->updateVJPosition(1, 400, 0);
        native->SendVirtualJoystick();
        EXPECT_TRUE(Pad().IsZero()) << "lx " << Pad().sThumbLX << " ly " << Pad().sThumbLY;
    }
    Make(L"vj { count = 1; deadzone = -1; }");
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 130, 300);
    native->SendVirtualJoystick();
    // 0.4 * 32767 is 13106.8, cut to 13106. Put into the scaling unchanged, a zone of -1 would
    // give 1.4 / 2 = 0.7 instead.
    EXPECT_EQ(Pad().sThumbLX, 13106) << "a negative zone counts as none: 30 / 75 of full";
}

TEST_F(NativeInput, ATouchThatStopsMovingForMoreThanASecondGoes) {
    Make(L"vj { count = 1; }");
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 200, 300);
    native->SendVirtualJoystick();
    EXPECT_EQ(Pad().sThumbLX, 32767);
    // The limit is exclusive: a touch survives exactly 1000 ms without an update and goes at 1001.
    // Age is checked in SendVirtualJoystick, so advancing the clock alone removes nothing.
    clock.Advance(1000);
    native->SendVirtualJoystick();
    EXPECT_EQ(native->getNumVJDrawDetails(), 1u) << "1000 ms is not yet stale";
    // Taken after the send at 1000 ms, so the count that follows covers only the packet that
    // centres the stick. Without that packet the game would go on seeing a full push to the right.
    const uint32_t packet = Packet();
    clock.Advance(1);
    native->SendVirtualJoystick();
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u);
    EXPECT_TRUE(Pad().IsZero()) << "its stick is centred";
    EXPECT_EQ(Packet(), packet + 1) << "once";
    native->SendVirtualJoystick();
    EXPECT_EQ(Packet(), packet + 1);
    // Its strip is free again.
    native->addVJPosition(2, 100, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 1u);
}

TEST_F(NativeInput, DigitalPadsSendTheirDirectionEveryFrame) {
    Make(L"vj { count = 2; digital = on; }");
    ASSERT_TRUE(native->IsVirtualJoystickDigital());
    native->updateVJDigitalPosition(0, VJ_UP_LEFT);
    native->updateVJDigitalPosition(1, VJ_RIGHT);
    // The loop sets no position: a digital direction is state that holds until it is changed,
    // unlike a touch, which goes stale. Stick 1 points right, yet the button check shows that only
    // stick 0's directions reach the pad buttons.
    for (int frame = 0; frame < 3; ++frame) {
        native->SendVirtualJoystick();
        EXPECT_EQ(Pad().wButtons, VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_DPAD_LEFT) << "frame " << frame;
        EXPECT_EQ(Pad().sThumbLX, -32768);
        EXPECT_EQ(Pad().sThumbLY, 32767);
        EXPECT_EQ(Pad().sThumbRX, 32767);
    }
    // Changing stick 1 changes only stick 1.
    native->updateVJDigitalPosition(1, VJ_DOWN);
    native->SendVirtualJoystick();
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_UP_LEFT);
    EXPECT_EQ(native->getVJDigitalPosition(1), VJ_DOWN);
    EXPECT_EQ(Pad().sThumbRX, 0);
    EXPECT_EQ(Pad().sThumbRY, -32768);
    EXPECT_EQ(Pad().sThumbLX, -32768);
    // No touch was ever added here; with digital pads the count is that of the map's sticks.
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);

    vltest::LogCapture log;
    native->updateVJDigitalPosition(2, VJ_UP);
    native->updateVJDigitalPosition(-1, VJ_UP);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);
    EXPECT_TRUE(log.Contains("NativeVN::updateVJDigitalPosition() received stick 2 (>=2)")) << log.Dump();
    EXPECT_EQ(native->getVJDigitalPosition(2), VJ_CENTRE);
    EXPECT_TRUE(log.Contains("Requested Virtual Joystick digital position out of range (2 of 2)")) << log.Dump();
    // The update takes a value that is no known direction without complaint; it is
    // SendVirtualJoystick that has to recognise and log it.
    native->updateVJDigitalPosition(0, static_cast<VJPosition>(9));
    native->SendVirtualJoystick();
    EXPECT_TRUE(log.Contains("SendVirtualJoystick(0,9) unknown digital position")) << log.Dump();
}

TEST_F(NativeInput, DrawDetailsAndTheirPhase) {
    Make(L"vj { count = 1; }");
    native->addVJPosition(7, 120, 340, 1000);
    // More than the stale limit passes, but the touch stays because no SendVirtualJoystick runs
    // before the update. The phase is the part within a second: 2345 leaves 345. The move of 10
    // units stays inside the 75, so the centre does not follow.
    clock.Advance(2345);
    native->updateVJPosition(7, 130, 350);
    const VJDrawDetails d = native->getVJDrawDetails(0);
    EXPECT_EQ(d.x, 130);
    EXPECT_EQ(d.y, 350);
    EXPECT_EQ(d.centreX, 120);
    EXPECT_EQ(d.centreY, 340);
    EXPECT_EQ(d.phase, 345);
    vltest::LogCapture log;
    const VJDrawDetails none = native->getVJDrawDetails(1);
    EXPECT_EQ(none.x + none.y + none.centreX + none.centreY + none.phase, 0);
    EXPECT_TRUE(log.Contains("Requested Virtual Joystick position that doesn't exist (1 of 1)")) << log.Dump();
}

TEST_F(NativeInput, PausedGamesTakeNoGameInputAndAPauseFreesTheSticks) {
    Make(L"vj { count = 1; }");
    native->addVJPosition(1, 100, 300, 1000);
    native->inputTarget->SubmitPauseSignal(0, true);
    ASSERT_TRUE(native->IsPaused());
    native->updateVJPosition(1, 300, 300);
    native->SendVirtualJoystick();
    native->VirtualJoystickEvent(0, 1.0f, 0.0f);
    native->PointerEvent(0, 0x80, 0.5f, 0.5f, 1, 1);
    EXPECT_TRUE(Pad().IsZero()) << "nothing reaches the input target while paused";
    EXPECT_EQ(native->inputTarget->GetTouchTrackCount(), 0u);
    native->PauseGame();
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u);
    native->inputTarget->SubmitPauseSignal(0, false);
    // The map has a single stick, so this touch would be ignored if touch 1 still held it.
    native->addVJPosition(2, 100, 300, 1000);
    EXPECT_EQ(native->getNumVJDrawDetails(), 1u) << "the pause also freed the stick touch 1 held";
    // The same event as the one sent during the pause now makes a track, which shows that the
    // pause stopped it before and not its arguments.
    native->PointerEvent(0, 0x80, 0.5f, 0.5f, 1, 1);
    EXPECT_EQ(native->inputTarget->GetTouchTrackCount(), 1u);
}

TEST_F(NativeInput, CrossingAnAxisIsLoggedWithRumbleOn) {
    Make(L"vj { count = 1; }");
    native->touchVibrationEnabled = true;
    vltest::LogCapture log;
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJPosition(1, 200, 300);
    native->SendVirtualJoystick();
    // The first push dragged the centre to 125, so this one goes from full right to full left and
    // crosses the axis once. Leaving the rest position on the first push must not count, hence
    // exactly one log line.
    native->updateVJPosition(1, 0, 300);
    native->SendVirtualJoystick();
    EXPECT_EQ(log.Count("vibration cross"), 1u) << log.Dump();
}

TEST_F(NativeInput, QueriesAnswerFromTheMap) {
    Make(L"vj { count = 2; deadzone = 0.25; digital = on; digitaldiagonals = off; } vkeymap { shifttoggles = off; "
         L"k.A -> k.B; } map { initialstart = off; }");
    EXPECT_EQ(native->GetVirtualJoystickCount(), 2);
    EXPECT_FLOAT_EQ(native->GetVirtualJoystickDeadzone(), 0.25f);
    EXPECT_TRUE(native->IsVirtualJoystickDigital());
    EXPECT_FALSE(native->ShouldVirtualJoystickDigitalHaveDiagonals());
    EXPECT_FALSE(native->IsVirtualKeyboardShiftSticky());
    // The mapping k.A -> k.B enables the key on its left side; a key that the map does not name,
    // such as C, stays disabled.
    EXPECT_TRUE(native->GetEnabledVirtualKeyboardKey('A'));
    EXPECT_FALSE(native->GetEnabledVirtualKeyboardKey('C'));
    EXPECT_TRUE(native->GetEnabledVirtualKeyboardKeys().test('A'));
    EXPECT_FALSE(native->ShouldSendInitialStart());
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_GAME);
    native->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
    EXPECT_STREQ(native->GetInputMapperModeAsString(), "Typing");
    // An empty string means success; a refusal comes back as text, as the test without a session
    // shows. The new map takes effect at once on the running session.
    EXPECT_EQ(native->ResetInputMapper(L"vj { count = 3; }"), L"");
    EXPECT_EQ(native->GetVirtualJoystickCount(), 3);
    native->StartKeyboardEvent(true);
    EXPECT_TRUE(native->IsVKeyboardPressed());
    native->StartKeyboardEvent(false);
    EXPECT_FALSE(native->IsVKeyboardPressed());
}

TEST_F(NativeInput, WithoutASessionEverythingAnswersItsDefault) {
    // The map's values are chosen to differ from the defaults checked below: 2 sticks against 0, a
    // zone of 0.25 against 0.005, digital on against off, diagonals off against on. An answer
    // still taken from the old map would therefore show.
    Make(L"vj { count = 2; deadzone = 0.25; digital = on; digitaldiagonals = off; }");
    native->Shutdown();
    EXPECT_EQ(native->ResetInputMapper(L"vj { count = 1; }"), L"ERROR: Not connected to server");
    EXPECT_EQ(native->GetVirtualJoystickCount(), 0);
    EXPECT_FLOAT_EQ(native->GetVirtualJoystickDeadzone(), 0.005f);
    EXPECT_FALSE(native->IsVirtualJoystickDigital());
    EXPECT_TRUE(native->ShouldVirtualJoystickDigitalHaveDiagonals());
    EXPECT_EQ(native->GetVirtualKeyboardInputDirection(), 0u);
    EXPECT_TRUE(native->IsVirtualKeyboardShiftSticky());
    EXPECT_TRUE(native->GetEnabledVirtualKeyboardKeys().none());
    EXPECT_FALSE(native->GetEnabledVirtualKeyboardKey('A'));
    EXPECT_TRUE(native->ShouldSendInitialStart());
    EXPECT_TRUE(native->GetPlayerGamepads(0).empty());
    EXPECT_EQ(native->GetCurrentMaxPlayers(), 0);
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_GAME);
    EXPECT_STREQ(native->GetInputMapperModeAsString(), "No input mapper");
    native->StartKeyboardEvent(true);
    EXPECT_FALSE(native->IsVKeyboardPressed());
    // Events and the joystick do nothing.
    native->KeyEvent('A', 0, true);
    native->PointerEvent(0, 0x80, 0.5f, 0.5f, 1, 1);
    native->MouseButtonEvent(0, 1, true);
    native->MouseWheelEvent(0, 128);
    native->FocusEvent(true);
    native->addVJPosition(1, 100, 300, 1000);
    native->updateVJDigitalPosition(0, VJ_UP);
    native->SendVirtualJoystick();
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u);
}

} // namespace
