// Pointer, mouse and virtual-joystick input of the input target, on the
// recording sink and polled on the test thread: the pointer as an absolute
// stick, as swipes (one direction per press), as the emulated mouse (tap
// and hold, relative movement without jumps, the wheel sent with the next
// movement, buttons), the tracks' life, the virtual gamepad, the swipe
// helpers, and the values that must never overflow or divide by zero.
#include "InputTargetSupport.h"

#include "support/common/LogCapture.h"

#include <cmath>
#include <limits>

using namespace inputtest;

namespace {

// Both kPrimaryTouch and kMouse carry bit 0x80, which kOtherTouch lacks. The tests on steering, on
// the end of tracks and on the host mode all turn on that difference.
constexpr int kPrimaryTouch = 0x80;
constexpr int kOtherTouch = 0x00;
constexpr int kMouse = 0x81;
constexpr int kBegan = 1, kMoved = 0, kEnded = -1;

// Touch() hands an event to the target without polling. Stick and swipe results reach the sink
// during that call, so those tests read sink.Take() directly. Emulated-mouse data leaves with a
// poll, so those tests use PollTake().
class Pointer : public TargetFixture {
protected:
    // A target whose setup has this style and mouse factors (x, y, wheel),
    // with a 1024 x 512 picture shown at 2:1 (square pixels), polled once
    // (analogue styles send their first axes then).
    void MakeWith(const std::wstring& map, uint16_t style, int16_t fx = 1, int16_t fy = 1, int16_t fw = 1) {
        Make(map, style, GAME_STYLE_NONE, false);
        tQVPacketInputSetup setup = SetupWithStyle(style);
        setup.analogueRelativeSpeed[0] = fx;
        setup.analogueRelativeSpeed[1] = fy;
        setup.analogueRelativeSpeed[2] = fw;
        // The setup is given again with the mouse factors filled in, before the poll below, so
        // that poll already works with them.
        target->OnInputSetup(setup);
        target->UpdateFrameGeometry(1024, 512, 2.0f);
        Poll();
        // Empties the sink, so a test's first comparison does not see the axes sent while setting
        // up.
        sink.Take();
    }
    void Touch(int flags, float x, float y, int phase, uint32_t buttons = 1, int32_t id = 0) {
        target->ReceivePointerEvent(id, flags, x, y, buttons, phase);
    }
    // Exact positions on the 1024 x 512 picture.
    static float Px(int px) { return static_cast<float>(px) / 1024.0f; }
    // Dividing a small whole number by a power of two is exact in a float, so the pixel survives
    // the round trip: Py(261) is 0.509765625, and times 512 that is 261 again. A picture size such
    // as 1000 would bring rounding into the expected movements.
    static float Py(int py) { return static_cast<float>(py) / 512.0f; }
    // Polls once and returns what reached the sink.
    Texts PollTake() {
        // Take() comes after the poll, so anything an event sent straight to the sink since the
        // last take is returned too, ahead of what the poll sends.
        Poll();
        return sink.Take();
    }
};

TEST_F(Pointer, InStyle5ThePrimaryPointerIsAnAbsoluteStick) {
    MakeWith(L"", 5);
    Touch(kPrimaryTouch, 0.25f, 0.75f, kBegan);
    // The numbers fit a 0..1 position stretched to -1..1, with the negative half scaled by 32768,
    // the positive half by 32767, and the rest cut off. 0.25 gives -0.5 * 32768 = -16384, and 0.75
    // gives 0.5 * 32767 = 16383.5, so 16383.
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=-16384", "p0 a1=16383", "p0 j0 +0x10"}));
    Touch(kPrimaryTouch, 1.0f, 0.0f, kMoved);
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=32767", "p0 a1=-32768"}));
    // Off the picture the stick stays at its end, whatever the distance.
    Touch(kPrimaryTouch, 1e30f, -1e30f, kMoved);
    // The same pair as before is expected again: in this style a move is sent even when its
    // clamped values have not changed.
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=32767", "p0 a1=-32768"}));
    // An ended touch lets its button go (the scene reports a touch's end
    // with its button still given).
    Touch(kPrimaryTouch, 0.5f, 0.5f, kEnded);
    // The end was reported at 0.5, 0.5, yet no axis follows: the release does not move the stick
    // to the place where the finger left.
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 -0x10"});

    // Another finger does not steer.
    Touch(kOtherTouch, 0.1f, 0.1f, kBegan, 1, 5);
    EXPECT_EQ(sink.Take(), Texts{});
    // The mouse steers without a button.
    Touch(kMouse, 0.5f, 0.5f, kMoved, 0);
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=0", "p0 a1=0"}));

    // A position that is not a number is refused.
    vltest::LogCapture log;
    Touch(kMouse, std::nanf(""), 0.5f, kMoved, 0);
    Touch(kMouse, 0.5f, std::numeric_limits<float>::infinity(), kMoved, 0);
    EXPECT_EQ(sink.Take(), Texts{});
    // One bad x and one bad y, each refused with its own log line. One coordinate that is not
    // finite is enough to drop the whole event, so the good 0.5 beside it is not sent either.
    EXPECT_EQ(log.Count("at a position that is not a number"), 2u) << log.Dump();
}

// The direction bits are 0x1 up, 0x2 down, 0x4 left and 0x8 right. The direction is measured from
// where the press began and is fixed by the first move that leaves the tap distance.
TEST_F(Pointer, ASwipeSetsOneDirectionPerPressHeldUntilRelease) {
    MakeWith(L"", 8);
    Touch(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Touch(kPrimaryTouch, 0.51f, 0.5f, kMoved);
    EXPECT_EQ(sink.Take(), Texts{}) << "within 0.02 of the start: a tap so far";
    Touch(kPrimaryTouch, 0.6f, 0.5f, kMoved);
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x8"}) << "right";
    Touch(kPrimaryTouch, 0.6f, 0.9f, kMoved);
    // Measured from the start at 0.5 this place lies to the left, so a swipe that was worked out
    // anew on each move would change direction here.
    Touch(kPrimaryTouch, 0.1f, 0.9f, kMoved);
    EXPECT_EQ(sink.Take(), Texts{}) << "the press has its direction";
    Touch(kPrimaryTouch, 0.1f, 0.9f, kEnded);
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 -0x8"});

    // A new press, down and to the left.
    Touch(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Touch(kPrimaryTouch, 0.45f, 0.6f, kMoved);
    // Left by 0.05 and down by 0.1 is diagonal enough for two bits. Each bit is sent as its own
    // event, the lower one first, and the release below follows the same order.
    EXPECT_EQ(sink.Take(), (Texts{"p0 j0 +0x2", "p0 j0 +0x4"}));
    Touch(kPrimaryTouch, 0.45f, 0.6f, kEnded);
    EXPECT_EQ(sink.Take(), (Texts{"p0 j0 -0x2", "p0 j0 -0x4"}));

    // Another finger's swipe does nothing; its end leaves the first alone.
    Touch(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Touch(kPrimaryTouch, 0.5f, 0.4f, kMoved);
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x1"});
    // The two presses before this one have ended and left no track behind, so the one that is
    // still down is all that is counted.
    EXPECT_EQ(target->GetTouchTrackCount(), 1u);
}

TEST_F(Pointer, WithoutDiagonalsASwipeGoesOneOfFourWays) {
    MakeWith(L"map { diagonals = off; }", 9);
    Touch(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    // 33 degrees below the horizontal on screen: right, not down-right.
    Touch(kPrimaryTouch, 0.6f, 0.565f, kMoved);
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x8"});
}

// Nothing is polled here, so the lists hold just what the events send directly: the axes, the
// button 0x10 for the press and the swipe's direction. The mouse's share of style 6 needs a poll
// and is tested with the wheel.
TEST_F(Pointer, InStyle6TheStickTheSwipeAndTheMouseTogether) {
    MakeWith(L"", 6);
    Touch(kPrimaryTouch, 0.5f, 0.5f, kBegan);
    Texts began = sink.Take();
    EXPECT_EQ(began, (Texts{"p0 a0=0", "p0 a1=0", "p0 j0 +0x10"}));
    Touch(kPrimaryTouch, 0.7f, 0.5f, kMoved);
    // 0.7 is 0.4 right of the centre on the -1..1 scale, and 0.4 * 32767 = 13106.8 is cut to
    // 13106. The move is also 0.2 from the start, well beyond a tap, so the swipe sets its bit in
    // the same event.
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=13106", "p0 a1=0", "p0 j0 +0x8"}))
        << "the button stays held while the swipe adds its direction";
    Touch(kPrimaryTouch, 0.8f, 0.5f, kMoved);
    // The axes go on following the finger, while the direction was settled by the move before and
    // is not sent again.
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=19660", "p0 a1=0"}));
    Touch(kPrimaryTouch, 0.8f, 0.5f, kEnded);
    EXPECT_EQ(sink.Take(), (Texts{"p0 j0 -0x10", "p0 j0 -0x8"}));
}

TEST_F(Pointer, TapAndHoldPicksTheMouseButtonByDistance) {
    MakeWith(L"swipe { tapandhold = on; }", 3);
    Touch(kPrimaryTouch, 0.25f, 0.25f, kBegan);
    EXPECT_EQ(PollTake(), (Texts{"p0 ab +0x10", "p0 a0=-16384", "p0 a1=-16384"})) << "held still: button 1";
    Touch(kPrimaryTouch, Px(266), 0.25f, kMoved);
    // Pixel 266 is 0.2598 of the width, 0.0098 from the start. As an axis it is (2 * 266 / 1024 -
    // 1) * 32768 = -15744. The vertical axis has not changed, so the poll leaves it out.
    EXPECT_EQ(PollTake(), Texts{"p0 a0=-15744"}) << "still within 0.02";
    Touch(kPrimaryTouch, Px(308), 0.25f, kMoved);
    // Pixel 308 is 0.0508 from the start, past the tap distance. Button 1 is let go before button
    // 2 goes down, so the receiver does not see both held at once.
    EXPECT_EQ(PollTake(), (Texts{"p0 ab -0x10", "p0 ab +0x20", "p0 a0=-13056"})) << "dragged: button 2";
    Touch(kPrimaryTouch, Px(308), 0.25f, kEnded);
    EXPECT_EQ(PollTake(), Texts{"p0 ab -0x20"});
}

TEST_F(Pointer, TapAndSwipeWinsWithItsWiderTap) {
    MakeWith(L"swipe { tapandhold = on; tapandswipe = on; }", 3);
    Touch(kPrimaryTouch, 0.25f, 0.25f, kBegan);
    Touch(kPrimaryTouch, 0.30f, 0.25f, kMoved);
    Texts t = PollTake();
    ASSERT_FALSE(t.empty());
    // With tapandhold alone, 0.05 would already be a drag and give button 2. Only the button
    // events are compared here, as 0.30 is not a whole pixel and its axis value would rest on
    // rounding.
    EXPECT_EQ(t.front(), "p0 ab +0x10") << "0.05 is within tapandswipe's 0.1";
    Touch(kPrimaryTouch, 0.40f, 0.25f, kMoved);
    t = PollTake();
    // Guards the two indexed reads below: with fewer events the test stops here instead of reading
    // past the end.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], "p0 ab -0x10");
    EXPECT_EQ(t[1], "p0 ab +0x20");
}

TEST_F(Pointer, RelativeMouseDropsJumpsAndScalesMovement) {
    MakeWith(L"swipe { mouseboost = 2; }", 4, 3, -1);
    Touch(kMouse, 0.5f, 0.5f, kMoved, 0);
    EXPECT_EQ(PollTake(), Texts{}) << "the first position is a jump from nowhere";
    Touch(kMouse, Px(522), Py(261), kMoved, 0);
    // From pixel 512, 256 to 522, 261: 10 * 3 * 2 = 60 across and 5 * -1 * 2 = -10 down. The start
    // at 0.5 sent nothing but still became the place to measure from.
    EXPECT_EQ(PollTake(), (Texts{"p0 a0=60", "p0 a1=-10"})) << "10 and 5 pixels, x3 and x-1, boosted x2";
    Touch(kMouse, Px(921), Py(261), kMoved, 0);
    // A tenth of the width is 102.4 pixels. The limit keeps a pointer that reappears elsewhere
    // from throwing the game's view around.
    EXPECT_EQ(PollTake(), Texts{}) << "399 pixels is more than a tenth of the width: dropped";
    Touch(kMouse, Px(921), Py(460), kMoved, 0);
    EXPECT_EQ(PollTake(), Texts{}) << "199 pixels is more than a tenth of the height";
    Touch(kMouse, Px(926), Py(460), kMoved, 0);
    // 926 - 921 = 5 pixels, times 6, is 30. This holds because a dropped jump still moves the
    // reference place; measured from 522 it would be 404 pixels and be dropped again.
    EXPECT_EQ(PollTake(), Texts{"p0 a0=30"});
    // Several events between polls add up to one movement.
    Touch(kMouse, Px(931), Py(460), kMoved, 0);
    Touch(kMouse, Px(941), Py(460), kMoved, 0);
    // The two moves of 5 and 10 pixels make 15, and 15 * 3 * 2 = 90, sent as one axis event.
    EXPECT_EQ(PollTake(), Texts{"p0 a0=90"});
}

TEST_F(Pointer, TheWheelWaitsForTheNextMovementOrButton) {
    // Style 6 takes the wheel; a touch without buttons moves only the mouse.
    MakeWith(L"", 6, 1, 1, 3);
    // Gives the mouse its first place, which counts as a jump. Without it the next move would be
    // dropped and the wheel test would have no movement to wait for.
    Touch(kPrimaryTouch, 0.5f, 0.5f, kMoved, 0);
    PollTake();
    target->ReceiveMouseWheelEvent(0, 256);
    target->ReceiveMouseWheelEvent(0, -128);
    target->ReceiveMouseWheelEvent(0, 127); // less than a notch
    EXPECT_EQ(PollTake(), Texts{}) << "a wheel turn alone sends nothing";
    Touch(kPrimaryTouch, Px(517), 0.5f, kMoved, 0);
    EXPECT_EQ(PollTake(), (Texts{"p0 a0=5", "p0 a2=3"})) << "(2 - 1 + 0) notches x 3, with the movement";
    Touch(kPrimaryTouch, Px(522), 0.5f, kMoved, 0);
    EXPECT_EQ(PollTake(), Texts{"p0 a0=5"}) << "the turn was sent once";
    target->ReceiveMouseWheelEvent(0, -640);
    target->ReceiveMouseButtonEvent(0, 1, true);
    // -640 is five notches of 128 the other way, and -5 * 3 = -15. The pointer has not moved, so
    // there is no a0, and the button goes ahead of the wheel.
    EXPECT_EQ(PollTake(), (Texts{"p0 ab +0x10", "p0 a2=-15"})) << "and with a button";

    // A sum beyond 32 bits stops at the end instead of wrapping.
    MakeWith(L"", 6, 1, 1, 32767);
    for (int i = 0; i < 10; ++i)
        target->ReceiveMouseWheelEvent(0, std::numeric_limits<int>::max());
    target->ReceiveMouseButtonEvent(0, 2, true);
    // Each turn is over 16 million notches, so ten of them times 32767 pass the 32-bit range by
    // far. The axis must end at its positive limit; a wrapped sum could come out small or
    // negative.
    EXPECT_EQ(PollTake(), (Texts{"p0 ab +0x20", "p0 a2=32767"}));
}

TEST_F(Pointer, MouseButtonsOfOnePollAllCountAndBadOnesAreRefused) {
    MakeWith(L"", 4);
    target->ReceiveMouseButtonEvent(0, 1, true);
    target->ReceiveMouseButtonEvent(0, 3, true);
    // Button n has the bit 0x10 shifted left by n - 1: button 1 is 0x10 and button 3 is 0x40. Both
    // were pressed between the same two polls and neither replaces the other.
    EXPECT_EQ(PollTake(), (Texts{"p0 ab +0x10", "p0 ab +0x40"}));
    EXPECT_EQ(PollTake(), Texts{}) << "held until released, whatever the gamepad pipeline sees";
    target->ReceiveMouseButtonEvent(0, 1, false);
    EXPECT_EQ(PollTake(), Texts{"p0 ab -0x10"});

    vltest::LogCapture log;
    target->ReceiveMouseButtonEvent(0, 0, true);
    target->ReceiveMouseButtonEvent(0, 17, true);
    target->ReceiveMouseButtonEvent(0, 0xFFFFFFFF, true);
    target->ReceiveMouseButtonEvent(4, 1, true);
    target->ReceiveMouseButtonEvent(-1, 1, true);
    target->ReceiveMouseWheelEvent(7, 128);
    EXPECT_EQ(PollTake(), Texts{});
    EXPECT_EQ(log.Count("mouse button"), 3u) << log.Dump();
    // Six refused calls, each logged once: the buttons 0, 17 and 0xFFFFFFFF, then the player
    // indices 4, -1 and 7. The wheel goes through the same index check as the buttons.
    EXPECT_EQ(log.Count("out of range"), 6u) << log.Dump();
}

// The window's events come in bursts, one pump a frame: a click, or the
// last drag and its release, can fall between two polls.
TEST_F(Pointer, AButtonLetGoBeforeThePollIsReleased) {
    // A step has no position, since the loops below give each one 0.5, 0.5. The mouse then does
    // not move and the lists hold button events alone.
    struct Step {
        int flags;
        int phase;
        uint32_t buttons;
    };
    struct Case {
        const char* what;
        std::vector<Step> before; // polled once after
        std::vector<Step> burst; // then these, within one poll
        Texts sent; // by the two polls after the burst, in order
    };
    const Step down{kMouse, kBegan, 1}, drag{kMouse, kMoved, 1}, up{kMouse, kEnded, 1};
    const Step touchDown{kPrimaryTouch, kBegan, 1}, touchUp{kPrimaryTouch, kEnded, 1};
    // A press and release within one poll must still give both events, or the game would miss the
    // click. If the press was sent by an earlier poll, the release alone remains. A button that is
    // down again at the end of the burst needs its press just once. A left click arriving as both
    // touch 0 and mouse counts as one.
    const Case cases[] = {
        {"a click", {}, {down, up}, {"p0 ab +0x10", "p0 ab -0x10"}},
        {"a left click as touch 0 and the mouse", {}, {touchDown, down, touchUp, up}, {"p0 ab +0x10", "p0 ab -0x10"}},
        {"a drag's last move and its release", {down}, {drag, up}, {"p0 ab -0x10"}},
        {"a click, then pressed again", {}, {down, up, down}, {"p0 ab +0x10"}},
    };
    for (const Case& c : cases) {
        MakeWith(L"", 3);
        Touch(kMouse, 0.5f, 0.5f, kMoved, 0); // the axes are sent here
        for (const Step& s : c.before)
            Touch(s.flags, 0.5f, 0.5f, s.phase, s.buttons);
        PollTake();
        for (const Step& s : c.burst)
            Touch(s.flags, 0.5f, 0.5f, s.phase, s.buttons);
        // The events of two polls are joined, because a click squeezed into one burst may need the
        // second poll for its release.
        Texts sent = PollTake();
        for (const std::string& t : PollTake())
            sent.push_back(t);
        EXPECT_EQ(sent, c.sent) << c.what;
        // A third poll must add nothing: whatever had to be delayed has gone out within two.
        EXPECT_EQ(PollTake(), Texts{}) << c.what << ": nothing held";
    }
}

TEST_F(Pointer, AbsoluteMouseWithoutAFrameUsesTheNormalisedPosition) {
    MakeWith(L"", 3);
    target->UpdateFrameGeometry(0, 0, 0.0f);
    Touch(kMouse, 0.75f, 0.25f, kMoved, 1);
    // With width, height and aspect at zero there is no pixel grid to divide by. The position is
    // scaled directly instead: 0.75 gives 0.5 * 32767 = 16383.5, cut to 16383, and 0.25 gives
    // -16384.
    EXPECT_EQ(PollTake(), (Texts{"p0 ab +0x10", "p0 a0=16383", "p0 a1=-16384"}));
}

TEST_F(Pointer, HugeBoostsAndFramesStayInRange) {
    MakeWith(L"swipe { mouseboost = 1e30; }", 4, 32767, -32768);
    Touch(kMouse, 0.5f, 0.5f, kMoved, 0);
    PollTake();
    Touch(kMouse, Px(513), Py(257), kMoved, 0);
    // One pixel times 32767 times 1e30 is far outside an int16_t, and converting such a float
    // without a limit is undefined. The result must stop at the end of the range with the right
    // sign, here negative for y.
    EXPECT_EQ(PollTake(), (Texts{"p0 a0=32767", "p0 a1=-32768"})) << "one pixel, boosted beyond 16 bits";
    // A frame beyond any screen keeps pixel positions bounded (UBSan
    // watches the conversions).
    target->UpdateFrameGeometry(0xFFFFFFFF, 0xFFFFFFFF, 1e-30f);
    Touch(kMouse, 0.75f, 0.75f, kMoved, 0);
    PollTake();
    Touch(kMouse, 1e30f, -1e30f, kMoved, 0);
    // The result is thrown away on purpose: this part passes when the conversions stay within
    // range, whatever they send.
    PollTake();
}

TEST_F(Pointer, TracksLiveUntilTheirEndAndThePrimarysEndTakesThemAll) {
    MakeWith(L"", 8);
    Touch(kOtherTouch, 0.1f, 0.1f, kBegan, 1, 3);
    Touch(kOtherTouch, 0.2f, 0.1f, kBegan, 1, 4);
    Touch(kPrimaryTouch, 0.3f, 0.1f, kBegan, 1, 0);
    EXPECT_EQ(target->GetTouchTrackCount(), 3u);
    Touch(kOtherTouch, 0.1f, 0.1f, kEnded, 1, 3);
    EXPECT_EQ(target->GetTouchTrackCount(), 2u);
    // The track with id 4 has had no end of its own and goes here together with the primary's.
    Touch(kPrimaryTouch, 0.3f, 0.1f, kEnded, 1, 0);
    EXPECT_EQ(target->GetTouchTrackCount(), 0u) << "the primary pointer's end ends them all";

    Touch(kOtherTouch, 0.1f, 0.1f, kBegan, 1, 9);
    target->OnInputSetup(SetupWithStyle(8));
    EXPECT_EQ(target->GetTouchTrackCount(), 0u) << "a new input setup starts afresh";
    Touch(kOtherTouch, 0.1f, 0.1f, kBegan, 1, 9);
    target->ClearInputs(InputFormSet::FromBits(1u << INPUT_FORM_TOUCH));
    // The count is read after a poll, so this asks that a requested clear has taken effect by
    // then, not that it does so within the call.
    Poll();
    EXPECT_EQ(target->GetTouchTrackCount(), 0u);
}

TEST_F(Pointer, AnyPointerOfTheRightKindMakesTheKeyboardTheHost) {
    struct Case {
        int flags;
        PlayerHostMode expected;
    };
    for (const Case& c : {Case{kOtherTouch, PLAYER_HOST_MODE_KEYBOARD}, Case{2, PLAYER_HOST_MODE_KEYBOARD},
                          Case{kPrimaryTouch, PLAYER_HOST_MODE_UNKNOWN}, Case{kMouse, PLAYER_HOST_MODE_UNKNOWN}}) {
        // Set up anew for each case, as the host mode set by an earlier pointer would hide one
        // that leaves it alone.
        MakeWith(L"", 0);
        Touch(c.flags, 0.5f, 0.5f, kBegan);
        EXPECT_EQ(target->GetPlayerHostMode(), c.expected) << "flags " << c.flags;
    }
    MakeWith(L"", 0);
    target->ReceiveMouseWheelEvent(2, 128);
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_KEYBOARD);
    // The first argument of the wheel event is the player index, and that player becomes the host.
    EXPECT_EQ(target->GetHostPlayerIndex(), 2);
}

TEST_F(Pointer, TheVirtualJoystickFillsTheVirtualGamepad) {
    MakeWith(L"vj { count = 2; }", 8);
    target->ReceiveVirtualJoystickEvent(0, -1.0f, -1.0f);
    VLINPUT_STATE s = target->GetVirtualJoystickState();
    EXPECT_EQ(s.Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_DPAD_LEFT);
    EXPECT_EQ(s.Gamepad.sThumbLX, -32768);
    EXPECT_EQ(s.Gamepad.sThumbLY, 32767) << "y negative upwards becomes up positive";
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_KEYBOARD);
    Texts t = PollTake();
    // Only the d-pad bits come out: in style 8 the thumb values of the virtual gamepad send no
    // axes here.
    EXPECT_EQ(t, (Texts{"p0 j0 +0x1", "p0 j0 +0x4"})) << "the poll merges it into player 0";

    target->ReceiveVirtualJoystickEvent(1, 0.25f, 0.5f);
    s = target->GetVirtualJoystickState();
    EXPECT_EQ(s.Gamepad.sThumbRX, 8191);
    // -16383 and not the -16384 that scaling -0.5 by 32768 would give. On the left stick, -1 turns
    // into 32767 because 32768 does not fit an int16_t.
    EXPECT_EQ(s.Gamepad.sThumbRY, -16383);
    EXPECT_EQ(s.Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_DPAD_LEFT) << "stick 1 leaves the d-pad";
    target->ReceiveVirtualJoystickEvent(1, 0.0f, 0.0f);

    target->ReceiveVirtualJoystickEvent(0, 0.0f, 0.0f);
    EXPECT_EQ(PollTake(), (Texts{"p0 j0 -0x1", "p0 j0 -0x4"}));

    vltest::LogCapture log;
    const uint32_t packet = target->GetVirtualJoystickState().dwPacketNumber;
    target->ReceiveVirtualJoystickEvent(2, 1.0f, 1.0f);
    target->ReceiveVirtualJoystickEvent(-1, 1.0f, 1.0f);
    // An unchanged packet number shows that the refused stick numbers did not touch the state at
    // all, which comparing the buttons alone could miss.
    EXPECT_EQ(target->GetVirtualJoystickState().dwPacketNumber, packet);
    EXPECT_TRUE(log.Contains("ReceiveVirtualJoystickEvent() received event for stick 2 but only knows 0 and 1"))
        << log.Dump();

    // NaN centres.
    target->ReceiveVirtualJoystickEvent(0, std::nanf(""), std::nanf(""));
    EXPECT_EQ(target->GetVirtualJoystickState().Gamepad.wButtons, 0);
}

TEST_F(Pointer, WithoutDiagonalsTheVirtualPadsHorizontalWins) {
    MakeWith(L"map { diagonals = off; } vj { count = 1; }", 8);
    target->ReceiveVirtualJoystickEvent(0, 0.9f, 0.9f);
    EXPECT_EQ(target->GetVirtualJoystickState().Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_RIGHT);
    target->ReceiveVirtualJoystickEvent(0, 0.1f, 0.9f);
    // 0.1 to the right is too little to count as a direction, so the horizontal has nothing to win
    // with and down stands.
    EXPECT_EQ(target->GetVirtualJoystickState().Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_DOWN);
}

TEST_F(Pointer, SwipeDirectionsAndTheDirectionMatrix) {
    MakeWith(L"", 8);
    target->UpdateFrameGeometry(100, 100, 1.0f);
    // The expected bits for one movement, with diagonals allowed and without. y grows downwards,
    // so 0, 1 is down (2) and 1, 1.2 is down-right (2 + 8 = 10).
    struct Case {
        float dx, dy;
        uint32_t with, without;
    };
    // Clear of the sector edges, which float rounding may put either side.
    const Case cases[] = {
        {1, 0, 8, 8},  {1, 1.2f, 10, 2}, {0, 1, 2, 2},    {-1.2f, 1, 6, 4},  {-1, 0, 4, 4},   {-1.2f, -1, 5, 4},
        {0, -1, 1, 1}, {1, -1.2f, 9, 1}, {1, 0.4f, 8, 8}, {1, 0.45f, 10, 8}, {0.2f, 1, 2, 2}, {0, 0, 8, 8},
    };
    // With diagonals the eight directions share the circle, with edges at 22.5 degrees to either
    // side of an axis: 1, 0.4 is at 21.8 degrees and stays right, 1, 0.45 is at 24.2 and becomes
    // down-right. No movement at all gives right, so callers must rule out a tap first.
    for (const Case& c : cases)
        EXPECT_EQ(target->DeltaToJoybits(0, c.dx, c.dy), c.with) << c.dx << "," << c.dy;
    EXPECT_EQ(target->DeltaToJoybits(0, 0.3f, 1), 2u);
    // Pixels twice as wide as high: the same movement is flatter on screen.
    target->UpdateFrameGeometry(100, 100, 0.5f);
    // At factor 1 the movement 0.3, 1 is 73 degrees steep, past the 67.5 edge, so plain down.
    // Doubled to 0.6, 1 it is 59 degrees and falls in the diagonal.
    EXPECT_EQ(target->DeltaToJoybits(0, 0.3f, 1), 10u) << "horizontal factor 2";
    target->UpdateFrameGeometry(100, 100, 1.0f);

    MakeWith(L"map { diagonals = off; }", 8);
    target->UpdateFrameGeometry(100, 100, 1.0f);
    for (const Case& c : cases)
        EXPECT_EQ(target->DeltaToJoybits(0, c.dx, c.dy), c.without) << c.dx << "," << c.dy;
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 1, 8), 8) << "without diagonals the new direction stands";

    MakeWith(L"", 8);
    EXPECT_EQ(CVNInputTarget::directionMatrix.size(), 64u);
    // The second argument is the direction held before, the third the new one. Two neighbouring
    // directions join into their diagonal, opposite ones do not, and a diagonal is not built upon.
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 1, 8), 9) << "up then right: up-right";
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 4, 2), 6) << "left then down: down-left";
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 1, 2), 2) << "up then down: down";
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 5, 8), 8) << "from a diagonal: the new one";
    EXPECT_EQ(target->ApplyDirectionMatrix(0, 0, 4), 4) << "no previous direction";

    CVNInputTarget::TouchTrack track;
    track.startX = 0.5f;
    track.startY = 0.5f;
    EXPECT_TRUE(CVNInputTarget::IsTap(track, 0.51f, 0.51f));
    EXPECT_TRUE(CVNInputTarget::IsTap(track, 0.5f, 0.519f));
    // 0.519 and 0.521 lie to either side of the 0.02 tap distance, leaving room for float
    // rounding.
    EXPECT_FALSE(CVNInputTarget::IsTap(track, 0.5f, 0.521f));
}

} // namespace
