// The per-frame session driver on the injected clock: the initial start
// press, the frame-invalid timeout, native errors, the held start button,
// the toggles' debounce, the fake coin and the game events.

#include "StatesTestSupport.h"

#include "kite/platform/GLFWViewImpl.h"

#include <GLFW/glfw3.h>

namespace {

using statestest::SessionTest;

// Counts matches that do not overlap, since each search resumes behind the last match: "aa" is
// found twice in "aaaa". The part must not be empty, or the search would never move on.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The release needs strictly more than 150 ms: at 150 the button is still held, at 151 it is let
// go.
TEST_F(SessionTest, TheInitialStartIsReleasedAfterMoreThan150ms) {
    putInState(VorteluneScene::READY_TO_START);
    scene->requestGameStart();
    ASSERT_EQ(scene->state, VorteluneScene::STARTED_START_PRESSED);
    const uint32_t pressed = now;
    // The start has already sent its own calls, Start(-1,1) among them. They are dropped here so
    // that the exact comparisons below see only what the frames send.
    client.ClearCalls();
    now = pressed + 150;
    frame();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_START_PRESSED);
    EXPECT_EQ(client.Calls(), "");
    now = pressed + 151;
    frame();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(client.Calls(), "Start(-1,0)");
    // The one message comes from the request; letting the button go sends the page nothing.
    EXPECT_EQ(messages(), "gameRunning");
}

TEST_F(SessionTest, AMapWithoutAnInitialStartRunsAtOnce) {
    client.initialStart = false;
    putInState(VorteluneScene::READY_TO_START);
    scene->requestGameStart();
    frame();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    // Neither a press nor a release may appear. Other calls of the start are allowed, so the text
    // is searched instead of compared.
    EXPECT_EQ(client.Calls().find("Start("), std::string::npos) << client.Calls();
}

// The pause has to cancel the pending release. A second of frames is far more than the 150 ms
// hold, so a release still pending would set the game running again.
TEST_F(SessionTest, APauseWhileStartIsHeldStaysPausedAndThePageCanStartIt) {
    putInState(VorteluneScene::READY_TO_START);
    scene->requestGameStart();
    scene->backPressed();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_PAUSED);
    framesFor(1000);
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_PAUSED);
    // The second start goes straight to running, with no new press of the start button.
    scene->requestGameStart();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(messages(), "gameRunning,gamePaused,gameReady,gameRunning");
}

TEST_F(SessionTest, WaitForStartHoldsReadyUntilThePageStarts) {
    putInState(VorteluneScene::CONNECTED_PRE_AUDIO);
    scene->autostartDisabled = true;
    framesFor(3000);
    EXPECT_EQ(scene->state, VorteluneScene::READY_TO_START);
    // One of each, however many frames ran. Reading the messages also uses them up, so the check
    // at the end sees only the page's start.
    EXPECT_EQ(messages(), "gameReady,gamePaused");
    EXPECT_TRUE(log.Contains("Autostart disabled. Pausing."));
    scene->requestGameStart();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_START_PRESSED);
    EXPECT_EQ(messages(), "gameRunning");
}

TEST_F(SessionTest, NoValidPictureWithinTheTimeoutEndsTheSessionWithTO1) {
    putInState(VorteluneScene::CONNECTED_PRE_AUDIO);
    scene->uploadedFrame = 0;
    const uint32_t started = now;
    frame();
    EXPECT_TRUE(log.Contains("Frame invalid timer started"));
    // A valid frame in between stops the timer; its loss starts it again.
    now = started + 9000;
    scene->uploadedFrame = 1;
    // A valid frame on a live stream would move the session on to ready and start the game. With
    // the stream not live it only stops the timer.
    client.streamLive = false;
    frame();
    scene->uploadedFrame = 0;
    // The timer starts anew 9016 ms after the first start. Had the old one gone on, the error
    // would be due at 10001 ms after that start; now it is due at 19017.
    const uint32_t restarted = now + 16;
    now = restarted;
    frame();
    EXPECT_EQ(log.Count("Frame invalid timer started"), 2u);
    // Exactly 10000 ms is still within the timeout, one more is not.
    now = restarted + 10000;
    frame();
    EXPECT_EQ(messages(), "");
    now = restarted + 10001;
    frame();
    EXPECT_TRUE(log.Contains("The current frame number remained invalid for 10001ms, exceeding the 10000ms timeout. "
                             "Reporting a connection error."))
        << log.Dump();
    EXPECT_TRUE(log.Contains("Could not start game: Code: 'TO1', Message: 'A connection could not be established "
                             "with the server'"))
        << log.Dump();
    EXPECT_NE(messages().find("error"), std::string::npos);
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
}

TEST_F(SessionTest, ANativeErrorEndsTheSessionWithItsCode) {
    putInState(VorteluneScene::STARTED_RUNNING);
    client.errorCode = L"N42";
    client.errorMessage = L"the server went away";
    // The fake clears this flag when it is read, so finding it still set shows that the frame
    // stopped at the error.
    client.back = true;
    frame();
    EXPECT_TRUE(log.Contains("Could not start game: Code: 'N42', Message: 'the server went away'")) << log.Dump();
    EXPECT_NE(messages().find("error"), std::string::npos);
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    // Nothing else of the frame ran: the back press is still unread.
    EXPECT_TRUE(client.back);
}

TEST_F(SessionTest, StartHeldASecondCountsAsBackOncePerHold) {
    putInState(VorteluneScene::STARTED_RUNNING);
    client.hostStartHeld = true;
    // Just short of a second, then just past it: the pause must fall between the two checks.
    framesFor(990);
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    framesFor(30);
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_PAUSED);
    // Held on: no second pause, no repeated messages.
    framesFor(3000);
    // This read empties the messages, so the last check holds only those of the restart.
    EXPECT_EQ(messages(), "gamePaused,gameReady");
    EXPECT_EQ(log.Count("Start button held long enough to count as back button"), 1u);

    // Released and pressed again while paused: the game starts, and the
    // same hold does not pause it again.
    client.hostStartHeld = false;
    // The session sees the button only when it asks the client, so the release needs a frame of
    // its own before the next press.
    frame();
    client.hostStartHeld = true;
    frame();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    // State 7 is STARTED_PAUSED, the state the long hold left behind.
    EXPECT_TRUE(log.Contains("updateFrame : Start button pressed during state 7. Game will start triggered from "
                             "native, not UI"));
    framesFor(2000);
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(messages(), "gameRunning");
}

// Here the back press travels through the client's flag and a frame, not through a direct
// backPressed() call. No game is in play, so nothing is paused.
TEST_F(SessionTest, ControllerBackInReadyGoesToThePage) {
    putInState(VorteluneScene::READY_TO_START);
    scene->autostartDisabled = true;
    client.back = true;
    frame();
    EXPECT_TRUE(log.Contains("Controller back button pressed"));
    EXPECT_EQ(scene->state, VorteluneScene::READY_TO_START);
    EXPECT_EQ(messages(), "osButton");
}

// The keyboard requests come at 0, 50 and 101 ms: the second is dropped, the first and third pass.
TEST_F(SessionTest, TogglesCloserThanTheDebounceAreDropped) {
    putInState(VorteluneScene::STARTED_RUNNING);
    client.keyboard = 1;
    frame();
    now += 50;
    client.keyboard = 1;
    frame();
    now += 51;
    client.keyboard = 2;
    frame();
    EXPECT_EQ(log.Count("Keyboard toggle triggered"), 2u) << log.Dump();
    EXPECT_EQ(log.Count("Keyboard toggle ignored: debounce"), 1u);
    // Only in game focus.
    scene->focusMode = VorteluneScene::FOCUS_MODE_UI;
    // Long enough to rule out the debounce, so only the focus can explain the dropped request.
    now += 500;
    client.keyboard = 1;
    frame();
    EXPECT_EQ(log.Count("Keyboard toggle triggered"), 2u);

    client.debug = true;
    frame();
    // A debug press exactly 100 ms after the last one is still dropped.
    now += 100;
    client.debug = true;
    frame();
    EXPECT_EQ(log.Count("Debug toggle button pressed"), 1u);
}

TEST_F(SessionTest, AFakeCoinEveryTwentySecondsForATenthOfASecond) {
    putInState(VorteluneScene::STARTED_RUNNING);
    scene->fakeCoin = true;
    const uint32_t first = now;
    frame();
    std::vector<std::pair<uint32_t, std::string>> coins;
    for (int i = 0; i < 2600; ++i) { // 41.6 s at 16 ms
        now += 16;
        // Cleared before each frame, so that a recorded call belongs to the frame and time it is
        // stored with.
        client.ClearCalls();
        frame();
        if (!client.calls.empty())
            coins.emplace_back(now - first, client.Calls());
    }
    ASSERT_EQ(coins.size(), 4u);
    EXPECT_EQ(coins[0].second, "Coin(-1,1)");
    // Times are multiples of 16 ms. Step 1250 gives exactly 20000, which is not enough, so the
    // press falls on step 1251, at 20016.
    EXPECT_GT(coins[0].first, 20000u);
    EXPECT_LE(coins[0].first, 20016u);
    EXPECT_EQ(coins[1].second, "Coin(-1,0)");
    // By the same steps the release comes 112 ms after the press, the only multiple of 16 between
    // the two bounds.
    EXPECT_GT(coins[1].first - coins[0].first, 100u);
    EXPECT_LE(coins[1].first - coins[0].first, 116u);
    EXPECT_EQ(coins[2].second, "Coin(-1,1)");
    EXPECT_GT(coins[2].first - coins[0].first, 20000u);
    EXPECT_EQ(coins[3].second, "Coin(-1,0)");
    EXPECT_EQ(log.Count("Faking coin button press"), 2u);
}

TEST_F(SessionTest, OtherGameEventsAreLoggedAsJSONAndSendNothing) {
    putInState(VorteluneScene::STARTED_RUNNING);
    // Neither payload has the quoted score or fail key that ends a challenge in the states test;
    // the second has the word score, but without quotes.
    client.events.push_back(L"{\"event\":\"CHA\",\"data\":\"\\\"lives\\\":2\"}");
    client.events.push_back(L"{\"event\":\"CHA\",\"data\":\"score:1\"}");
    frame();
    frame();
    runQueuedTasks();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(countOf(log.Dump(), "Unrecognised challenge message: '{  \"type\": \"gameEvent\", \"event\": \""), 2u)
        << log.Dump();
    EXPECT_TRUE(log.Contains("Received JSON event : '{\"event\":\"CHA\",\"data\":\"score:1\"}'"));
}

TEST_F(SessionTest, CursorFollowsTheInputMapWhileRunning) {
    putInState(VorteluneScene::STARTED_RUNNING);
    scene->lastMouseTime = now; // not idle
    // GLFW's own window is needed to ask which cursor mode was really set.
    GLFWwindow* window = static_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView())->getWindow();
    ASSERT_NE(window, nullptr);
    // The server's cursor type byte: the window's cursor it gives.
    const struct {
        int type;
        bool captured;
        int glfwCursor;
    } cases[] = {{0, false, GLFW_CURSOR_NORMAL},  {1, false, GLFW_CURSOR_HIDDEN},  {2, false, GLFW_CURSOR_NORMAL},
                 {3, true, GLFW_CURSOR_DISABLED}, {4, true, GLFW_CURSOR_DISABLED}, {7, false, GLFW_CURSOR_NORMAL}};
    // The rows run on one scene, so 7 after 4 also shows that a captured pointer is let go again.
    for (const auto& c : cases) {
        client.cursorType = c.type;
        frame();
        EXPECT_EQ(scene->pointerCaptured, c.captured) << "cursor type " << c.type;
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), c.glfwCursor) << "cursor type " << c.type;
    }
    EXPECT_TRUE(log.Contains("Missing case in cursor function"));
    // Type 4 captures the pointer in a running game; in a paused one it must not.
    putInState(VorteluneScene::STARTED_PAUSED);
    client.cursorType = 4;
    frame();
    EXPECT_FALSE(scene->pointerCaptured);
}

} // namespace
