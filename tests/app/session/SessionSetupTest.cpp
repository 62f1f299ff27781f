// Game sessions of the internal test card ("noServer") in the main scene on
// the engine's real window, with the front end the echo page: the picture
// placed and drawn (read back from GL), the web view hidden and shown again,
// the teardown in order and once, a second request refused with N13, a
// simulated creation failure, no picture in time (TO1), and the request's
// options.

#include "SessionTestSupport.h"

#include "kite/ui/WebView.h"

#include "client/native/NativeVN.h"
#include "osa/OSAClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using sessiontest::SessionTest;

// The options table of the last test appends its text straight to this request, which is why each
// of its entries begins with an ampersand.
const wchar_t* const kTestcard = L"vortelune://noServer&frameRate=30";

// The test card's pixel at column c, row r (top row 0) of its 192 x 240.
vltest::Rgba CardPixel(int c, int r) {
    // The three moduli differ by one, so the channels drift apart as the index grows and a shifted
    // row or column gives another colour. Column 10 of row 2 has index 394 and the colour 138,
    // 139, 140.
    const int i = r * 192 + c;
    return vltest::Rgba{static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i % 255), static_cast<uint8_t>(i % 254),
                        255};
}

// A member of a page message: the texts arrive percent-encoded.
std::string Decoded(const nlohmann::json& message, const char* member) {
    // A member that is absent reads as an empty text, so the comparison in the test fails with the
    // whole message printed instead of throwing here.
    const std::string text = message.value(member, "");
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign; a shorter tail is copied as it
        // stands. In "Couldn%27t" the digits 27 are hex for 39, the apostrophe, and the extra step
        // of 2 with the loop's own leaves the index on the "t". Digits that are not hex would make
        // stoi throw.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The helpers look at the scene from three sides: who has the input, whether the web view hangs in
// the node tree, and whether a native client is published. The tests combine them because a
// session can change one without the others.
class TestcardSession : public SessionTest {
protected:
    // Needs the input focus on the page as well as the view in the tree, so it is false for a page
    // that stays up over a game that has the input.
    bool pageShown() const {
        return scene->focusMode == VorteluneScene::FOCUS_MODE_UI && scene->webView != nullptr &&
               scene->webView->getParent() == scene->nativeNode;
    }
    // Leaves the focus out on purpose: with the test style the page stays on screen while the game
    // has the input, and only the tree and the visible flag tell that.
    bool webViewOnScreen() const {
        return scene->webView != nullptr && scene->webView->getParent() == scene->nativeNode &&
               scene->webView->isVisible();
    }
    // The pointer is read under the scene's lock and only compared with null. The lock is released
    // on return, so the answer holds for that moment and the tests poll it through RunFramesUntil
    // where they wait for a change.
    bool sessionPublished() {
        WORMCritSectScopeRead hold(scene->nativeLock);
        return scene->nativeSession != nullptr;
    }
};

TEST_F(TestcardSession, TheCardIsDrawnInPlaceAndTheTeardownRunsOnceInOrder) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    scene->CreateGameView(kTestcard);
    // The state changes inside the call, before any frame has run; the game view itself is built
    // by a task that is still queued.
    EXPECT_EQ(scene->state, VorteluneScene::CONNECTED_PRE_AUDIO);
    ASSERT_TRUE(waitForPageMessages("webviewHidden", 1, 10000));
    ASSERT_TRUE(waitForPicture(10000));
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_GAME);
    // Hiding takes the view out of the node tree rather than only making it invisible, which is
    // why the helpers above test its parent.
    EXPECT_EQ(scene->webView->getParent(), nullptr);
    EXPECT_EQ(director->getFramesToDraw(), -1);
    RunFramesFor(200);

    // 192 x 240 shown at 4:5, fitted to the window and centred.
    const vltest::PixelBlock shown = captureFrame(2000);
    ASSERT_GT(shown.width, 0) << "no frame drawn";
    if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
        vltest::SavePNG(shown, std::string(dir) + "/session-testcard.png");
    // The smaller ratio fits the whole card. In an 800 x 600 window it is 600 / 240 = 2.5, so the
    // card is 480 wide, its left edge at 400 - 240 = 160 and its top edge at 300 + 300 = 600.
    const float W = static_cast<float>(shown.width), H = static_cast<float>(shown.height);
    const float scale = std::min(W / 192, H / 240);
    const float left = W / 2 - 96 * scale, top = H / 2 + 120 * scale; // window pixels, y up
    int off = 0, checked = 0;
    std::string first;
    // Steps of 7 rows and 5 columns give 35 x 39 = 1365 samples spread over the card, without a
    // check of each of its 46080 pixels.
    for (int r = 0; r < 240; r += 7) {
        for (int c = 0; c < 192; c += 5) {
            // The half puts the sample in the middle of the enlarged card pixel, away from its
            // edges. With the scale 2.5 and the left edge at 160, column 0 is read at x 161.
            const int x = static_cast<int>(left + (c + 0.5f) * scale);
            // Card rows count downwards and window rows upwards, so the row is subtracted from the
            // top edge.
            const int y = static_cast<int>(top - (r + 0.5f) * scale);
            ++checked;
            const vltest::Rgba got = shown.at(x, y);
            // The counter goes up only for a pixel that is off, and its old value is 0 just once,
            // so the text keeps the first mismatch while the count covers them all.
            if (!vltest::Near(got, CardPixel(c, r), 2) && off++ == 0)
                first = "card " + std::to_string(c) + "," + std::to_string(r) + " at " + std::to_string(x) + "," +
                        std::to_string(y) + ": " + vltest::ToString(got) + " for " + vltest::ToString(CardPixel(c, r));
        }
    }
    EXPECT_EQ(off, 0) << off << " of " << checked << " off; first " << first;
    // These columns need black bars at least 3 pixels wide, that is a window wider than 4:5;
    // otherwise a coordinate falls outside the block. At 800 x 600 they are 0, 157, 642 and 799.
    for (float x : {0.0f, left - 3, left + 192 * scale + 2, W - 1})
        for (float y : {0.0f, H / 2, H - 1})
            EXPECT_EQ(shown.at(static_cast<int>(x), static_cast<int>(y)), (vltest::Rgba{0, 0, 0, 255}))
                << "outside the picture at " << x << "," << y;

    // Two stops before the teardown ran: one teardown.
    scene->stopGameSession();
    // No frame runs between the two calls, so the second one meets a teardown that is queued but
    // has not run.
    scene->stopGameSession();
    EXPECT_TRUE(scene->teardownQueued);
    // Waits for the flag alone and runs no further frames, because the single last frame must
    // still be to come when the swap count is read and the capture is made.
    ASSERT_TRUE(RunFramesUntil([&] { return !scene->teardownQueued; }, 5000));
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_FALSE(sessionPublished());
    EXPECT_EQ(scene->gameSprite, nullptr);
    EXPECT_EQ(scene->gameTexture, nullptr);
    EXPECT_EQ(scene->uploadedFrame, 0);
    EXPECT_TRUE(pageShown());
    // One last frame, drawn without the picture, then none.
    const int swapsAtTeardown = swaps;
    // This has to catch the one frame drawn after the teardown; a width of 0 means that none came
    // in time.
    const vltest::PixelBlock cleared = captureFrame(2000);
    ASSERT_GT(cleared.width, 0) << "no last frame";
    EXPECT_EQ(cleared.at(cleared.width / 2, cleared.height / 2), (vltest::Rgba{0, 0, 0, 255}))
        << "the last frame cleared the picture";
    RunFramesFor(300);
    // The exact count works both ways: the captured frame is the one swap allowed, and a scene
    // that went on drawing would add more during the 300 ms.
    EXPECT_EQ(swaps, swapsAtTeardown + 1) << "frames drawn after the teardown";

    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 5000));
    // The wait above proves at least one message. The extra time lets a second one arrive, so that
    // the count of 1 means something.
    RunFramesFor(500);
    EXPECT_EQ(pageMessageCount("gameFinished"), 1);
    EXPECT_EQ(log.Count("All game-session sprites destroyed"), 1u);
    bool timed = false;
    for (const std::string& line : log.Lines())
        timed = timed || std::regex_search(line, std::regex("Game session cleared in [0-9]+ ms$"));
    EXPECT_TRUE(timed) << "the teardown's last line gives the time taken";
    // The test card is live at once: the state machine has started the game.
    EXPECT_TRUE(log.Contains("Shifting to NOT_RUNNING from 6") || log.Contains("Shifting to NOT_RUNNING from 5"))
        << log.Dump();
}

TEST_F(TestcardSession, ASecondRequestGetsN13AndStopsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    scene->CreateGameView(kTestcard);
    // The second request has to come as soon as the client is published: the refusal line checked
    // below names the state CONNECTED_PRE_AUDIO, and the state moves on once the game starts.
    ASSERT_TRUE(RunFramesUntil([this] { return sessionPublished(); }, 10000));

    scene->CreateGameView(L"vortelune://server=127.0.0.1&port=9&authToken=t0ps3cret");
    // The refusal stops the first session within the call. Only its teardown is left for later
    // frames.
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    ASSERT_TRUE(waitForPageMessages("error", 1, 5000));
    const nlohmann::json error = lastPageMessage("error");
    EXPECT_EQ(error.value("code", ""), "N13") << error.dump();
    EXPECT_EQ(Decoded(error, "message"), "Session request failed") << error.dump();
    EXPECT_EQ(Decoded(error, "debugInfo"), "Session requested while waiting for existing session") << error.dump();
    std::string refusal;
    for (const std::string& line : log.Lines())
        if (line.find("we are already running/waiting for one") != std::string::npos)
            refusal = line;
    // The line may name each request by its first option only, "noServer" for the running one and
    // "server" for the refused one. This check also proves that the line was found, without which
    // the next one would pass on an empty text.
    EXPECT_NE(refusal.find("we are already running/waiting for one: 1 (CONNECTED_PRE_AUDIO) / 'noServer'. This "
                           "request will be ignored. ('server')"),
              std::string::npos)
        << refusal;
    // The frame rate belongs to the running request and the token to the refused one, so the two
    // checks cover both URLs.
    EXPECT_EQ(refusal.find("frameRate"), std::string::npos) << "the session URL reached the log: " << refusal;
    EXPECT_FALSE(log.Contains("t0ps3cret"));

    ASSERT_TRUE(waitForTeardown(5000));
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 5000));
    EXPECT_TRUE(pageShown());
}

TEST_F(TestcardSession, AStopBeforeTheGameViewWasBuiltLeavesThePageUpAndNoSession) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    scene->CreateGameView(kTestcard);
    scene->stopGameSession(); // the set-up task has not run yet
    ASSERT_TRUE(waitForTeardown(5000));
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 5000));
    // Time for a set-up task that ran in spite of the stop to show itself by hiding the page or
    // publishing a client.
    RunFramesFor(500);
    EXPECT_TRUE(pageShown()) << "focusMode " << scene->focusMode;
    EXPECT_EQ(pageMessageCount("webviewHidden"), 0);
    EXPECT_EQ(pageMessageCount("gameFinished"), 1);
    EXPECT_FALSE(sessionPublished());
    EXPECT_EQ(scene->gameSprite, nullptr);
}

TEST_F(TestcardSession, ACreationFailureSendsItsCodeAndMessageAndLeavesNoSession) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    // The option stands twice: the first names the kind of request, the second carries the code to
    // simulate.
    const std::wstring request = L"vortelune://nativeCreationError&nativeCreationError=N04";
    scene->CreateGameView(request);
    // The failure is settled inside the call, so state and client can be checked before any frame
    // runs; the message to the page is waited for.
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_FALSE(sessionPublished());
    ASSERT_TRUE(waitForPageMessages("error", 1, 5000));
    const nlohmann::json error = lastPageMessage("error");
    EXPECT_EQ(error.value("code", ""), "N04") << error.dump();
    EXPECT_EQ(Decoded(error, "message"), "Couldn't create reporting target.") << error.dump();
    // The debug text is the request itself, whole, once its escapes are decoded.
    EXPECT_EQ(Decoded(error, "debugInfo"), "vortelune://nativeCreationError&nativeCreationError=N04") << error.dump();
    EXPECT_TRUE(log.Contains("Could not start game: Code: 'N04', Message: 'Couldn't create reporting target.'"));
    ASSERT_TRUE(waitForTeardown(5000));
    EXPECT_TRUE(pageShown());
    // The scene takes a new session afterwards.
    scene->CreateGameView(kTestcard);
    EXPECT_TRUE(RunFramesUntil([this] { return sessionPublished(); }, 10000));
}

// The test card without its picture: no valid frame ever comes. The states'
// clock is moved past the timeout rather than waited for.
TEST_F(TestcardSession, NoPictureWithinTheTimeoutSendsThePageTO1AndEndsTheSession) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    scene->CreateGameView(L"vortelune://noServer&frameRate=30&novideo=1");
    // The timer must have started on the real clock before the clock is moved. Moved earlier, the
    // start would be shifted as well and no time would seem to have passed.
    ASSERT_TRUE(RunFramesUntil([this] { return log.Contains("Frame invalid timer started"); }, 10000)) << log.Dump();
    RunFramesFor(200);
    EXPECT_EQ(pageMessageCount("error"), 0) << "an error before the timeout";
    // With 200 ms already run, the next reading lies about 10700 ms after the timer's start, which
    // is past the timeout.
    scene->stateClockForTests = [] { return OSA_ReadMillisecondTimer() + 10500; };
    ASSERT_TRUE(waitForPageMessages("error", 1, 5000)) << log.Dump();
    const nlohmann::json error = lastPageMessage("error");
    EXPECT_EQ(error.value("code", ""), "TO1") << error.dump();
    EXPECT_EQ(Decoded(error, "message"), "A connection could not be established with the server") << error.dump();
    EXPECT_EQ(Decoded(error, "debugInfo"), "A connection could not be established with the server") << error.dump();
    ASSERT_TRUE(waitForTeardown(5000));
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_FALSE(sessionPublished());
    EXPECT_TRUE(pageShown()) << "focusMode " << scene->focusMode;
    RunFramesFor(300);
    // The clock stays moved during the extra 300 ms, so a timeout that fired again after the
    // teardown would show as a second error.
    EXPECT_EQ(pageMessageCount("error"), 1);
}

TEST_F(TestcardSession, TheRequestsOptionsSetStyleSwapMetricsAndTheWebViewsFate) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    constexpr VorteluneScene::RedrawMode tiedSwap = VorteluneScene::REDRAW_MODE_TIED_SWAP;
    constexpr VorteluneScene::RedrawMode freeSwap = VorteluneScene::REDRAW_MODE_FREE_SWAP;
    struct Case {
        const wchar_t* options;
        GameStyle style;
        VorteluneScene::RedrawMode redrawMode;
        METRICS_FORMAT format;
        bool pageStays;
        const char* logLine;
        const char* notLogged; // a value of the request that no line may show
    };
    // The order of the rows matters, since all run in one scene that keeps its metrics address.
    // Before the row that gives an address, a request without metrics options expects the line
    // format; after it, the same kind of request expects the event hub format.
    const Case cases[] = {
        {L"", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_LINE, false, "", ""},
        {L"&challengeStyle=challenge", GAME_STYLE_INTRO, freeSwap, METRICS_FORMAT_LINE, false,
         "CreateGameView: non-compliant challengeStyle parameter 'challenge' should be 'intro'", ""},
        {L"&challengeStyle=intro", GAME_STYLE_INTRO, freeSwap, METRICS_FORMAT_LINE, false, "", ""},
        {L"&challengeStyle=tournament", GAME_STYLE_TOURNAMENT, freeSwap, METRICS_FORMAT_LINE, false, "", ""},
        {L"&challengeStyle=Intro", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_LINE, false,
         "CreateGameView: invalid challengeStyle parameter (5 characters): no game style", "Intro"},
        {L"&noVblank=false", GAME_STYLE_NONE, tiedSwap, METRICS_FORMAT_LINE, false, "", ""},
        {L"&noVblank=true", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_LINE, false, "", ""},
        {L"&metrics=false&metricsFormat=json", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_NONE, false, "", ""},
        {L"&diagnosticsFormat=eventhub", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_EVENTHUB, false, "", ""},
        {L"&diagnosticsURL=http%3A%2F%2F127.0.0.1%3A9%2Fm", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_EVENTHUB, false,
         "", ""},
        // Plain http to another machine by the telemetry rule (0.0.0.0 is
        // still this one's, should the rule let it through): refused, and
        // the address before it stays.
        {L"&diagnosticsURL=http%3A%2F%2F0.0.0.0%3A9%2Fd%3Fsig%3Ds1gV4lue", GAME_STYLE_NONE, freeSwap,
         METRICS_FORMAT_EVENTHUB, false, "Metrics address refused: 'http://0.0.0.0:9/d'", "s1gV4lue"},
        // The session's input map and touch layout are the request's
        // values too: the lines count them.
        {L"&control=map%20%7B%20k.Q%20-%3E%20k.W%3B%20%7D", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_EVENTHUB, false,
         "Input parser: Version 2 player 0 parsing 19 characters", "k.Q -> k.W"},
        {L"&gameProfile=%7B%22controls%22%3A%20%22t0uchL4yout", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_EVENTHUB,
         false, "Could not create touch button manager: JSON did not parse: Error: '", "t0uchL4yout"},
        {L"&waitForStart=no", GAME_STYLE_NONE, freeSwap, METRICS_FORMAT_EVENTHUB, true, "", ""},
        {L"&challengeStyle=test", GAME_STYLE_TEST, freeSwap, METRICS_FORMAT_EVENTHUB, true, "", ""},
    };
    for (const Case& c : cases) {
        const std::string what(c.options, c.options + std::wcslen(c.options));
        // Page messages pile up over the rows, so each row compares with the counts taken before
        // its own request.
        const int hiddenBefore = pageMessageCount("webviewHidden");
        const int finishedBefore = pageMessageCount("gameFinished");
        scene->CreateGameView(std::wstring(kTestcard) + c.options);
        ASSERT_TRUE(RunFramesUntil([this] { return sessionPublished(); }, 10000)) << what;
        RunFramesFor(300);
        EXPECT_EQ(scene->gameStyle, c.style) << what;
        EXPECT_EQ(scene->redrawMode.load(), c.redrawMode) << what;
        EXPECT_EQ(scene->metricsOutputFormat, c.format) << what;
        // The page staying up and the hidden message are checked together: a row whose page stays
        // must add no message, any other row exactly one.
        EXPECT_EQ(webViewOnScreen(), c.pageStays) << what;
        EXPECT_EQ(pageMessageCount("webviewHidden"), hiddenBefore + (c.pageStays ? 0 : 1)) << what;
        if (c.style == GAME_STYLE_TEST) {
            EXPECT_EQ(director->getFramesToDraw(), -1) << "the test style draws under the page";
            EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_GAME) << "and the game has the input";
        }
        if (*c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << what << "\n" << log.Dump();
        }
        // The log is not cleared between rows, so the value must be missing from the lines of
        // earlier rows too, and from the row's own expected line. "Intro" passes although an
        // earlier line says 'intro', because the case differs.
        if (*c.notLogged) {
            EXPECT_FALSE(log.Contains(c.notLogged)) << what << "\n" << log.Dump();
        }
        scene->stopGameSession();
        ASSERT_TRUE(waitForTeardown(5000)) << what;
        ASSERT_TRUE(waitForPageMessages("gameFinished", finishedBefore + 1, 5000)) << what;
        // The next row must start with the page up and in focus, or its own hiding of the page
        // could not be told from this one's.
        ASSERT_TRUE(RunFramesUntil([this] { return pageShown(); }, 3000)) << what;
    }
    // One row set this address. The refused one and the rows after it, which give none, must have
    // left it alone.
    EXPECT_EQ(scene->metricsURL, "http://127.0.0.1:9/m") << "decoded, and kept by the requests without one";
}

} // namespace
