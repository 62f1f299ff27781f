// The input target polled on the test thread with a manual clock, a
// scripted controller and a recording sink: keys, the frame bouncer, start
// and coin, joystick and analogue destinations, delays and pulses, cycles,
// paused players, host modes and the players' gamepads, the gamepad
// pipeline's switches, clears and mapper modes, and the pure conversions.
#include "InputTargetSupport.h"

#include "client/input/InputItem.h"
#include "log/QVLog.h"
#include "support/common/LogCapture.h"

#include <cmath>
#include <limits>

using namespace inputtest;
using namespace inputitem;

namespace {

// An alias of the fixture, so that the suites below are named Target; it adds no state, and every
// test starts with its own clock, sink and controller.
class Target : public TargetFixture {};

// Raises a topic's log level for one test.
class TopicLevel {
public:
    // The initialiser list reads the old level before the body overwrites the topic, and the
    // destructor puts it back, even when a failed ASSERT leaves the test early. The topic is held
    // by reference and must outlive this object.
    TopicLevel(int32_t& topic, int32_t level) : m_topic(topic), m_old(topic) { topic = level; }
    ~TopicLevel() { m_topic = m_old; }

private:
    int32_t& m_topic;
    int32_t m_old;
};

// Builds the pair of texts that one stick's axes produce, x before y. Stick 0 has axes 0 and 1,
// stick 1 has axes 2 and 3, so Axes(0, 1, 5, -5) is "p0 a2=5|p0 a3=-5".
std::string Axes(int player, int stick, int x, int y) {
    return "p" + std::to_string(player) + " a" + std::to_string(2 * stick) + "=" + std::to_string(x) + "|p" +
           std::to_string(player) + " a" + std::to_string(2 * stick + 1) + "=" + std::to_string(y);
}

// The texts joined with '|', for comparing with Axes.
std::string Joined(const Texts& t) {
    // An empty list gives an empty string, which never equals a result of Axes, so a poll that
    // sent nothing fails such a comparison.
    std::string s;
    for (const std::string& x : t)
        s += (s.empty() ? "" : "|") + x;
    return s;
}

// Takes a raw stick value through the target's own two conversions at scale 1. The second one
// drops the fraction (0.5 becomes 16383), so the result can differ slightly from the raw value and
// the tests don't write it out as a number.
int StickValue(int raw, int deadzone = 7849) {
    return CVNInputTarget::ConvertQVFloatToAnalogue(CVNInputTarget::ConvertVLInputToQVAnalogue(raw, deadzone, 1.0f));
}

} // namespace

// A key press is stored by notifyKeyPressed and reaches the sink when a poll reads it. The first
// key also settles the host: player 0 in keyboard mode. The key is released before the second Make
// because the key state lives outside the target and would carry over to the new one.
TEST_F(Target, KeysThroughTheIdentityMapInAKeyboardStyle) {
    Make(L"", 8);
    notifyKeyPressed(QVK_SPACE);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k95+"});
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_KEYBOARD);
    EXPECT_EQ(target->GetHostPlayerIndex(), 0);
    notifyKeyReleased(QVK_SPACE);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k95-"});

    // Style 0 sends no keys.
    Make(L"", 0);
    notifyKeyPressed(QVK_SPACE);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{});
}

// ReceiveKeyEvent goes to the bouncer without a poll, so several transitions can fall between two
// polls. The first one of a key is sent at once and later ones wait, which lets a server that
// samples its input see even a very short tap.
TEST_F(Target, TheBouncerSpreadsTransitionsOfOneKeyOverPolls) {
    vltest::LogCapture log;
    // The duplicate transition is checked through its log line, so the topic is set to INFO while
    // this test runs.
    TopicLevel level(LOG_CONTROLS_SENT, INFO);
    Make(L"", 8);
    // A press and a release before one poll: the press at once, the
    // release a poll later.
    target->ReceiveKeyEvent(' ', 0, true);
    target->ReceiveKeyEvent(' ', 0, false);
    EXPECT_EQ(sink.Take(), Texts{"p0 k95+"});
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k95-"});
    Poll();
    EXPECT_EQ(sink.Take(), Texts{});

    // The same state twice in one poll: the second is dropped.
    target->ReceiveKeyEvent('A', 0, true);
    // The key is already active, so this second press is neither sent nor queued. As nothing is
    // left waiting, a single poll is enough for the release below to go out at once.
    target->ReceiveKeyEvent('A', 0, true);
    EXPECT_EQ(sink.Take(), Texts{"p0 k36+"});
    EXPECT_EQ(log.Count("Controllog: Duplicate transition to the current one (key_p0_k36 - active)"), 1u) << log.Dump();
    Poll();
    target->ReceiveKeyEvent('A', 0, false);
    EXPECT_EQ(sink.Take(), Texts{"p0 k36-"}) << "a new poll: immediate again";

    // Three transitions in one poll: one frame per poll.
    target->ReceiveKeyEvent('B', 0, true);
    target->ReceiveKeyEvent('B', 0, false);
    target->ReceiveKeyEvent('B', 0, true);
    EXPECT_EQ(sink.Take(), Texts{"p0 k37+"});
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k37-"});
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k37+"});
    // The two waiting frames went out in the two polls before. This third poll finds the queue
    // empty, and that is what makes the bouncer immediate again: without it the next release would
    // wait for a poll.
    Poll();
    EXPECT_EQ(sink.Take(), Texts{});
    target->ReceiveKeyEvent('B', 0, false);
    EXPECT_EQ(sink.Take(), Texts{"p0 k37-"});
}

// Drives the bouncer directly, without a target. While it is immediate a callback runs inside
// BounceByFrame, in call order; once a frame is queued, callbacks run from
// ProcessBouncedInputsForOneFrame, one frame per call and sorted by key within the frame.
TEST(InputBounce, FramesQueueInKeyOrderAndImmediacyReturnsAfterTheQueueDrains) {
    InputBounce bounce;
    std::vector<std::string> done;
    // The inner lambda copies key because it runs after cb has returned, when a reference to the
    // parameter would dangle; done outlives them both and can be taken by reference.
    auto cb = [&](const char* key) { return [&, key](bool s) { done.push_back(std::string(key) + (s ? "+" : "-")); }; };
    bounce.BounceByFrame(true, "b", cb("b"));
    bounce.BounceByFrame(true, "a", cb("a"));
    bounce.BounceByFrame(false, "b", cb("b")); // ends immediacy
    bounce.BounceByFrame(false, "a", cb("a"));
    EXPECT_EQ(done, (std::vector<std::string>{"b+", "a+"}));
    EXPECT_FALSE(bounce.IsImmediate());
    // One call runs both waiting releases, since they belong to the same frame. They were queued
    // as b, a but run as a, b.
    bounce.ProcessBouncedInputsForOneFrame();
    EXPECT_EQ(done, (std::vector<std::string>{"b+", "a+", "a-", "b-"})) << "one frame, in key order";
    EXPECT_FALSE(bounce.IsImmediate());
    bounce.BounceByFrame(true, "c", cb("c")); // waits: not immediate yet
    EXPECT_EQ(done.size(), 4u);
    bounce.ProcessBouncedInputsForOneFrame();
    EXPECT_EQ(done.back(), "c+");
    // This call has nothing to run. Immediacy comes back with such an empty frame, not with the
    // one that ran the last callback.
    bounce.ProcessBouncedInputsForOneFrame();
    EXPECT_TRUE(bounce.IsImmediate());
    EXPECT_EQ(bounce.QueuedFrames(), 0u);
}

// Holding the key sends nothing; its release starts the press, which then ends by the clock. The
// end needs more than 50 ms: at exactly 50 the start is still held, at 51 it is let go.
TEST_F(Target, StartFromAKeyIsAShortPressOnRelease) {
    Make(L"map { k.S -> start; }", 0);
    notifyKeyPressed(QVK_S);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{});
    notifyKeyReleased(QVK_S);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 start+"});
    Step(50);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 start-"});

    // Start and coin destinations act only in game style none.
    for (GameStyle style : {GAME_STYLE_INTRO, GAME_STYLE_TOURNAMENT, GAME_STYLE_TEST}) {
        Make(L"map { k.S -> start; k.C -> coin; }", 0, style);
        for (eQVKeyCode k : {QVK_S, QVK_C}) {
            notifyKeyPressed(k);
            Poll();
            notifyKeyReleased(k);
            Poll();
        }
        // 200 ms is well beyond the 51 ms of a start press, so a press that was merely late would
        // show up here too.
        Step(200);
        EXPECT_EQ(sink.Take(), Texts{}) << "game style " << style;
    }
}

// Player index 2 is the one that the map text calls p3. The coin's press goes out at once and its
// release waits for the poll, which gives the pair of texts in order.
TEST_F(Target, CoinGoesToPlayerZeroWhicheverMapSentIt) {
    sink.maxPlayers = 4;
    Make(L"p3: map { k.A -> none; }", 0);
    target->ReceiveCoinButtonEvent(2, true);
    target->ReceiveCoinButtonEvent(2, false);
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 coin+", "p0 coin-"}));
    target->ReceiveStartButtonEvent(-1, true); // -1 is player 0
    target->ReceiveStartButtonEvent(-1, false);
    Poll(); // the coin's frames left the bouncer queueing: the press waits a poll
    EXPECT_EQ(sink.Take(), Texts{"p0 start+"});
}

// The map counts joysticks from 1 and the sink's texts from 0, so j2.b.a appears as "j1 +0x10".
// The destination on j3 sends nothing at all.
TEST_F(Target, JoystickDestinationsOnJoysticksOneAndTwoOnly) {
    Make(L"map { k.A -> j3.b.a; k.B -> j2.b.a; k.C -> j1.b26; }", 8);
    for (eQVKeyCode k : {QVK_A, QVK_B, QVK_C}) {
        notifyKeyPressed(k);
        Poll();
    }
    // j1.b26 lies beyond the engine's word: held in the mapped word only.
    EXPECT_EQ(sink.Take(), Texts{"p0 j1 +0x10"});
    // A and C stay held. Just the release of B can be seen, because B was the one key of the three
    // whose press reached the sink.
    notifyKeyReleased(QVK_B);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j1 -0x10"});
}

// A key mapped to an axis takes it over from the stick while it is held. A factor of -1 gives the
// value -1.0, which is sent as -32767 and not as -32768.
TEST_F(Target, ADigitalSourceOwnsAnAnalogueAxisWhileHeld) {
    Make(L"map { k.J -> a.left.x * -1; }", 4);
    pad.Connect(0);
    Poll();
    sink.Take(); // the first axes of the session
    Gamepad(0, Pad(0, 20000));
    Poll();
    EXPECT_EQ(Joined(sink.Take()), Axes(0, 0, StickValue(20000), 0));
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_GAMEPAD);
    notifyKeyPressed(QVK_J);
    Poll();
    EXPECT_EQ(Joined(sink.Take()), Axes(0, 0, -32767, 0));
    Gamepad(0, Pad(0, 30000));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{}) << "the stick is ignored while the key holds the axis";
    notifyKeyReleased(QVK_J);
    Poll();
    // The release hands the axis back at the stick's present place, 30000, which was set while the
    // key held the axis. It returns neither to 0 nor to the 20000 sent before the key press.
    EXPECT_EQ(Joined(sink.Take()), Axes(0, 0, StickValue(30000), 0));
}

// The position starts at the first member and moves before the key is sent, so from A, B, C (k36,
// k37, k38) the first step up gives B. Both directions wrap at the ends.
TEST_F(Target, CyclesStepThroughTheirMembers) {
    Make(L"map { cycle k.PAGEUP, k.PAGEDOWN -> [k.A, k.B, k.C]; }", 8);
    // Each half of the tap needs its own poll, since keys are read as states: a press and a
    // release between two polls would leave nothing to see. The member chosen by the press is let
    // go by the release.
    auto tap = [&](eQVKeyCode k) {
        notifyKeyPressed(k);
        Poll();
        notifyKeyReleased(k);
        Poll();
        return sink.Take();
    };
    EXPECT_EQ(tap(QVK_PAGEUP), (Texts{"p0 k37+", "p0 k37-"})); // from A to B
    EXPECT_EQ(tap(QVK_PAGEUP), (Texts{"p0 k38+", "p0 k38-"}));
    EXPECT_EQ(tap(QVK_PAGEUP), (Texts{"p0 k36+", "p0 k36-"})) << "three steps return to the first";
    EXPECT_EQ(tap(QVK_PAGEDOWN), (Texts{"p0 k38+", "p0 k38-"})) << "back from the first is the last";
}

// delay(200+50, k.X) waits 200 ms and then holds X for 50 ms, whatever the source key does
// meanwhile; delay(30, k.Y) shifts press and release by 30 ms each. Both count time as the polls
// see it, so the sum of the steps decides when they fire.
TEST_F(Target, DelaysAndPulsesStandStillWhileThePlayerIsPaused) {
    Make(L"map { k.D -> delay(200+50, k.X); k.E -> delay(30, k.Y); }", 8);
    Poll();
    notifyKeyPressed(QVK_D);
    Poll();
    notifyKeyReleased(QVK_D); // a pulse ignores the release
    Poll();
    Step(199);
    EXPECT_EQ(sink.Take(), Texts{});
    // Here the due time itself is enough: nothing at 199 ms, the press at 200, and the release at
    // 250 after nothing at 249. The start press differs, as it needs one millisecond more than its
    // length.
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 k59+"});
    Step(49);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 k59-"});

    // Without a pulse the release is delayed too; paused time does not count.
    notifyKeyPressed(QVK_E);
    Poll();
    // 10 ms count before the pause. The 2000 ms inside it do not, and the poll after the pause
    // adds no time, so 19 more make 29 and the last 1 reaches 30.
    Step(10);
    target->SubmitPauseSignal(-1, true);
    Step(1000);
    Step(1000);
    target->SubmitPauseSignal(-1, false);
    EXPECT_EQ(sink.Take(), (Texts{"p0 pause+", "p0 pause-"}));
    Poll();
    Step(19);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 k60+"}) << "30 ms of unpaused time";
    notifyKeyReleased(QVK_E);
    Poll();
    Step(29);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 k60-"});
}

// The clock starts 100 ms below its largest 32-bit value, so the due time 200 ms later wraps to
// 99. After the step of 150 the clock reads 49, and comparing such values as plain numbers would
// misjudge which one is later.
TEST_F(Target, DelaysAcrossAClockWrap) {
    // Set before Make, so the new target sees this time from its start and no jump from the
    // fixture's 50000.
    clock.Set(0xFFFFFFFFu - 100);
    Make(L"map { k.D -> delay(200+50, k.X); }", 8);
    Poll();
    notifyKeyPressed(QVK_D);
    Poll();
    Step(150); // wraps
    Step(49);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 k59+"});
    Step(51);
    EXPECT_EQ(sink.Take(), Texts{"p0 k59-"});
}

// The map defines one delay and one cycle, so index 0 is valid and index 1 is the first that is
// not. Players 4, 7, -2 and -3 are refused, whereas -1 is taken as player 0 in other tests. Fire
// buttons run from 1 to 32.
TEST_F(Target, RefusesOutOfRangePlayersIndexesAndFireButtons) {
    vltest::LogCapture log;
    Make(L"map { k.D -> delay(10, k.X); cycle k.A, k.B -> [k.C]; }", 8);
    target->DispatchMappedSingle(0, Delayed(1), 1.0f, true);
    target->DispatchMappedSingle(0, CycleStep(CYCLE_INCREMENT, 1), 1.0f, true);
    target->DispatchMappable(4, ITEM_COIN, true);
    target->DispatchMappedSingle(-2, ITEM_COIN, 1.0f, true);
    target->ReceiveStartButtonEvent(7, true);
    target->ReceiveCoinButtonEvent(-3, true);
    target->ReceiveFireButtonEvent(0, true);
    target->ReceiveFireButtonEvent(33, true);
    // Goes well past the map's 10 ms delay, so a delayed item that had been accepted would have
    // fired by now.
    Step(100);
    EXPECT_EQ(sink.Take(), Texts{});
    EXPECT_EQ(log.Count("Delayed item 1 out of range"), 1u) << log.Dump();
    EXPECT_EQ(log.Count("Cycle 1 out of range"), 1u);
    EXPECT_EQ(log.Count("fire button 33 out of range"), 1u);
    EXPECT_TRUE(target->GetPlayerGamepads(4).empty());

    // In Typing mode the game's delay and cycle lists are not the current ones.
    target->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
    target->DispatchMappedSingle(0, Delayed(0), 1.0f, true);
    target->DispatchMappedSingle(0, CycleStep(CYCLE_INCREMENT, 0), 1.0f, true);
    EXPECT_EQ(log.Count("Delayed item 0 out of range"), 1u);
    EXPECT_EQ(log.Count("Cycle 0 out of range"), 1u);

    // The last fire button and the first are fine.
    target->SetInputMapperMode(INPUT_MAPPER_MODE_GAME);
    // Button 32 passes the range check but gives no text in the engine's 16-bit word. Button 1 is
    // 0x10, which is bit 4, and button 8 is 0x800, bit 11.
    target->ReceiveFireButtonEvent(32, true);
    target->ReceiveFireButtonEvent(1, true);
    target->ReceiveFireButtonEvent(8, true);
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 j0 +0x10", "p0 j0 +0x800"})) << "buttons 1 and 8";
}

// With a vkeymap, TAB sets the poll's tab flag and is not sent as a key. With Alt held both keys
// go to the server (k5 and k79) and the flag stays false.
TEST_F(Target, TabOpensTheVirtualKeyboardUnlessAltIsHeld) {
    Make(L"vkeymap { k.A -> k.A; }", 8);
    bool back, start, stick, tab, debug;
    notifyKeyPressed(QVK_TAB);
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_TRUE(tab);
    EXPECT_EQ(sink.Take(), Texts{});
    notifyKeyReleased(QVK_TAB);
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_FALSE(tab);
    notifyKeyPressed(QVK_LEFTALT);
    Poll();
    notifyKeyPressed(QVK_TAB);
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_FALSE(tab);
    EXPECT_EQ(sink.Take(), (Texts{"p0 k5+", "p0 k79+"}));
    // Drops Alt and TAB together. The poll that follows sends their releases, which Take discards
    // so that the gamepad part starts with an empty sink.
    ClearEventKeystates();
    Poll();
    sink.Take();

    // The right-stick press is the keyboard stick while a vkeymap exists.
    pad.Connect(0);
    Gamepad(0, Pad(VLINPUT_GAMEPAD_RIGHT_THUMB));
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_TRUE(stick);
    EXPECT_EQ(sink.Take(), Texts{});
    // The stick has to be let go here, so that the same press counts as a new one under the next
    // map.
    Gamepad(0, Pad(0));
    Poll();

    // A map without a vkeymap: TAB is a key and the stick press a button.
    EXPECT_EQ(target->ResetMapper(L"map { k.Q -> k.W; }"), L"");
    notifyKeyPressed(QVK_TAB);
    Gamepad(0, Pad(VLINPUT_GAMEPAD_RIGHT_THUMB));
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_FALSE(stick);
    EXPECT_FALSE(tab);
    EXPECT_EQ(sink.Take(), (Texts{"p0 k79+", "p0 j0 +0x800"}));
}

// ResetMapper returns the error text, empty on success, and updates what WasInputParseSuccessful
// reports. The policy given to the constructor stays in force for later maps, which is why the
// last call fails as well.
TEST_F(Target, StrictParseFailuresAreReported) {
    Make(L"map { k.A -> ; } map { k.Rx -> k.B; }", 8, GAME_STYLE_NONE, true, INPUT_PARSER_ERROR_POLICY_STRICT);
    EXPECT_FALSE(target->WasInputParseSuccessful());
    EXPECT_NE(target->GetInputParseError().find(L"at position"), std::wstring::npos);
    EXPECT_EQ(target->ResetMapper(L"map { k.A -> k.B; }"), L"");
    EXPECT_TRUE(target->WasInputParseSuccessful());
    EXPECT_NE(target->ResetMapper(L"map { k.Rx -> k.B; }"), L"");
}

// Which gamepads a player gets depends on the number of players and on the host mode. With a
// gamepad host, player p has pad p. With player 0 as keyboard host the others move down by one and
// player 0 takes the last pad: for four players, player 3 has pad 2 and player 0 has pad 3. Index
// -1 stays with player 0 in both cases.
TEST_F(Target, HostModesDecideThePlayersGamepads) {
    using Pads = std::set<GamepadIndex>;
    auto pads = [](std::initializer_list<int> l) {
        Pads p;
        for (int i : l)
            p.insert(GamepadIndex(i));
        return p;
    };
    sink.maxPlayers = 2;
    Make(L"", 8);
    EXPECT_EQ(target->GetPlayerGamepads(0), pads({-1, 0}));
    EXPECT_EQ(target->GetPlayerGamepads(1), pads({1}));
    EXPECT_EQ(target->GetPlayerGamepads(-1), pads({-1, 0}));
    target->SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
    EXPECT_EQ(target->GetPlayerGamepads(0), pads({-1, 1}));
    EXPECT_EQ(target->GetPlayerGamepads(1), pads({0})) << "with a keyboard host player 1 takes pad 0";
    target->SetPlayerHostMode(PLAYER_HOST_MODE_GAMEPAD, 1);
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_KEYBOARD) << "set once, until reset";
    // ResetMapper also forgets the host, and without that the next SetPlayerHostMode would be
    // ignored like the one before it.
    target->ResetMapper(L"");
    target->SetPlayerHostMode(PLAYER_HOST_MODE_GAMEPAD, 1);
    EXPECT_EQ(target->GetPlayerGamepads(0), pads({-1, 0}));
    EXPECT_EQ(target->GetPlayerGamepads(1), pads({1}));
    EXPECT_EQ(target->GetHostMode(), PLAYER_HOST_MODE_GAMEPAD);

    sink.maxPlayers = 1;
    target->ResetMapper(L"");
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(target->GetPlayerGamepads(p), pads({-1, 0, 1, 2, 3})) << "no host yet: player " << p;
    target->SetPlayerHostMode(PLAYER_HOST_MODE_GAMEPAD, 1);
    // With a single player the host owns every index. Before there is a host each player is given
    // the full set, so whoever acts first can become the host.
    EXPECT_EQ(target->GetPlayerGamepads(0), Pads());
    EXPECT_EQ(target->GetPlayerGamepads(1), pads({-1, 0, 1, 2, 3}));
    EXPECT_EQ(target->GetHostMode(), PLAYER_HOST_MODE_GAMEPAD) << "one player: always the gamepad host";

    sink.maxPlayers = 0;
    EXPECT_EQ(target->GetPlayerGamepads(0), Pads());
    // A server's maximum above four reads as four.
    sink.maxPlayers = 200;
    EXPECT_EQ(target->GetCurrentMaxPlayers(), 4);
    target->ResetMapper(L"");
    target->SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
    EXPECT_EQ(target->GetPlayerGamepads(3), pads({2}));
    EXPECT_EQ(target->GetPlayerGamepads(0), pads({-1, 3}));
}

// The server's maximum counts in style none alone. Intro, tournament and an unknown style give one
// player, and a test session gives none.
TEST_F(Target, MaximumPlayersByGameStyle) {
    sink.maxPlayers = 3;
    struct Case {
        GameStyle style;
        int players;
    } cases[] = {{GAME_STYLE_NONE, 3},
                 {GAME_STYLE_INTRO, 1},
                 {GAME_STYLE_TOURNAMENT, 1},
                 {GAME_STYLE_TEST, 0},
                 {static_cast<GameStyle>(9), 1}};
    vltest::LogCapture log;
    for (const Case& c : cases) {
        Make(L"", 8, c.style);
        // Several polls, so that a warning written on every poll would be counted three times
        // below.
        Poll(3);
        EXPECT_EQ(target->GetCurrentMaxPlayers(), c.players) << c.style;
    }
    EXPECT_EQ(log.Count("Unrecognised game style: Assuming 1 player"), 1u) << "once, not every poll";

    // Test sessions: keys still go, gamepads dispatch nothing.
    Make(L"", 8, GAME_STYLE_TEST);
    pad.Connect(0);
    Gamepad(0, Pad(VLINPUT_GAMEPAD_A | VLINPUT_GAMEPAD_DPAD_UP));
    notifyKeyPressed(QVK_SPACE);
    Poll(2);
    EXPECT_EQ(sink.Take(), Texts{"p0 k95+"});
}

// Pad 1 belongs to player index 1, whose map is the one marked p2. The first input comes from that
// pad and makes player 1 the gamepad host.
TEST_F(Target, TwoPlayersWithTheirOwnPadsAndAPlayerThatGoes) {
    sink.maxPlayers = 2;
    Make(L"p2: map { j1.b.x -> coin; }", 8);
    pad.Connect(0);
    pad.Connect(1);
    Poll();
    Gamepad(1, Pad(VLINPUT_GAMEPAD_A | VLINPUT_GAMEPAD_DPAD_LEFT));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p1 j0 +0x4", "p1 j0 +0x10"}));
    EXPECT_EQ(target->GetPlayerHostMode(), PLAYER_HOST_MODE_GAMEPAD);
    EXPECT_EQ(target->GetHostPlayerIndex(), 1);
    Gamepad(1, Pad(VLINPUT_GAMEPAD_X));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 coin+", "p1 j0 -0x4", "p1 j0 -0x10"})) << "player 2's map, player 0's coin";
    Gamepad(0, Pad(VLINPUT_GAMEPAD_B));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x20"});
    // X on pad 1 is still held and keeps player 0's coin pressed. Losing the pad must therefore
    // release what it held for another player too, or the coin would stay down.
    pad.Disconnect(1);
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p1 gone", "p0 coin-"}));
}

// Letting go of the pad's button begins a tap that holds the start source for just over 100 ms.
// The end of the tap is a release, which sends the same short start press as a key does. From the
// start of the tap, start+ comes at 101 ms and start- at 152.
TEST_F(Target, AGamepadStartIsATapOfTheStartSource) {
    clock.Set(0xFFFFFFFFu - 60); // the tap and the release cross the wrap
    Make(L"", 0);
    pad.Connect(0);
    Poll();
    bool back, start, stick, tab, debug;
    Gamepad(0, Pad(VLINPUT_GAMEPAD_START));
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_TRUE(start);
    EXPECT_EQ(sink.Take(), Texts{}) << "nothing while held";
    Gamepad(0, Pad(0));
    Poll(2); // the release asks for a tap; the next poll begins it
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_TRUE(start) << "latched by the tap";
    Step(100);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 start+"});
    Step(50);
    EXPECT_EQ(sink.Take(), Texts{});
    Step(1);
    EXPECT_EQ(sink.Take(), Texts{"p0 start-"});
    target->PollGameInputs(back, start, stick, tab, debug);
    EXPECT_FALSE(start);
}

// For directions the dead zone includes its edge: 7849 is centred and 7850 is right. For an axis
// the edge value already counts, and it is sent as about 7849, with no rescaling to start from 0.
TEST_F(Target, AStickAtTheDeadZoneIsCentred) {
    Make(L"", 8);
    pad.Connect(0);
    Gamepad(0, Pad(0, 7849));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{});
    Gamepad(0, Pad(0, 7850));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x8"});
    Gamepad(0, Pad(0, 0, 0, 0, -8690));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 j0 -0x8", "p0 j1 +0x2"})) << "the right stick is joystick 2";

    Make(L"", 4);
    pad.Connect(0);
    Gamepad(0, Pad(0, 7849, -7849));
    Poll();
    const int edge = CVNInputTarget::ConvertQVFloatToAnalogue(7849.0f / 32767.0f);
    EXPECT_EQ(sink.Take()[0], "p0 a0=" + std::to_string(edge)) << "the analogue value starts at the dead zone";
    // Allows a difference of 1, as the way through a float and back can lose a fraction.
    EXPECT_NEAR(edge, 7849, 1);
}

// A raw stick value of -32768 is limited to -1.0 and sent as -32767, while a released trigger, a5
// here, really reaches -32768. The axes come before the switches, and a1 and a2 are listed
// although those directions are at rest.
TEST_F(Target, StyleSixSendsAxesAndSwitches) {
    Make(L"", 6);
    pad.Connect(0);
    Poll();
    sink.Take();
    Gamepad(0, Pad(VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_A, 32767, 0, 0, -32768, 255, 0));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=32767", "p0 a1=0", "p0 a2=0", "p0 a3=-32767", "p0 a4=32767", "p0 a5=-32768",
                                  "p0 j0 +0x1", "p0 j0 +0x10"}));
}

TEST_F(Target, TriggersDiagonalsAndSeparatePads) {
    Make(L"", 8);
    pad.Connect(0);
    Gamepad(0, Pad(0, 0, 0, 0, 0, 31, 30));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x100"}) << "a trigger above 30 is a shoulder";

    // With separate triggers and pad, the left trigger and the left stick are sources of their own
    // instead of a shoulder and the shared directions. The stick's key W (k58) is sent before the
    // trigger's key Q (k52), on press and on release.
    Make(L"map { separatetriggers = true; separatedpad = true; j1.trigger.left -> k.Q; j1.lstick.up -> k.W; }", 8);
    pad.Connect(0);
    Gamepad(0, Pad(0, 0, 20000, 0, 0, 200, 0));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 k58+", "p0 k52+"}));
    Gamepad(0, Pad(0));
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 k58-", "p0 k52-"}));

    Make(L"map { diagonals = false; }", 8);
    pad.Connect(0);
    Gamepad(0, Pad(VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_DPAD_LEFT));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x4"}) << "without diagonals left wins";
}

namespace {

// Records what the gamepad pipeline hands the mouse path.
class CursorTarget : public CVNInputTarget {
public:
    using CVNInputTarget::CVNInputTarget;
    // Notes the cursor's place and then calls the base, so the sink still gets the mouse texts.
    // The point holds mouse button bits, where A is 1, while ProcessMouseButtons below is handed
    // the mapped word, where A is 0x10.
    void ProcessMouseInput(int player, bool real, uint32_t buttons, bool primary, int kind, float x, float y,
                           const std::shared_ptr<TouchTrack>& track) override {
        cursor.push_back({x, y, buttons});
        CVNInputTarget::ProcessMouseInput(player, real, buttons, primary, kind, x, y, track);
    }
    void ProcessMouseButtons(int player, uint32_t buttons) override {
        mouseButtons.push_back(buttons);
        CVNInputTarget::ProcessMouseButtons(player, buttons);
    }
    struct Point {
        float x, y;
        uint32_t buttons;
    };
    std::vector<Point> cursor;
    std::vector<uint32_t> mouseButtons;
};

class Cursor : public TargetFixture {
protected:
    // Replaces the fixture's Make to build a CursorTarget. Default arguments are chosen by the
    // static type of the call, so they are repeated here and must match those of the base.
    void Make(const std::wstring& map, uint16_t style, GameStyle game = GAME_STYLE_NONE, bool withController = true,
              InputParserErrorPolicy policy = INPUT_PARSER_ERROR_POLICY_RECOVER) override {
        target.reset();
        auto t = std::make_unique<CursorTarget>(&sink, map, game, withController ? &pad : nullptr, KEYBOARD_TYPE_ANSI,
                                                policy);
        cursor = t.get();
        target = std::move(t);
        target->SetTimeProvider(&clock);
        target->OnInputSetup(SetupWithStyle(style));
        // The picture's size sets the cursor's speed: half a pixel per poll is 0.5 / 100 = 0.005
        // across and 0.5 / 50 = 0.01 down.
        target->UpdateFrameGeometry(100, 50, 2.0f);
    }
    // Does not own the target. It points at the object held by the fixture's target and is valid
    // until that is reset, so a test must read it again after another Make.
    CursorTarget* cursor = nullptr;
};

} // namespace

TEST_F(Cursor, StyleThreeMovesTheCursorWithTheStickAndNudgesItWithTheDpad) {
    Make(L"", 3);
    pad.Connect(0);
    Gamepad(0, Pad(0, 32767, -32768));
    Poll(2);
    ASSERT_EQ(cursor->cursor.size(), 2u);
    // 0.5 / width per poll at full deflection, y downward.
    EXPECT_FLOAT_EQ(cursor->cursor[1].x, 2 * 0.005f);
    EXPECT_FLOAT_EQ(cursor->cursor[1].y, 2 * 0.01f);
    // The stick is centred here, so only the D-pad moves the cursor. The first of the two polls
    // still works with the old word and the second adds 0.0025, which takes x from 0.01 to 0.0125.
    Gamepad(0, Pad(VLINPUT_GAMEPAD_DPAD_RIGHT | VLINPUT_GAMEPAD_A));
    Poll(2); // the cursor follows the mapped word of the poll before
    EXPECT_FLOAT_EQ(cursor->cursor.back().x, 0.01f + 0.0025f) << "a nudge of half a step";
    EXPECT_EQ(cursor->cursor.back().buttons, 1u) << "A is mouse button 1";
    ASSERT_FALSE(cursor->mouseButtons.empty());
    EXPECT_EQ(cursor->mouseButtons.back(), 0x10u);
    // No directions to the server: the cursor's place on the 100 x 50
    // picture as style 3's absolute mouse axes, and A as joystick button 1
    // and mouse button 1.
    EXPECT_EQ(sink.Take(), (Texts{"p0 a0=-32768", "p0 a1=-32768", "p0 j0 +0x10", "p0 ab +0x10", "p0 a0=-32112"}));

    // Pushed against an edge the cursor stays on the picture.
    Gamepad(0, Pad(0, -32768, 32767));
    // Ten polls up and to the left would go 0.05 across and 0.1 down the scale, far more than the
    // 0.0125 and 0.02 available. The place is limited to exactly 0, so the comparison needs no
    // tolerance.
    Poll(10);
    EXPECT_EQ(cursor->cursor.back().x, 0.0f);
    EXPECT_EQ(cursor->cursor.back().y, 0.0f);
}

// A change of mode releases what was sent through the table that sent it, before the new table
// applies; otherwise the release could go to a different key. C stays held throughout, silent
// while typing and pressed again in game mode.
TEST_F(Target, TypingModeDrivesTheVirtualKeyboardAndModeChangesRelease) {
    Make(L"vkeymap { k.A -> k.B; }", 8);
    pad.Connect(0);
    notifyKeyPressed(QVK_C);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k38+"});
    target->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
    EXPECT_EQ(sink.Take(), Texts{"p0 k38-"}) << "released at once through the game table";
    EXPECT_STREQ(target->GetInputMapperModeAsString(), "Typing");
    Poll();
    EXPECT_EQ(sink.Take(), Texts{}) << "C has no key on the virtual keyboard";
    notifyKeyPressed(QVK_A);
    Gamepad(0, Pad(VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_B, -20000));
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k37+"});
    // Up on the D-pad, left on the stick and the B button are gathered in one word for the virtual
    // keyboard, and none of them reaches the sink while typing.
    EXPECT_EQ(target->GetVirtualKeyboardJoystickState(), 0x1u | 0x4u | 0x20u);
    target->SetInputMapperMode(INPUT_MAPPER_MODE_GAME);
    EXPECT_EQ(sink.Take(), Texts{"p0 k37-"});
    EXPECT_EQ(target->GetVirtualKeyboardJoystickState(), 0u);
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 k36+", "p0 k38+", "p0 j0 +0x1", "p0 j0 +0x4", "p0 j0 +0x20"}))
        << "the held keys and the pad again, through the game table";
}

TEST_F(Target, ClearRequestsFromTheUIThreadWaitForThePoll) {
    Make(L"", 8);
    notifyKeyPressed(QVK_K);
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k46+"});
    // K is still held. With the keyboard suspended the next poll sends just the release; resuming
    // lets a poll read the key again and send a new press.
    target->SuspendKeyboardPoll();
    InputFormSet keyboard;
    keyboard.set(INPUT_FORM_KEYBOARD);
    target->ClearInputs(keyboard);
    EXPECT_EQ(sink.Count(), 0u) << "not on the input thread: deferred";
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k46-"});
    target->ResumeKeyboardPoll();
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 k46+"}) << "still held";
}

// The first press of Q is immediate even during the pause, but its release is a queued frame.
// Three polls leave it waiting, and the first poll after the pause sends it.
TEST_F(Target, APausedPlayerHoldsItsBouncedFrames) {
    Make(L"", 8);
    Poll();
    target->SubmitPauseSignal(0, true);
    target->ReceiveKeyEvent('Q', 0, true);
    target->ReceiveKeyEvent('Q', 0, false);
    Poll(3);
    EXPECT_EQ(sink.Take(), (Texts{"p0 pause+", "p0 k52+"}));
    target->SubmitPauseSignal(0, false);
    Poll();
    EXPECT_EQ(sink.Take(), (Texts{"p0 pause-", "p0 k52-"}));
}

TEST_F(Target, SuspendedControllerPollingLeavesTheControllerAlone) {
    Make(L"", 8);
    pad.Connect(0);
    Poll();
    // The controller's read count is the evidence here: an empty sink alone would not show whether
    // the pad had been read and its input dropped.
    const size_t reads = pad.Reads();
    EXPECT_FALSE(target->SuspendGameControllerPoll());
    Gamepad(0, Pad(VLINPUT_GAMEPAD_A));
    Poll(3);
    EXPECT_EQ(pad.Reads(), reads);
    EXPECT_EQ(sink.Take(), Texts{});
    // A new map does not lift the scene's suspension.
    target->ResetMapper(L"");
    Poll();
    EXPECT_EQ(pad.Reads(), reads);
    InputFormSet gamepad;
    gamepad.set(INPUT_FORM_GAMEPAD);
    target->ClearInputs(gamepad);
    Poll();
    EXPECT_EQ(pad.Resets(), 0) << "no controller reset while another thread may scan";
    EXPECT_TRUE(target->ResumeGameControllerPoll());
    // A was pressed during the suspension and never let go, so the first poll after resuming sends
    // it as a new press.
    Poll();
    EXPECT_EQ(sink.Take(), Texts{"p0 j0 +0x10"});
}

// Scale acts on the part beyond the dead zone: 20000 at 0.5 is 12151 * 0.5 + 7849 = 13924.5 before
// the division by 32767. At scale 2, 25000 becomes 17151 * 2 + 7849 = 42151, which is limited to
// 32767.
TEST(InputConversions, SticksTriggersAndFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct AnalogueCase {
        int v, deadzone;
        float scale, expected;
    } analogue[] = {
        {0, 7849, 1.0f, 0.0f},
        {7848, 7849, 1.0f, 0.0f},
        {-7848, 7849, 1.0f, 0.0f},
        {7849, 7849, 1.0f, 7849.0f / 32767.0f},
        {-7849, 7849, 1.0f, -7849.0f / 32767.0f},
        {32767, 7849, 1.0f, 1.0f},
        {-32768, 7849, 1.0f, -1.0f},
        {25000, 7849, 2.0f, 1.0f}, // past 32767: limited
        {20000, 7849, 0.5f, (12151.0f * 0.5f + 7849.0f) / 32767.0f},
    };
    for (const AnalogueCase& c : analogue)
        EXPECT_FLOAT_EQ(CVNInputTarget::ConvertVLInputToQVAnalogue(c.v, c.deadzone, c.scale), c.expected) << c.v;
    // A released trigger lies slightly below -1.0, and ConvertQVFloatToAnalogue then gives -32768
    // for it, the full lower end of the range.
    EXPECT_FLOAT_EQ(CVNInputTarget::ConvertVLInputToQVTrigger(0), -32768.0f / 32767.0f);
    EXPECT_FLOAT_EQ(CVNInputTarget::ConvertVLInputToQVTrigger(255), 1.0f);
    // Values beyond the ends are limited and fractions are cut towards zero. NaN needs its own
    // case, since C++ does not define its conversion to an integer.
    struct FloatCase {
        float v;
        int expected;
    } floats[] = {{0.0f, 0},        {1.0f, 32767}, {1.5f, 32767},   {-1.0f, -32767},
                  {-1.01f, -32768}, {0.5f, 16383}, {-0.5f, -16383}, {nan, 0}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(CVNInputTarget::ConvertQVFloatToAnalogue(c.v), c.expected) << c.v;
}

// With diagonals the angle decides, not each axis alone: 20000, 8000 is about 22 degrees and still
// right, and 20000, 9000 is about 24 and becomes up and right. Without diagonals the larger axis
// wins. The point 5000, 5000 is about 7071 from the centre and so inside the dead zone.
TEST(InputConversions, StickSectors) {
    struct Case {
        int x, y;
        bool diagonals;
        uint32_t bits; // up 1, down 2, left 4, right 8
    } cases[] = {
        {20000, 0, true, 8},        {20000, 20000, true, 9},   {0, 20000, true, 1},      {-20000, 20000, true, 5},
        {-20000, 0, true, 4},       {-20000, -20000, true, 6}, {0, -20000, true, 2},     {20000, -20000, true, 10},
        {20000, 8000, true, 8},     {20000, 9000, true, 9},    {20000, 19000, false, 8}, {19000, 20000, false, 1},
        {-20000, -19000, false, 4}, {5000, 5000, true, 0},     {7849, 0, true, 0},       {0, -7850, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVNInputTarget::ConvertGamepadStickToDPad(c.x, c.y, 7849, c.diagonals), c.bits)
            << c.x << "," << c.y << " diagonals " << c.diagonals;
}

// Printable keys use their ASCII codes, with letters in upper case only. For 142, 144 and 146 a
// scan value of 2 selects the right-hand key, while 143, 145 and 147 mean the right-hand key
// already. 152 is the first value past the table.
TEST(InputConversions, OnScreenKeyValues) {
    struct Case {
        uint32_t key, scan;
        eQVKeyCode code;
    } cases[] = {
        {8, 0, QVK_BACKSPACE},  {9, 0, QVK_TAB},        {13, 0, QVK_ENTER},
        {27, 0, QVK_ESCAPE},    {32, 0, QVK_SPACE},     {39, 0, QVK_QUOTE},
        {44, 0, QVK_COMMA},     {45, 0, QVK_MINUS},     {46, 0, QVK_PERIOD},
        {47, 0, QVK_SLASH},     {'0', 0, QVK_0},        {'9', 0, QVK_9},
        {59, 0, QVK_SEMICOLON}, {61, 0, QVK_EQUALS},    {'A', 0, QVK_A},
        {'Z', 0, QVK_Z},        {91, 0, QVK_LBRACKET},  {92, 0, QVK_BACKSLASH},
        {93, 0, QVK_RBRACKET},  {96, 0, QVK_BACKQUOTE}, {127, 0, QVK_DELETE},
        {128, 0, QVK_F1},       {139, 0, QVK_F12},      {140, 0, QVK_PRTSCR},
        {141, 0, QVK_CAPSLOCK}, {142, 0, QVK_LSHIFT},   {142, 2, QVK_RSHIFT},
        {143, 0, QVK_RSHIFT},   {144, 0, QVK_LCONTROL}, {144, 2, QVK_RCONTROL},
        {145, 0, QVK_RCONTROL}, {146, 0, QVK_LEFTALT},  {146, 2, QVK_RIGHTALT},
        {147, 0, QVK_RIGHTALT}, {148, 0, QVK_LEFT},     {149, 0, QVK_RIGHT},
        {150, 0, QVK_UP},       {151, 0, QVK_DOWN},     {'a', 0, QVK_NONE},
        {152, 0, QVK_NONE},     {0, 0, QVK_NONE},       {0xFFFFFFFFu, 0, QVK_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVNInputTarget::TranslateKeyCode(c.key, c.scan), c.code) << c.key << " scan " << c.scan;
}

// A vkeymap turns off the keys it does not name, and one mapped to none counts as off too, so A
// alone remains.
TEST_F(Target, VirtualKeyboardQueriesAndMapQueries) {
    Make(L"vj { count = 2; digital = true; } vkeymap { k.A -> k.A; k.B -> none; }", 8);
    EXPECT_TRUE(target->GetEnabledVirtualKeyboardKey('A'));
    EXPECT_FALSE(target->GetEnabledVirtualKeyboardKey('B')) << "mapped to none";
    EXPECT_FALSE(target->GetEnabledVirtualKeyboardKey('C')) << "disabled by the vkeymap";
    std::bitset<256> keys = target->GetEnabledVirtualKeyboardKeys();
    EXPECT_EQ(keys.count(), 1u);
    EXPECT_TRUE(keys.test('A'));
    EXPECT_TRUE(target->IsVirtualKeyboardNeeded());
    EXPECT_TRUE(target->IsVirtualJoystickDigital());
    EXPECT_EQ(target->GetVirtualJoystickCount(), 2);
    // The map stays the same and still says count = 2, so the joystick count must be worked out
    // from the control style as well as the map.
    target->OnInputSetup(SetupWithStyle(4));
    EXPECT_EQ(target->GetVirtualJoystickCount(), 0) << "no virtual joystick in style 4";
    target->FakeInputSetup();
    EXPECT_EQ(target->GetControlStyle(), 8);
    EXPECT_EQ(target->GetInputSetupCopy().controlsMask, 0xFFFF);
    EXPECT_EQ(target->GetCursorType(), 0);
    EXPECT_TRUE(target->CanSupportFocus());
}
