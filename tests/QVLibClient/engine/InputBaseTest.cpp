// Input target base: filtering of repeated submissions, analogue conversion,
// mouse mapping by control style, against a sink that records its calls.
#include "engine/QVInputBase.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enginetest::CaptureLog;

namespace {

// One call as the sink received it. The state sits in a different field per op: in a for coin,
// start and pause, in b for key, and in c for joy and abutton.
struct Call {
    std::string op;
    int player;
    int a; // joystick, contents or key
    int b; // bits, set
    int c; // pressed, clear
    std::vector<int> values;
};

// Stores calls in arrival order without filtering, so a submission that leaves no entry here was
// held back by the target.
class RecordingSink : public CQVInputSink {
public:
    void SubmitJoystickInput(int p, int j, eQVDigitalJoystick bits, bool pressed) override {
        calls.push_back({"joy", p, j, bits, pressed, {}});
    }
    void SubmitAnalogueButtonInput(int p, eQVDigitalJoystick bits, bool pressed) override {
        calls.push_back({"abutton", p, 0, bits, pressed, {}});
    }
    void SubmitAnalogueInputs(int p, eQVInputContents c, eQVDigitalJoystick set, eQVDigitalJoystick clear,
                              int* values) override {
        // The values come packed and without a length: one int for each axis bit set in the
        // contents, lowest axis first. With 0x0500, values[0] belongs to axis 0 and values[1] to
        // axis 2, so the next index is the number of values already taken.
        std::vector<int> v;
        for (int i = 0; i < 6; ++i)
            if (c & (0x0100 << i))
                v.push_back(values[v.size()]);
        // The base leaves the player bits to the sink.
        EXPECT_EQ(c & 0x000F, 0) << "contents 0x" << std::hex << c;
        calls.push_back({"analogue", p, c, set, clear, v});
    }
    void SubmitPauseSignal(int p, bool paused) override { calls.push_back({"pause", p, paused, 0, 0, {}}); }
    void SubmitCoinInput(int p, bool pressed) override { calls.push_back({"coin", p, pressed, 0, 0, {}}); }
    void SubmitStartInput(int p, bool pressed) override { calls.push_back({"start", p, pressed, 0, 0, {}}); }
    void SubmitKeyboardInput(int p, eQVKeyCode key, bool pressed) override {
        calls.push_back({"key", p, key, pressed, 0, {}});
    }
    void SubmitPlayerDisconnected(int p) override { calls.push_back({"gone", p, 0, 0, 0, {}}); }
    // Differs from the 0 that the target reports without a sink, so a test can tell the two
    // answers apart.
    int GetMaxPlayers() const override { return 3; }

    std::vector<Call> calls;
};

// The empty dispatch overrides leave only the base's own behaviour to observe. The inherited
// constructors let a test pass a sink or null.
class TestInputTarget : public CQVInputBase {
public:
    using CQVInputBase::CQVInputBase;
    void DispatchMappable(int, unsigned int, bool) override {}
    void DispatchMappable(int, unsigned int, float, bool) override {}
    void DispatchMappedSingle(int, unsigned int, float, bool) override {}
};

class InputBase : public ::testing::Test {
protected:
    // style: control style; mask: controls mask; flags: setup flags.
    void UseSetup(int style, uint16_t mask = 0x03F0, uint16_t flags = 0) {
        tQVPacketInputSetup s;
        s.controlStyle = static_cast<uint16_t>(style);
        s.controlsMask = mask;
        s.flags = flags;
        // No test sets this again; the cursor type check expects the same 7 after several setups.
        s.cursorType = 7;
        target.OnInputSetup(s);
    }
    // Submits for player 0 with one relative flag shared by the three axes. The tests leave it
    // true, so even a style with absolute axes is fed movements here.
    void Mouse(int x, int y, int z, bool relative = true, int set = 0, int clear = 0) {
        int v[3] = {x, y, z};
        bool r[3] = {relative, relative, relative};
        target.SubmitMouseInput(0, static_cast<eQVDigitalJoystick>(set), static_cast<eQVDigitalJoystick>(clear), v, r);
    }

    // Must stay declared before target, which takes its address on construction and is destroyed
    // first.
    RecordingSink sink;
    TestInputTarget target{&sink};
};

} // namespace

// The target compares each submission with the state it stores per player. Of the calls below only
// press, release, coin and start change anything, which makes four sink calls.
TEST_F(InputBase, RepeatedSubmissionsForwardOnlyChanges) {
    target.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), true);
    target.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), true);
    target.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), false);
    target.SubmitCoinInput(2, true);
    target.SubmitCoinInput(2, true);
    target.SubmitStartInput(3, false); // already released
    target.SubmitStartInput(3, true);
    // Players outside 0..3 are refused without a trace.
    target.SubmitJoystickInput(4, 0, static_cast<eQVDigitalJoystick>(1), true);
    target.SubmitCoinInput(-1, true);
    // A joystick index of 3 is refused as well, although player 0 is valid.
    target.SubmitJoystickInput(0, 3, static_cast<eQVDigitalJoystick>(1), true);

    ASSERT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0].op, "joy");
    EXPECT_EQ(sink.calls[0].c, 1);
    EXPECT_EQ(sink.calls[1].op, "joy");
    EXPECT_EQ(sink.calls[1].c, 0);
    EXPECT_EQ(sink.calls[2].op, "coin");
    EXPECT_EQ(sink.calls[2].player, 2);
    EXPECT_EQ(sink.calls[3].op, "start");
    EXPECT_EQ(target.GetInputData(1)->joystick[0], 0);
    EXPECT_EQ(target.GetInputData(2)->coin, 1);
    // An unknown player gives null, so callers must check before they read the data.
    EXPECT_EQ(target.GetInputData(4), nullptr);
}

// Pause is kept apart from the rest of the input state: one submission for player -1 marks all
// four players but reaches the sink once, and both ways of clearing leave it set.
TEST_F(InputBase, PauseMarksEveryPlayerAndSurvivesAClear) {
    target.SubmitJoystickInput(2, 1, static_cast<eQVDigitalJoystick>(0x00F0), true);
    target.SubmitPauseSignal(-1, true);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[1].op, "pause");
    EXPECT_EQ(sink.calls[1].player, 0) << "player -1 reaches the sink as 0";
    for (int p = -1; p < 4; ++p)
        EXPECT_TRUE(target.GetPauseState(p)) << p;
    target.ResetInputData();
    EXPECT_TRUE(target.GetPauseState(2));
    EXPECT_EQ(target.GetInputData(2)->joystick[1], 0);
    tInputData d;
    d.paused = 1;
    d.analogue[5] = 9;
    ClearInputData(&d);
    EXPECT_EQ(d.paused, 1);
    EXPECT_EQ(d.analogue[5], 0);
    EXPECT_EQ(target.GetMaxPlayers(), 3);
    // A null sink is allowed at run time. The player limit then falls to 0 and a disconnect
    // reports false.
    target.SetInputSink(nullptr);
    EXPECT_EQ(target.GetMaxPlayers(), 0);
    EXPECT_FALSE(target.SubmitPlayerDisconnected(0));
}

// The dead zone includes 2000 itself, so only 2001 and beyond set a bit. Negative x gives 4 and
// positive y gives 2, hence 6 for both; positive x with negative y gives 9. Inputs outside 16 bits
// still work.
TEST(InputBaseConversions, DigitalStateFromAnalogueRange) {
    TestInputTarget t(nullptr);
    struct Case {
        long x, y;
        int bits;
    } cases[] = {{2000, -2000, 0}, {2001, -2001, 9}, {-2001, 2001, 6}, {0, 0, 0}, {-40000, 0, 4}, {0, 40000, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(t.DigitalStateFromAnalogueRange(c.x, c.y), c.bits) << "x " << c.x << " y " << c.y;
}

TEST(InputBaseConversions, ScaleRanges) {
    // The range maps onto -32768..32767 and results are clamped, so 200 in 0..100 gives 32767. An
    // empty range such as 5..5 cannot be scaled: the value is only clamped, 70000 to 32767 while 3
    // stays 3. The INT32_MIN row requires that the arithmetic does not wrap at 32 bits.
    struct Case {
        int value, min, max, out;
    } absolute[] = {{0, 0, 100, -32768},  {100, 0, 100, 32767},   {50, 0, 100, 0}, {200, 0, 100, 32767},
                    {70000, 5, 5, 32767}, {-70000, 5, 5, -32768}, {3, 5, 5, 3},    {INT32_MIN, 0, INT32_MAX, -32768}};
    for (const Case& c : absolute) {
        // Scaling changes its argument in place, so the test works on a copy.
        int v = c.value;
        CQVInputBase::ScaleAbsoluteRange(v, c.min, c.max);
        EXPECT_EQ(v, c.out) << c.value << " in " << c.min << ".." << c.max;
    }
    int v = 5;
    // Half of 0..10 lands in the middle of -100..100: -100 + 5 * 200 / 10 = 0.
    CQVInputBase::ScaleRange(v, 0, 10, -100, 100);
    EXPECT_EQ(v, 0);
    v = 7;
    CQVInputBase::ScaleRange(v, 0, 10, 0, 3);
    EXPECT_EQ(v, 2) << "2.1 truncated";
    v = 20;
    CQVInputBase::ScaleRange(v, 0, 10, 0, 100);
    EXPECT_EQ(v, 200) << "no clamping";
    v = 42;
    // An empty source range leaves the value alone, which avoids a division by zero.
    CQVInputBase::ScaleRange(v, 3, 3, 0, 100);
    EXPECT_EQ(v, 42);
    EXPECT_STREQ(toString(INPUT_FORM_GAMEPAD), "INPUT_FORM_GAMEPAD");
    EXPECT_STREQ(toString(NUM_INPUT_FORMS), "NUM_INPUT_FORMS");
    EXPECT_STREQ(toString(static_cast<INPUT_FORM>(9)), "INPUT_FORM_UNKNOWN");
    EXPECT_STREQ(toString(static_cast<INPUT_FORM>(-1)), "INPUT_FORM_UNKNOWN");
}

// Each stick owns two neighbouring axis bits, 0x0300 shifted left by two per stick, so stick 2
// sends 0x3000. Values are clamped to 16 bits: 100000 becomes 32767.
TEST_F(InputBase, AnalogueSticksPickTheirAxes) {
    target.SubmitAnalogueJoystickInput(1, 0, 100000, -5);
    target.SubmitAnalogueJoystickInput(1, 1, 1, 2);
    target.SubmitAnalogueJoystickInput(1, 2, 3, -100000);
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0].a, 0x0300);
    EXPECT_EQ(sink.calls[0].values, (std::vector<int>{32767, -5}));
    EXPECT_EQ(sink.calls[1].a, 0x0C00);
    EXPECT_EQ(sink.calls[2].a, 0x3000);
    EXPECT_EQ(sink.calls[2].values, (std::vector<int>{3, -32768}));
}

TEST_F(InputBase, MouseRequirementsFollowStyleAndControlsMask) {
    bool uses[3], rel[3];
    int axis[3];
    UseSetup(3, 0x00F0);
    target.GetMouseRequirements(uses, rel, axis);
    EXPECT_TRUE(uses[0] && uses[1] && !uses[2]);
    EXPECT_TRUE(!rel[0] && !rel[1] && rel[2]);
    UseSetup(6, 0x0030); // only axis 0 enabled
    target.GetMouseRequirements(uses, rel, axis);
    EXPECT_TRUE(uses[0] && !uses[1] && !uses[2]);
    UseSetup(2);
    // Filled with true beforehand to show which columns the call writes for style 2: uses is
    // cleared, rel is left as it was.
    uses[0] = uses[1] = uses[2] = true;
    rel[0] = true;
    target.GetMouseRequirements(uses, rel, axis);
    EXPECT_TRUE(!uses[0] && !uses[1] && !uses[2]);
    EXPECT_TRUE(rel[0]) << "an unlisted style leaves the other columns";
    // The two lookups do not cover the same numbers: 7 has a keyboard entry but no mouse entry, so
    // the mouse result can be null.
    EXPECT_EQ(target.GetMouseRequirementsEnt(7), nullptr);
    ASSERT_NE(target.GetKeyboardRequirementsEnt(7), nullptr);
    EXPECT_EQ(target.GetCursorType(), 7);
}

TEST_F(InputBase, MouseMovementByStyle) {
    // Style 5 uses mouse axis 0 only: movement on axis 1 is ignored.
    UseSetup(5);
    Mouse(0, 25, 0);
    EXPECT_TRUE(sink.calls.empty());
    Mouse(-3, 25, 0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].a, 0x0100);
    // The 25 on the unused axis is left out of the packed values too, not sent as a second number.
    EXPECT_EQ(sink.calls[0].values, (std::vector<int>{-3}));

    // Style 3: absolute axes 0 and 1; a relative movement moves the position,
    // axis 2 is ignored, and an unchanged position sends nothing.
    sink.calls.clear();
    // Style 3 adds movements to the stored position, so that position has to be zero for the sums
    // below to hold.
    target.ResetInputData();
    UseSetup(3);
    Mouse(10, 20, 99);
    Mouse(5, 0, 0);
    Mouse(0, 0, 50);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].a, 0x0300);
    EXPECT_EQ(sink.calls[0].values, (std::vector<int>{10, 20}));
    // Only x changed, 10 + 5 = 15, so the contents name axis 0 alone and y stays at its stored 20.
    EXPECT_EQ(sink.calls[1].a, 0x0100);
    EXPECT_EQ(sink.calls[1].values, (std::vector<int>{15}));
    EXPECT_EQ(target.GetInputData(0)->analogue[1], 20);

    // Style 4: relative axes; no movement and no button change sends nothing.
    sink.calls.clear();
    UseSetup(4);
    Mouse(0, 0, 0);
    EXPECT_TRUE(sink.calls.empty());
    // Axis 1 moved only: it is ordered before the unused axis 0.
    Mouse(0, -7, 0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].a, 0x0200);
    EXPECT_EQ(sink.calls[0].values, (std::vector<int>{-7}));
}

// With flag bit 0 set, movement waits for a button change and then travels with it. The contents
// 0x0380 are the two axes, 0x0300, plus the button bit 0x0080.
TEST_F(InputBase, MouseButtonsAndTheButtonsOnlyFlag) {
    UseSetup(4, 0x03F0, 1);
    Mouse(4, 0, 0); // movement alone is held back by flag bit 0
    EXPECT_TRUE(sink.calls.empty());
    Mouse(4, 2, 0, true, 0x0001, 0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].a, 0x0380);
    EXPECT_EQ(sink.calls[0].b, 1);
    // The 4 held back earlier is dropped, not added up: the value is 4, not 8.
    EXPECT_EQ(sink.calls[0].values, (std::vector<int>{4, 2}));
    Mouse(0, 0, 0, true, 0x0001, 0); // button already down: nothing
    EXPECT_EQ(sink.calls.size(), 1u);
    Mouse(0, 0, 0, true, 0, 0x0001);
    ASSERT_EQ(sink.calls.size(), 2u);
    // A release without movement carries the button word and no axis values.
    EXPECT_EQ(sink.calls[1].a, 0x0080);
    EXPECT_EQ(target.GetInputData(0)->analogueButtons, 0);
}

TEST_F(InputBase, KeysGoOnlyToKeyboardStyles) {
    CaptureLog log;
    // The trace setting is a global. It is put back before the first ASSERT, which could leave the
    // test early and leak the changed value into other tests.
    int32_t saved = LOG_CONTROL_TRACE;
    LOG_CONTROL_TRACE = ERROR;
    UseSetup(3);
    // The result is true although style 3 sends nothing, so true does not mean that the key
    // reached the sink.
    EXPECT_TRUE(target.SubmitKey(0, static_cast<eQVKeyCode>(12), true));
    EXPECT_TRUE(sink.calls.empty());
    UseSetup(8);
    EXPECT_TRUE(target.SubmitKey(0, static_cast<eQVKeyCode>(12), true));
    LOG_CONTROL_TRACE = saved;
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "key");
    // Key 12 was submitted twice but is logged once, so the style 3 submission leaves no such
    // line.
    EXPECT_EQ(log.Count("Sending Key: '12', pressed"), 1);
    EXPECT_TRUE(target.UseKeysForControl());
}
