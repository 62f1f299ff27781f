// The session's transitions: a table of (state, trigger) to (state,
// messages to the page, calls on the native client), the window going to
// the background in every state, the names and the controller-poll rule.

#include "StatesTestSupport.h"

#include "kite/2d/Sprite.h"

namespace {

using statestest::SessionTest;
using Stage = VorteluneScene::StartGameStage;

// The three frame triggers make the same frame() call and differ only in the flags the test sets
// before it.
enum class Trigger { Start, Pause, Back, Background, Frame, FrameAutostartOff, FrameNotLive };

// Names a trigger for the failure trace. The switch has no default, so a compiler that warns about
// unhandled enumerators points out a new trigger without a name.
const char* triggerName(Trigger t) {
    switch (t) {
    case Trigger::Start: return "page start";
    case Trigger::Pause: return "pauseGame";
    case Trigger::Back: return "back";
    case Trigger::Background: return "background";
    case Trigger::Frame: return "frame";
    case Trigger::FrameAutostartOff: return "frame (waitForStart)";
    case Trigger::FrameNotLive: return "frame (stream not live)";
    }
    return "?";
}

// Lies outside the stages, which is why a row's target is an int. It also turns off the check for
// no calls at all.
constexpr int kAnyState = -1;

// One row: put the session in a state with a game style, fire one trigger, then compare the state,
// the messages and the calls.
struct Transition {
    Stage from;
    GameStyle style;
    Trigger trigger;
    int to; // kAnyState: the session's teardown decides
    // Compared in full and in order, joined by commas; "" means that the page hears nothing.
    const char* messages;
    // Only a part has to match, so "PauseGame" also accepts a list with a Start(-1,0) before it.
    const char* calls; // a part of the client's calls; "" for none at all
};

// The first row shows how much one frame can do: it reports ready, autostarts and stops at
// STARTED_START_PRESSED, because the start button must still be held for a while. In the intro
// states a pause leaves the state as it is, so there only the messages and calls tell a pause from
// a refusal. A game of GAME_STYLE_TEST cannot be paused at all.
const Transition kTransitions[] = {
    // The first valid picture: ready, then autostart or the wait.
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::Frame, VorteluneScene::STARTED_START_PRESSED,
     "gameReady,gameRunning", "TakeOverPause ResumeGame(0) Start(-1,1) BeginHUDTimers"},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::FrameAutostartOff, VorteluneScene::READY_TO_START,
     "gameReady,gamePaused", "PauseGame"},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::FrameNotLive, VorteluneScene::CONNECTED_PRE_AUDIO,
     "", ""},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_INTRO, Trigger::Frame, VorteluneScene::SHOWING_INTRO_ANIM_COUNT,
     "gameReady,gamePaused,gameRunning", "PauseGame"},
    // The page's start.
    {VorteluneScene::READY_TO_START, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::STARTED_START_PRESSED,
     "gameRunning", "TakeOverPause ResumeGame(0) Start(-1,1) BeginHUDTimers"},
    {VorteluneScene::READY_TO_START, GAME_STYLE_TOURNAMENT, Trigger::Start, VorteluneScene::SHOWING_INTRO_ANIM_COUNT,
     "gamePaused,gameRunning", "PauseGame"},
    {VorteluneScene::SHOWING_INTRO_ANIM_COUNT, GAME_STYLE_INTRO, Trigger::Start,
     VorteluneScene::SHOWING_INTRO_ANIM_COUNT, "gameRunning", "ResumeGame(1)"},
    {VorteluneScene::SHOWING_INTRO_ANIM_GO, GAME_STYLE_INTRO, Trigger::Start, VorteluneScene::SHOWING_INTRO_ANIM_GO,
     "gameRunning", "ResumeGame(0)"},
    {VorteluneScene::STARTED_PAUSED, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::STARTED_RUNNING, "gameRunning",
     "ResumeGame(0)"},
    {VorteluneScene::STARTED_START_PRESSED, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::STARTED_START_PRESSED, "",
     ""},
    {VorteluneScene::NOT_RUNNING, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::NOT_RUNNING, "", ""},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::CONNECTED_PRE_AUDIO, "", ""},
    {VorteluneScene::STARTED_RUNNING, GAME_STYLE_NONE, Trigger::Start, VorteluneScene::STARTED_RUNNING, "", ""},
    {VorteluneScene::CHALLENGE_COMPLETE, GAME_STYLE_INTRO, Trigger::Start, VorteluneScene::CHALLENGE_COMPLETE, "", ""},
    // Pausing.
    {VorteluneScene::STARTED_RUNNING, GAME_STYLE_NONE, Trigger::Pause, VorteluneScene::STARTED_PAUSED,
     "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::STARTED_START_PRESSED, GAME_STYLE_NONE, Trigger::Pause, VorteluneScene::STARTED_PAUSED,
     "gamePaused,gameReady", "Start(-1,0) PauseGame"},
    {VorteluneScene::SHOWING_INTRO_ANIM_COUNT, GAME_STYLE_INTRO, Trigger::Pause,
     VorteluneScene::SHOWING_INTRO_ANIM_COUNT, "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::CHALLENGE_COMPLETE, GAME_STYLE_INTRO, Trigger::Pause, VorteluneScene::CHALLENGE_COMPLETE, "", ""},
    {VorteluneScene::NOT_RUNNING, GAME_STYLE_NONE, Trigger::Pause, VorteluneScene::NOT_RUNNING, "", ""},
    {VorteluneScene::STARTED_RUNNING, GAME_STYLE_TEST, Trigger::Pause, VorteluneScene::STARTED_RUNNING, "", ""},
    // Back: pauses a game in play, goes to the page otherwise.
    {VorteluneScene::READY_TO_START, GAME_STYLE_NONE, Trigger::Back, VorteluneScene::READY_TO_START, "osButton", ""},
    {VorteluneScene::STARTED_PAUSED, GAME_STYLE_NONE, Trigger::Back, VorteluneScene::STARTED_PAUSED, "osButton", ""},
    {VorteluneScene::NOT_RUNNING, GAME_STYLE_NONE, Trigger::Back, VorteluneScene::NOT_RUNNING, "osButton", ""},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::Back, VorteluneScene::CONNECTED_PRE_AUDIO,
     "osButton", ""},
    {VorteluneScene::STARTED_RUNNING, GAME_STYLE_NONE, Trigger::Back, VorteluneScene::STARTED_PAUSED,
     "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::SHOWING_INTRO_ANIM_GO, GAME_STYLE_INTRO, Trigger::Back, VorteluneScene::SHOWING_INTRO_ANIM_GO,
     "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::CHALLENGE_COMPLETE, GAME_STYLE_INTRO, Trigger::Back, kAnyState, "", ""},
    // The window minimised, in every state.
    {VorteluneScene::NOT_RUNNING, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::NOT_RUNNING, "", ""},
    {VorteluneScene::CONNECTED_PRE_AUDIO, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::CONNECTED_PRE_AUDIO, "",
     ""},
    {VorteluneScene::READY_TO_START, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::READY_TO_START, "", ""},
    {VorteluneScene::SHOWING_INTRO_ANIM_COUNT, GAME_STYLE_INTRO, Trigger::Background,
     VorteluneScene::SHOWING_INTRO_ANIM_COUNT, "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::SHOWING_INTRO_ANIM_GO, GAME_STYLE_INTRO, Trigger::Background,
     VorteluneScene::SHOWING_INTRO_ANIM_GO, "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::STARTED_START_PRESSED, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::STARTED_PAUSED,
     "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::STARTED_RUNNING, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::STARTED_PAUSED,
     "gamePaused,gameReady", "PauseGame"},
    {VorteluneScene::STARTED_PAUSED, GAME_STYLE_NONE, Trigger::Background, VorteluneScene::STARTED_PAUSED, "", ""},
    {VorteluneScene::CHALLENGE_COMPLETE, GAME_STYLE_INTRO, Trigger::Background, kAnyState, "", ""},
};

// Runs every row on the same scene and client, so whatever a row depends on has to be set again
// before its trigger.
TEST_F(SessionTest, TransitionsByStateAndTrigger) {
    for (const Transition& t : kTransitions) {
        // The checks are the same lines for every row; the trace tells which row failed.
        SCOPED_TRACE(std::string(VorteluneScene::getStateName(t.from)) + " + " + triggerName(t.trigger) + " (style " +
                     std::to_string(t.style) + ")");
        // Each row from a fresh start: the intro's queued work from an
        // earlier row is run and forgotten first.
        runQueuedTasks();
        putInState(t.from);
        scene->gameStyle = t.style;
        // This flag and the next are set in each row, not just where they matter, so that one
        // row's setting cannot reach the next.
        scene->autostartDisabled = t.trigger == Trigger::FrameAutostartOff;
        client.streamLive = t.trigger != Trigger::FrameNotLive;
        scene->uploadedFrame = 1;
        scene->startHeldSince = 0;
        // Called for its side effect: it skips what was logged so far. Together with the cleared
        // calls it has to come right before the trigger, after all the set-up.
        messages();
        client.ClearCalls();

        switch (t.trigger) {
        case Trigger::Start: scene->requestGameStart(); break;
        case Trigger::Pause: scene->pauseGame(); break;
        case Trigger::Back: scene->backPressed(); break;
        case Trigger::Background: scene->applicationDidEnterBackground(); break;
        case Trigger::Frame:
        case Trigger::FrameAutostartOff:
        case Trigger::FrameNotLive: frame(); break;
        }
        // Names are compared instead of numbers, so that a failure is readable. The std::string
        // makes it a comparison of text, not of pointers.
        if (t.to != kAnyState)
            EXPECT_EQ(VorteluneScene::getStateName(scene->state),
                      std::string(VorteluneScene::getStateName(static_cast<Stage>(t.to))));
        EXPECT_EQ(messages(), t.messages);
        // A known target with "" demands an empty list. With kAnyState the "" goes to the search
        // below, which finds it in any text, so the calls are left open.
        if (std::string(t.calls).empty() && t.to != kAnyState)
            EXPECT_EQ(client.Calls(), "");
        else
            EXPECT_NE(client.Calls().find(t.calls), std::string::npos)
                << "calls: '" << client.Calls() << "', expected to hold: '" << t.calls << "'";
    }
}

// Each request comes in a state that does not allow it and must leave only a log line. The numbers
// in those lines are the states: 2 is READY_TO_START, 5 STARTED_START_PRESSED and 6
// STARTED_RUNNING.
TEST_F(SessionTest, RefusedRequestsAreLoggedAndChangeNothing) {
    putInState(VorteluneScene::STARTED_RUNNING);
    scene->requestGameStart();
    EXPECT_TRUE(log.Contains("requestGameStart: received start request, but it makes no sense in this context (6)."))
        << log.Dump();
    putInState(VorteluneScene::CHALLENGE_COMPLETE);
    scene->pauseGame();
    EXPECT_TRUE(log.Contains("Trying to pause game when it's completed a challenge - will get stuck!"));
    putInState(VorteluneScene::NOT_RUNNING);
    scene->pauseGame();
    EXPECT_TRUE(log.Contains("Trying to pause game when it's not actually running."));
    putInState(VorteluneScene::STARTED_RUNNING);
    scene->finishCurrentAnim();
    EXPECT_TRUE(log.Contains("Animation sequence finished but We don't think we're showing an anim...: 6"));
    putInState(VorteluneScene::STARTED_START_PRESSED);
    // startGame() checks the state itself, apart from the check in requestGameStart().
    scene->startGame();
    EXPECT_TRUE(log.Contains("StartGame: Trying to start game that is not ready or paused. (state 5)"));
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_START_PRESSED);
    EXPECT_EQ(messages(), "");

    // Without a native client nothing starts, pauses or resumes.
    scene->sessionClientForTests = nullptr;
    // Ready would normally allow a start, so the missing client is the only reason left to refuse
    // it.
    putInState(VorteluneScene::READY_TO_START);
    scene->startGame();
    EXPECT_TRUE(log.Contains("Start Game: Trying to start game when we don't have a native session. State 2"));
    scene->pauseGame();
    EXPECT_TRUE(log.Contains("Trying to pause game when we don't have a native session"));
    scene->takeOverPauseControl();
    EXPECT_TRUE(log.Contains("Tried to take over pause control with no NativeVN!"));
    scene->relinquishPauseControl();
    EXPECT_TRUE(log.Contains("Tried to relinquish pause control with no NativeVN!"));
    EXPECT_EQ(scene->state, VorteluneScene::READY_TO_START);
    EXPECT_EQ(messages(), "");
}

TEST_F(SessionTest, TransitionsAreLoggedAndSetTheControllerPoll) {
    // Without this the fake leaves both poll calls out of its list.
    client.recordPolls = true;
    // The controller is polled only from the intro's "go" to the running game, and suspended in
    // the other states. The first three rows all expect SuspendPoll: the call is made on each
    // transition, even if the poll is already suspended.
    const struct {
        Stage to;
        const char* poll;
    } cases[] = {
        {VorteluneScene::CONNECTED_PRE_AUDIO, "SuspendPoll"},
        {VorteluneScene::READY_TO_START, "SuspendPoll"},
        {VorteluneScene::SHOWING_INTRO_ANIM_COUNT, "SuspendPoll"},
        {VorteluneScene::SHOWING_INTRO_ANIM_GO, "ResumePoll"},
        {VorteluneScene::STARTED_START_PRESSED, "ResumePoll"},
        {VorteluneScene::STARTED_RUNNING, "ResumePoll"},
        {VorteluneScene::STARTED_PAUSED, "SuspendPoll"},
        {VorteluneScene::CHALLENGE_COMPLETE, "SuspendPoll"},
        {VorteluneScene::NOT_RUNNING, "SuspendPoll"},
    };
    // Taken from the scene, because the first log line names whatever state the set-up left.
    Stage from = scene->state;
    for (const auto& c : cases) {
        client.ClearCalls();
        scene->setGameReadyState(c.to);
        // An exact match: a transition makes this one call on the client and no other.
        EXPECT_EQ(client.Calls(), c.poll) << VorteluneScene::getStateName(c.to);
        const std::string line = std::string("Client state transition: ") + VorteluneScene::getStateName(from) + " (" +
                                 std::to_string(from) + ") to " + VorteluneScene::getStateName(c.to) + " (" +
                                 std::to_string(c.to) + ")";
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Dump();
        from = c.to;
    }
    // A state out of range changes it but touches no poll.
    client.ClearCalls();
    // No stage has the value 9. The state is taken over all the same, and the calls below then
    // reach the branches for unknown states.
    scene->setGameReadyState(static_cast<Stage>(9));
    EXPECT_EQ(client.Calls(), "");
    EXPECT_STREQ(VorteluneScene::getStateName(static_cast<Stage>(9)), "Unknown state");
    // Checks the lower end too, so that a negative value does not reach for a name that is not
    // there.
    EXPECT_STREQ(VorteluneScene::getStateName(static_cast<Stage>(-1)), "Unknown state");
    scene->backPressed();
    EXPECT_TRUE(log.Contains("Unrecognised game state 9 when releasing a key"));
    scene->requestGameStart();
    EXPECT_TRUE(log.Contains("requestGameStart: Unimplemented case statement"));
}

TEST_F(SessionTest, PauseAndResumeTimeTheStateAndTheSceneTree) {
    putInState(VorteluneScene::STARTED_RUNNING);
    // The injected clock stands still between assignments, so stateTime can be compared exactly.
    now = 200000;
    scene->pauseGame();
    EXPECT_EQ(scene->stateTime, 200000u);
    // The scene runs on (its queued tasks), its children stop.
    EXPECT_TRUE(scene->isRunning());
    now = 230000;
    scene->requestGameStart();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    // After 30 seconds of pause the state's time is the moment of the resume, not the old start
    // moved on.
    EXPECT_EQ(scene->stateTime, 230000u);
    EXPECT_EQ(messages(), "gamePaused,gameReady,gameRunning");
}

TEST_F(SessionTest, FirstStartBlackensTheWholePicture) {
    putInState(VorteluneScene::READY_TO_START);
    // Emptied first, so that startGame() has to size the buffer itself: 8 by 8 pixels of 4 bytes,
    // 256 in all, as in the fixture's texture.
    scene->frameBuffer.clear();
    scene->startGame();
    ASSERT_EQ(scene->frameBuffer.size(), 8u * 8u * 4u);
    // The fixture's texture is all 0xFF, so zeros cannot be a copy of it. ASSERT ends the test at
    // the first wrong byte instead of reporting each one.
    for (uint8_t byte : scene->frameBuffer)
        ASSERT_EQ(byte, 0);
}

TEST_F(SessionTest, ChallengeIntroRunsToTheGameAndItsEndPlaysTheOutro) {
    std::function<void()> resume, finished;
    // The hook stands in for the overlay: it keeps both callbacks, and the test decides when the
    // count and the whole intro are over.
    scene->challengeOverlays.intro = [&](std::function<void()> r, std::function<void()> f) {
        resume = r;
        finished = f;
        return 3000;
    };
    int cleanups = 0;
    scene->challengeOverlays.cleanup = [&] { ++cleanups; };
    putInState(VorteluneScene::READY_TO_START);
    // With GAME_STYLE_NONE the same request would press start at once and skip the intro.
    scene->gameStyle = GAME_STYLE_INTRO;
    scene->requestGameStart();
    runQueuedTasks();
    // Calling an empty std::function throws, so the test stops here if the intro never ran.
    ASSERT_TRUE(resume && finished);
    EXPECT_EQ(scene->state, VorteluneScene::SHOWING_INTRO_ANIM_COUNT);
    client.ClearCalls();
    // The end of the count: the game resumes behind the "go" part of the intro.
    resume();
    EXPECT_EQ(scene->state, VorteluneScene::SHOWING_INTRO_ANIM_GO);
    EXPECT_EQ(client.Calls(), "TakeOverPause ResumeGame(0)");
    // The end of the intro leads straight to STARTED_RUNNING, without the held start button, and
    // removes the overlay exactly once.
    finished();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(cleanups, 1);
    EXPECT_NE(client.Calls().find("BeginHUDTimers"), std::string::npos);
    // The intro pauses the game before it reports it running. Neither callback adds a message.
    EXPECT_EQ(messages(), "gamePaused,gameRunning");

    // The score event: CHALLENGE_COMPLETE, "challengeEnd", then the outro;
    // the game ends when the outro does.
    std::function<void()> outroDone;
    scene->challengeOverlays.outro = [&](std::function<void()> f) {
        outroDone = f;
        return 2001;
    };
    // The quoted score key marks the end of the challenge. The frame takes the event from the
    // client, and the queued tasks then run what it set off.
    client.events.push_back(L"{\"event\":\"CHA\",\"data\":\"\\\"score\\\":1200\"}");
    frame();
    runQueuedTasks();
    EXPECT_EQ(scene->state, VorteluneScene::CHALLENGE_COMPLETE);
    EXPECT_EQ(messages(), "challengeEnd");
    EXPECT_TRUE(log.Contains("Challenge Complete: Received (score) : Transition from 6")) << log.Dump();
    ASSERT_TRUE(outroDone);
    // Fading over two seconds: after a few frames the picture still shows.
    EXPECT_GT(scene->gameSprite->getOpacity(), 200);
}

TEST_F(SessionTest, AnOutroOfNoLengthFadesAtOnce) {
    // The end callback is ignored, so nothing ends the outro and the session stays in
    // CHALLENGE_COMPLETE for the checks.
    scene->challengeOverlays.outro = [](std::function<void()>) { return 0; };
    putInState(VorteluneScene::STARTED_RUNNING);
    scene->gameStyle = GAME_STYLE_INTRO;
    // A failed challenge ends like a scored one, with the same message to the page; only the log
    // line differs.
    client.events.push_back(L"{\"event\":\"CHA\",\"data\":\"\\\"fail\\\":true\"}");
    frame();
    runQueuedTasks();
    EXPECT_EQ(scene->state, VorteluneScene::CHALLENGE_COMPLETE);
    EXPECT_TRUE(log.Contains("Challenge Complete: Received (failed)"));
    EXPECT_EQ(messages(), "challengeEnd");
    // A wrapped length would fade over weeks and leave it opaque.
    EXPECT_EQ(scene->gameSprite->getOpacity(), 0);
}

} // namespace
