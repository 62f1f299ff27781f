// The controller layer through the scripted back end, with a manual clock:
// the listener's view of connections (late listener, repeats, a controller
// back within the time-out, one gone for good, across a clock wrap), the
// scan interval, what happens without a listener, the forwarding of changes,
// the stick and trigger conversions and the remote names.
#include "client/controller/PlatformController.h"

#include "support/common/ManualTimeProvider.h"
#include "support/controllers/ScriptedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Turns each listener call into one line of text, so that a test can compare a whole sequence,
// order included, with one expected vector. The rotation is printed as its numeric value:
// "connected 1 r1" is index 1 arriving rotated.
class Recorder : public PlatformControllerListener {
public:
    void OnControllerConnected(GamepadIndex i, CONTROLLER_GAMEPLAY_ROTATION r) override {
        Add("connected " + std::to_string(i.get()) + " r" + std::to_string(r));
    }
    void OnControllerMissing(GamepadIndex i) override { Add("missing " + std::to_string(i.get())); }
    void OnControllerDisconnected(GamepadIndex i) override { Add("disconnected " + std::to_string(i.get())); }
    void OnControllerButtonPressed(GamepadIndex i, uint16_t b) override { Add(Text("press", i, b)); }
    void OnControllerButtonReleased(GamepadIndex i, uint16_t b) override { Add(Text("release", i, b)); }
    void OnControllerLeftStick(GamepadIndex i, int16_t x, int16_t y) override { Add(Text("left", i, x, y)); }
    void OnControllerRightStick(GamepadIndex i, int16_t x, int16_t y) override { Add(Text("right", i, x, y)); }
    void OnControllerLeftTrigger(GamepadIndex i, uint8_t v) override { Add(Text("lt", i, v)); }
    void OnControllerRightTrigger(GamepadIndex i, uint8_t v) override { Add(Text("rt", i, v)); }

    // Swapping leaves events empty, so an expectation covers just the calls made since the
    // previous Take. A step whose calls are not taken shows up in the next comparison.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;

private:
    void Add(const std::string& e) { events.push_back(e); }
    // INT32_MIN stands for "no second value". No real value can collide with it, because the
    // callers that pass b pass an int16_t, which goes no lower than -32768. Taking the values as
    // int also makes a uint8_t print as a number instead of a character.
    static std::string Text(const char* what, GamepadIndex i, int a, int b = INT32_MIN) {
        std::string s = std::string(what) + " " + std::to_string(i.get()) + " " + std::to_string(a);
        if (b != INT32_MIN)
            s += " " + std::to_string(b);
        return s;
    }
};

using Events = std::vector<std::string>;

class Controller : public ::testing::Test {
protected:
    void SetUp() override { pad.SetTimeProvider(&clock); }
    // One scan pass as the input target makes it.
    void Scan() { pad.ScanControllers(); }

    // The pad keeps the address of this clock, so the clock is declared first: members are
    // destroyed in reverse order and it outlives the pad.
    vltest::ManualTimeProvider clock{100000};
    vltest::ScriptedController pad;
    Recorder listener;
};

} // namespace

TEST_F(Controller, ALateListenerLearnsTheConnectedIndexesInOrder) {
    // Index 2 arrives before 0 and rotated, yet SetListener reports 0 first and gives r0 for both:
    // the late report follows index order and does not carry the rotation.
    pad.Connect(2, CONTROLLER_GAMEPLAY_ROTATION_ROTATED);
    pad.Connect(0);
    Scan();
    pad.SetListener(&listener);
    // The parentheses keep the preprocessor from splitting the macro arguments at the comma inside
    // the braces. Lists of one element do without them.
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "connected 2 r0"}));
    // Connecting an index that is connected says nothing.
    pad.Connect(2);
    Scan();
    EXPECT_EQ(listener.Take(), Events{});
    EXPECT_EQ(pad.GetConnectedControllers().size(), 2u);
}

TEST_F(Controller, MissingThenBackOrGoneForGood) {
    pad.SetListener(&listener);
    pad.Connect(1, CONTROLLER_GAMEPLAY_ROTATION_ROTATED);
    Scan();
    EXPECT_EQ(listener.Take(), Events{"connected 1 r1"});

    // Unplugged and back within the time-out: never disconnected.
    pad.Disconnect(1);
    Scan();
    EXPECT_EQ(listener.Take(), Events{"missing 1"});
    // One millisecond short of the 5000 ms limit, so the index is still missing, not gone, when
    // the controller returns.
    clock.Advance(4999);
    pad.Connect(1);
    Scan();
    // Far past the limit counted from the unplugging. If the return had left the old time-out
    // running, this scan would report a disconnection after the "connected 1 r0".
    clock.Advance(10000);
    Scan();
    EXPECT_EQ(listener.Take(), Events{"connected 1 r0"});

    // Unplugged for good: reported by the first scan more than 5000 ms on.
    pad.Disconnect(1);
    Scan();
    EXPECT_EQ(listener.Take(), Events{"missing 1"});
    // With the controller missing since time T, this scan runs at T+5000 and finds the limit
    // reached but not exceeded. At T+5001 the limit is exceeded, but the last scan was 1 ms ago.
    // At T+6000 a full second has passed since that scan, so the next one runs and reports the
    // loss.
    clock.Advance(5000);
    Scan();
    EXPECT_EQ(listener.Take(), Events{}) << "exactly 5000 ms is not yet gone";
    clock.Advance(1);
    Scan();
    EXPECT_EQ(listener.Take(), Events{}) << "time is up, but scans run once a second";
    clock.Advance(999);
    Scan();
    EXPECT_EQ(listener.Take(), Events{"disconnected 1"});
    // Once reported as disconnected, the index is in neither state; missing is just the stage
    // between the two.
    EXPECT_FALSE(pad.IsControllerConnected(GamepadIndex(1)));
    EXPECT_FALSE(pad.IsControllerMissing(GamepadIndex(1)));
}

TEST_F(Controller, TimeOutsAcrossAClockWrap) {
    pad.SetListener(&listener);
    // The start is 4294965295, so 4000 ms later the 32-bit clock reads 1999. The unsigned
    // difference 1999 - 4294965295 is again 4000, under the limit; comparing the plain readings
    // would go wrong here. After 2000 ms more the difference is 6000 and both indexes expire.
    clock.Set(0xFFFFFFFFu - 2000);
    // Both events of an index are queued before one scan, and 3 goes before 0. The first report
    // therefore follows the order of events, while the time-outs below come out by index.
    for (int index : {3, 0}) {
        pad.Connect(index);
        pad.Disconnect(index);
    }
    Scan();
    EXPECT_EQ(listener.Take(), (Events{"connected 3 r0", "missing 3", "connected 0 r0", "missing 0"}));
    clock.Advance(4000); // wraps to 1999
    Scan();
    EXPECT_EQ(listener.Take(), Events{}) << "4000 ms after going missing, across the wrap";
    clock.Advance(2000);
    Scan();
    EXPECT_EQ(listener.Take(), (Events{"disconnected 0", "disconnected 3"})) << "ascending order";
}

TEST_F(Controller, ScansAtMostOnceASecond) {
    // A last scan time of 0 must not be mistaken for "scanned just now", or the first scan would
    // be held back for a second.
    clock.Set(0); // the first scan runs even at time 0
    Scan();
    EXPECT_EQ(pad.Scans(), 1);
    clock.Advance(999);
    Scan();
    EXPECT_EQ(pad.Scans(), 1);
    clock.Advance(1);
    Scan();
    EXPECT_EQ(pad.Scans(), 2);
    // The last scan was at 1000. As an unsigned 32-bit difference, 500 - 1000 is 4294966796, far
    // more than a second, so a clock set back does not stall scanning.
    clock.Set(500); // backwards: at once
    Scan();
    EXPECT_EQ(pad.Scans(), 3);
    // Events are handled on every call, scan or not.
    pad.Connect(0);
    // The clock still stands at 500, the time of the third scan, so this call makes no new scan
    // and yet takes in the connection.
    Scan();
    EXPECT_TRUE(pad.IsControllerConnected(GamepadIndex(0)));
    EXPECT_EQ(pad.Scans(), 3);
}

TEST_F(Controller, WithoutAListenerTheSetsStillFollowTheDevices) {
    pad.Connect(0);
    Scan();
    pad.Disconnect(0);
    Scan();
    EXPECT_FALSE(pad.IsControllerConnected(GamepadIndex(0))) << "a disconnection with no listener";
    pad.SetListener(&listener);
    EXPECT_EQ(listener.Take(), Events{}) << "a late listener is not told of a gone controller";

    // Back while nobody listened: no stale time-out reports it gone.
    pad.SetListener(nullptr);
    pad.Connect(0);
    Scan();
    pad.SetListener(&listener);
    EXPECT_EQ(listener.Take(), Events{"connected 0 r0"});
    // Longer than both the 5000 ms limit and the scan interval, so a scan does run here and a
    // time-out left over from the earlier disconnection would show.
    clock.Advance(6000);
    Scan();
    EXPECT_EQ(listener.Take(), Events{});
    EXPECT_TRUE(pad.IsControllerConnected(GamepadIndex(0)));
}

TEST_F(Controller, ChangesReachTheListenerAndPollingReadsEachIndex) {
    pad.SetListener(&listener);
    pad.Connect(0);
    // Index -1 is the system player. It is announced like the others, but GetInputState below
    // returns the TV remote form for it.
    pad.Connect(-1);
    VLINPUT_GAMEPAD g;
    g.wButtons = VLINPUT_GAMEPAD_A | VLINPUT_GAMEPAD_START;
    g.sThumbLX = -32768;
    g.sThumbRY = 100;
    g.bRightTrigger = 255;
    pad.SetGamepad(0, g);
    g.wButtons = VLINPUT_GAMEPAD_START;
    // Two records wait for one scan and are compared in turn. The first differs from the empty
    // record, giving the presses from the lowest bit up (16, then 4096), then sticks, then the
    // trigger. The second differs by the A button alone, so it adds one release and repeats
    // neither stick nor trigger.
    pad.SetGamepad(0, g);
    Scan();
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "connected -1 r0", "press 0 16", "press 0 4096",
                                       "left 0 -32768 0", "right 0 0 100", "rt 0 255", "release 0 4096"}));
    const size_t reads = pad.Reads();
    pad.PollAllControllers();
    EXPECT_EQ(pad.Reads(), reads + 2) << "one read per connected index";

    VLINPUT_STATE s;
    EXPECT_EQ(pad.GetInputState(GamepadIndex(0), &s), InputFormBit(INPUT_FORM_GAMEPAD));
    // Two records were set, yet the number is 1: it is no count of the records handed in.
    EXPECT_EQ(s.dwPacketNumber, 1u);
    EXPECT_EQ(pad.GetInputState(GamepadIndex(0), &s), InputFormBit(INPUT_FORM_GAMEPAD));
    EXPECT_EQ(s.dwPacketNumber, 1u) << "unchanged: the same packet number";
    EXPECT_EQ(pad.GetInputState(GamepadIndex(-1), &s), InputFormBit(INPUT_FORM_TV_REMOTE));
    // An index without a controller gives 0, no form bit at all, which is how a caller tells that
    // there is no input.
    EXPECT_EQ(pad.GetInputState(GamepadIndex(2), &s), 0u);
}

// Values scale by 32767 and drop the fraction: 0.6 gives 19660.2, so 19660, and -0.4 gives
// -13106.8, so -13106. A full -1 still reaches -32768. The flags follow the input before
// inversion: -1 inverted gives 32767 with negative set. At 0.5 no flag is set, at 0.6 one is. NaN
// gives 0 and clears both.
TEST(ControllerConversions, SticksAndTriggers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float v;
        bool invert;
        int16_t out;
        bool negative, positive;
    } cases[] = {
        {-1.0f, true, 32767, true, false},   {0.6f, false, 19660, false, true},   {-0.4f, false, -13106, false, false},
        {1.0f, false, 32767, false, true},   {-1.0f, false, -32768, true, false}, {0.5f, false, 16383, false, false},
        {-2.5f, false, -32768, true, false}, {inf, true, -32768, false, true},    {nan, false, 0, false, false},
        {nan, true, 0, false, false},        {0.0f, true, 0, false, false},
    };
    for (const Case& c : cases) {
        // The outputs start out wrong on purpose: flags opposite to the expected ones and a value
        // no row expects, so a conversion that leaves one untouched fails.
        bool negative = !c.negative, positive = !c.positive;
        int16_t out = 1234;
        const int16_t r = PlatformController::ConvertFloat32ToVLInput(c.v, negative, positive, out, c.invert);
        EXPECT_EQ(out, c.out) << c.v << " invert " << c.invert;
        EXPECT_EQ(r, c.out) << c.v;
        EXPECT_EQ(negative, c.negative) << c.v;
        EXPECT_EQ(positive, c.positive) << c.v;
    }
    // Scaled by 255 with the fraction dropped: 0.5 gives 127.5, so 127, and 0.999 gives 254.7, so
    // 254. Input outside 0 to 1 is clamped and NaN reads as released.
    struct TriggerCase {
        float v;
        uint8_t out;
    } triggers[] = {{-0.1f, 0}, {0.0f, 0}, {0.5f, 127}, {0.999f, 254}, {1.0f, 255}, {7.0f, 255}, {nan, 0}};
    for (const TriggerCase& c : triggers) {
        uint8_t out = 99;
        EXPECT_EQ(PlatformController::ConvertFloat32ToVLInputTrigger(c.v, out), c.out) << c.v;
        EXPECT_EQ(out, c.out) << c.v;
    }
}

// The match is on the whole name and on case: one capital letter or a trailing space makes a
// remote's name an ordinary gamepad. So does any name not in the list, the empty one included.
TEST(ControllerNames, RemotesByTheirExactNames) {
    struct Case {
        const char* name;
        INPUT_FORM form;
    } cases[] = {
        {"TestRemote", INPUT_FORM_TV_REMOTE},
        {"Amazon Fire TV Remote", INPUT_FORM_TV_REMOTE},
        {"SHIELD Remote", INPUT_FORM_TV_REMOTE},
        {"shield-ask-remote", INPUT_FORM_TV_REMOTE},
        {"shield-Ask-remote", INPUT_FORM_GAMEPAD},
        {"virtual-search", INPUT_FORM_TV_REMOTE},
        {"Hi keyboard", INPUT_FORM_TV_REMOTE},
        {"SHIELD Remote ", INPUT_FORM_GAMEPAD},
        {"Xbox Wireless Controller", INPUT_FORM_GAMEPAD},
        {"", INPUT_FORM_GAMEPAD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetControllerType(c.name), c.form) << "'" << c.name << "'";
    vltest::ScriptedController pad;
    EXPECT_TRUE(pad.GetControllerText(GamepadIndex(-1)) == L"Waiting for controller.");
    // Players are shown counting from one, so index 2 reads 3.
    EXPECT_TRUE(pad.GetControllerText(GamepadIndex(2)) == L"3 (");
}

// Buttons are united, each trigger keeps its larger value and each stick axis keeps the value of
// larger magnitude. Axes are judged separately, so the result can mix records: here the left stick
// takes x from the older and y from the newer.
TEST(GamepadRecords, CombiningAndComparing) {
    VLINPUT_GAMEPAD older, newer;
    older.wButtons = VLINPUT_GAMEPAD_A;
    older.bLeftTrigger = 200;
    older.bRightTrigger = 10;
    older.sThumbLX = -32768;
    older.sThumbLY = 500;
    older.sThumbRX = 300;
    newer.wButtons = VLINPUT_GAMEPAD_B;
    newer.bLeftTrigger = 100;
    newer.bRightTrigger = 20;
    newer.sThumbLX = 32767; // smaller magnitude than -32768
    newer.sThumbLY = -500; // a tie: the newer wins
    newer.sThumbRX = -299;
    VLINPUT_GAMEPAD c = older;
    CombineGamepads(c, newer);
    EXPECT_EQ(c.wButtons, VLINPUT_GAMEPAD_A | VLINPUT_GAMEPAD_B);
    EXPECT_EQ(c.bLeftTrigger, 200);
    EXPECT_EQ(c.bRightTrigger, 20);
    // The magnitude of -32768 is 32768, which does not fit an int16_t, so the comparison has to be
    // made in a wider type.
    EXPECT_EQ(c.sThumbLX, -32768);
    EXPECT_EQ(c.sThumbLY, -500);
    EXPECT_EQ(c.sThumbRX, 300);
    EXPECT_EQ(c.sThumbRY, 0);

    VLINPUT_STATE a, b;
    a.Gamepad = c;
    b = a;
    EXPECT_TRUE(a == b);
    b.dwPacketNumber = 1;
    EXPECT_TRUE(a != b) << "the packet number counts";
    b = a;
    b.Gamepad.sThumbRY = 1;
    EXPECT_TRUE(a != b);
    VLINPUT_STATE& self = b;
    b = self; // self-assignment leaves it as it is
    EXPECT_EQ(b.Gamepad.sThumbRY, 1);
    EXPECT_FALSE(c.IsZero());
    EXPECT_TRUE(VLINPUT_GAMEPAD().IsZero());
}
