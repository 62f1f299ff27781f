// Bursts of session commands from one page script, against the internal test
// card: the requests arrive while the set-up or teardown of an earlier one is
// still queued, and each is judged against the state that queued work leads
// to. Whatever the burst, it ends with one session the page can end, or
// none, and the page's messages say which.

#include "SessionTestSupport.h"

#include "kite/ui/WebView.h"

#include "client/native/NativeVN.h"
#include "osa/OSAStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using sessiontest::JsString;
using sessiontest::SessionTest;

const char* const kRequest = "vortelune://noServer&frameRate=30";
const char* const kEnd = "vortelune://endgame";

// The request with a "mark" option of its own, to tell it from the others.
std::string Marked(size_t mark) { return std::string(kRequest) + "&mark=" + std::to_string(mark); }

class SessionRequestBurst : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The real client, noting which request made it.
        VorteluneScene::SetNativeClientFactoryForTests(
            [this](const std::wstring& url, const std::wstring& map, GameStyle style, PlatformController* controller,
                   float fps, KeyboardType keyboard, COSAEvent* health) {
                madeClients.push_back(toString(VorteluneConnection::NativeVN::GetURLOption(url, L"mark")));
                return new VorteluneConnection::NativeVN(url, map, style, controller, fps, keyboard, health);
            });
    }
    void TearDown() override {
        SessionTest::TearDown();
        VorteluneScene::SetNativeClientFactoryForTests(nullptr);
    }
    // The "mark" of each request that made a native client, in order.
    std::vector<std::string> madeClients;

    bool sessionPublished() {
        WORMCritSectScopeRead hold(scene->nativeLock);
        return scene->nativeSession != nullptr;
    }
    bool pageShown() const {
        return scene->focusMode == VorteluneScene::FOCUS_MODE_UI && scene->webView != nullptr &&
               scene->webView->getParent() == scene->nativeNode;
    }
    // One script posting every command in turn, as a page would.
    void pageRunsScript(const std::vector<std::string>& commands) {
        std::string script;
        for (const std::string& c : commands)
            script += "window.webkit.messageHandlers.vortelune.postMessage(" + JsString(c) + ");";
        scene->webView->evaluateJS(script);
    }
    // Page messages of `type` from index `from` on.
    int countFrom(size_t from, const std::string& type) const {
        const std::vector<nlohmann::json> all = pageMessages();
        int n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].is_object() && all[i].value("type", "") == type ? 1 : 0;
        return n;
    }
    std::string typesFrom(size_t from) const {
        const std::vector<nlohmann::json> all = pageMessages();
        std::string text;
        for (size_t i = from; i < all.size(); ++i)
            text += (text.empty() ? "" : ",") + (all[i].is_object() ? all[i].value("type", "?") : "?");
        return text;
    }
    // The page's "error" and "gameFinished" messages from index `from` on,
    // in order, as "E" and "F".
    std::string answersFrom(size_t from) const {
        const std::vector<nlohmann::json> all = pageMessages();
        std::string text;
        for (size_t i = from; i < all.size(); ++i) {
            const std::string type = all[i].is_object() ? all[i].value("type", "") : "";
            text += type == "error" ? "E" : (type == "gameFinished" ? "F" : "");
        }
        return text;
    }
    // Every "error" from index `from` on is the refusal of a request that
    // came while another session ran, starts or ends, in the page's words.
    void expectOnlyRefusalsFrom(size_t from) const {
        const std::vector<nlohmann::json> all = pageMessages();
        for (size_t i = from; i < all.size(); ++i) {
            if (!all[i].is_object() || all[i].value("type", "") != "error")
                continue;
            EXPECT_EQ(all[i].value("code", ""), "N13") << all[i].dump();
            EXPECT_EQ(all[i].value("message", ""), "Session%20request%20failed") << all[i].dump();
            EXPECT_EQ(all[i].value("debugInfo", ""),
                      "Session%20requested%20while%20waiting%20for%20existing%20session")
                << all[i].dump();
        }
    }
    // Nothing of a session is left and the page shows.
    void expectNoSession() {
        EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
        EXPECT_FALSE(sessionPublished()) << "a native client outlived its session";
        EXPECT_FALSE(scene->setupQueued);
        EXPECT_TRUE(scene->deferredSessionCommands.empty());
        EXPECT_TRUE(pageShown()) << "focusMode " << scene->focusMode;
        EXPECT_EQ(scene->gameSprite, nullptr);
    }
    // One request is one session, and the page ends it.
    void pageStartsAndEndsOneSession() {
        const size_t from = pageMessages().size();
        pagePosts(kRequest);
        ASSERT_TRUE(gameRunsWithThePageHidden()) << typesFrom(from);
        pagePosts(kEnd);
        ASSERT_TRUE(RunFramesUntil([&] { return countFrom(from, "gameFinished") >= 1; }, 5000)) << typesFrom(from);
        ASSERT_TRUE(waitForTeardown(5000));
        EXPECT_EQ(countFrom(from, "error"), 0) << typesFrom(from);
        EXPECT_EQ(countFrom(from, "gameFinished"), 1) << typesFrom(from);
    }
    // A session of the page's: its game is running, the page hidden.
    bool gameRunsWithThePageHidden() {
        return RunFramesUntil(
            [&] {
                return scene->state == VorteluneScene::STARTED_RUNNING && sessionPublished() &&
                       scene->focusMode == VorteluneScene::FOCUS_MODE_GAME;
            },
            10000);
    }
};

struct Burst {
    const char* name;
    bool sessionFirst; // a session runs before the script
    std::vector<std::string> script;
    bool survivor; // one session runs at the end
    int errors; // "error" N13 answers
    int finished; // "gameFinished" before the page ends a survivor
};

TEST_F(SessionRequestBurst, EveryBurstEndsInOneSessionThePageCanEndOrNone) {
    const std::vector<std::string> ten(10, kRequest);
    std::vector<std::string> tenAndEnd = ten;
    tenAndEnd.push_back(kEnd);
    const Burst bursts[] = {
        // 1 starts; 2 is refused and stops 1; 3 comes during 1's teardown
        // and starts once it has run.
        {"three requests", false, {kRequest, kRequest, kRequest}, true, 1, 1},
        // Pairs as above: 9 starts, 10 stops it.
        {"ten requests", false, ten, false, 5, 5},
        {"ten requests and an end", false, tenAndEnd, false, 5, 5},
        // The end is judged against the session 3 that the burst leads to.
        {"three requests and an end", false, {kRequest, kRequest, kRequest, kEnd}, false, 1, 2},
        // Two ends wait behind 3 and act in their turn: the first ends 3.
        {"three requests and two ends", false, {kRequest, kRequest, kRequest, kEnd, kEnd}, false, 1, 2},
        // The end reaches a session whose set-up is still queued.
        {"a request and an end", false, {kRequest, kEnd}, false, 0, 1},
        // A request during the running session's teardown starts a new one.
        {"an end and a request", true, {kEnd, kRequest}, true, 0, 1},
    };
    ASSERT_NO_FATAL_FAILURE(startScene());
    for (const Burst& b : bursts) {
        SCOPED_TRACE(b.name);
        if (b.sessionFirst) {
            pagePosts(kRequest);
            ASSERT_TRUE(gameRunsWithThePageHidden()) << "state " << scene->state;
        }
        const size_t from = pageMessages().size();
        log.Clear();
        pageRunsScript(b.script);
        // The page hears of every answer; the survivor's game runs.
        ASSERT_TRUE(RunFramesUntil(
            [&] {
                return countFrom(from, "error") >= b.errors && countFrom(from, "gameFinished") >= b.finished &&
                       (!b.survivor || countFrom(from, "gameRunning") >= 1);
            },
            15000))
            << typesFrom(from);
        RunFramesFor(600); // nothing more comes
        EXPECT_EQ(countFrom(from, "error"), b.errors) << typesFrom(from);
        EXPECT_EQ(countFrom(from, "gameFinished"), b.finished) << typesFrom(from);
        for (const nlohmann::json& m : pageMessages()) {
            if (m.value("type", "") == "error") {
                EXPECT_EQ(m.value("code", ""), "N13") << m.dump();
            }
        }
        if (b.survivor) {
            EXPECT_EQ(countFrom(from, "gameReady"), 1) << typesFrom(from);
            EXPECT_EQ(countFrom(from, "webviewHidden"), 1) << typesFrom(from);
            EXPECT_TRUE(gameRunsWithThePageHidden()) << "state " << scene->state << ", " << typesFrom(from);
            // The page ends it.
            const int finishedBefore = countFrom(from, "gameFinished");
            pagePosts(kEnd);
            ASSERT_TRUE(RunFramesUntil([&] { return countFrom(from, "gameFinished") > finishedBefore; }, 5000))
                << typesFrom(from);
        } else {
            EXPECT_EQ(countFrom(from, "gameReady"), 0) << typesFrom(from);
        }
        ASSERT_TRUE(waitForTeardown(5000)) << "state " << scene->state << ", " << typesFrom(from);
        RunFramesFor(300);
        EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
        EXPECT_FALSE(sessionPublished()) << "a native client outlived its session";
        EXPECT_TRUE(pageShown()) << "focusMode " << scene->focusMode;
        EXPECT_EQ(scene->gameSprite, nullptr);
    }
    // After all that, one request is one session, and the page ends it.
    pageStartsAndEndsOneSession();
}

// Sixteen requests wait behind a queued teardown; the seventeenth is refused
// at once and makes no client. Once the teardown has run the waiting ones are
// judged in order, each against what the one before it left: in pairs, one
// starts and the next is refused and stops it.
TEST_F(SessionRequestBurst, SixteenRequestsWaitForATeardownInOrderAndTheSeventeenthIsRefused) {
    const size_t waiting = VorteluneScene::kMaxDeferredSessionCommands;
    ASSERT_EQ(waiting % 2, 0u) << "the pairs below need an even number";
    ASSERT_NO_FATAL_FAILURE(startScene());
    // 1 starts; 2 is refused and queues the teardown; 3 .. 18 wait; 19 finds
    // no room.
    std::vector<std::string> script;
    for (size_t mark = 1; mark <= waiting + 3; ++mark)
        script.push_back(Marked(mark));
    const size_t from = pageMessages().size();
    log.Clear();
    pageRunsScript(script);
    // 2 and 19 are answered before the teardown; then each teardown, and the
    // refusal of the pair's second request that it let in.
    std::string expected = "EE";
    for (size_t pair = 0; pair < waiting / 2; ++pair)
        expected += "FE";
    expected += "F";
    ASSERT_TRUE(RunFramesUntil([&] { return answersFrom(from).size() >= expected.size(); }, 30000))
        << answersFrom(from) << ": " << typesFrom(from);
    RunFramesFor(600); // nothing more comes
    EXPECT_EQ(answersFrom(from), expected) << typesFrom(from);
    expectOnlyRefusalsFrom(from);
    EXPECT_EQ(countFrom(from, "gameReady"), 0) << typesFrom(from);
    EXPECT_TRUE(log.Contains("commands wait for it already; this session request is refused."));
    // Clients for 1, 3, 5, .. 17 in that order; none for 19.
    std::vector<std::string> made;
    for (size_t mark = 1; mark <= waiting + 1; mark += 2)
        made.push_back(std::to_string(mark));
    EXPECT_EQ(madeClients, made);
    ASSERT_TRUE(waitForTeardown(5000)) << "state " << scene->state << ", " << typesFrom(from);
    RunFramesFor(300);
    expectNoSession();
    pageStartsAndEndsOneSession();
}

// A native client outlives its state when a stop's teardown cannot be queued:
// the page shows, the state is NOT_RUNNING, no set-up or teardown is queued,
// the client is still published. A request then gets N13, makes no client,
// and its refusal queues the teardown that takes the old client down; a
// request behind it waits for that teardown and starts the one session.
TEST_F(SessionRequestBurst, ARequestWhileAClientOutlivesItsStateIsRefusedAndTakesThatClientDown) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(Marked(1));
    ASSERT_TRUE(gameRunsWithThePageHidden()) << "state " << scene->state;
    // What such a stop leaves behind.
    scene->showWebView();
    ASSERT_TRUE(RunFramesUntil([&] { return pageShown(); }, 5000));
    scene->setGameReadyState(VorteluneScene::NOT_RUNNING);
    ASSERT_TRUE(sessionPublished());
    ASSERT_FALSE(scene->teardownQueued);
    ASSERT_FALSE(scene->setupQueued);

    const size_t from = pageMessages().size();
    log.Clear();
    pageRunsScript({Marked(2), Marked(3)});
    ASSERT_TRUE(RunFramesUntil(
        [&] { return answersFrom(from).size() >= 2 && countFrom(from, "gameRunning") >= 1; }, 15000))
        << typesFrom(from);
    RunFramesFor(600); // nothing more comes
    // 2's refusal, then the old client's end; 3 runs.
    EXPECT_EQ(answersFrom(from), "EF") << typesFrom(from);
    expectOnlyRefusalsFrom(from);
    EXPECT_TRUE(log.Contains("we are already running/waiting for one: 0 (NOT_RUNNING)")) << "the refusal's line";
    EXPECT_EQ(madeClients, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(countFrom(from, "gameReady"), 1) << typesFrom(from);
    EXPECT_EQ(countFrom(from, "webviewHidden"), 1) << typesFrom(from);
    EXPECT_TRUE(gameRunsWithThePageHidden()) << "state " << scene->state << ", " << typesFrom(from);
    // The page ends 3, and nothing is left.
    pagePosts(kEnd);
    ASSERT_TRUE(RunFramesUntil([&] { return answersFrom(from) == "EFF"; }, 5000)) << typesFrom(from);
    ASSERT_TRUE(waitForTeardown(5000)) << "state " << scene->state << ", " << typesFrom(from);
    RunFramesFor(300);
    expectNoSession();
    pageStartsAndEndsOneSession();
}

} // namespace
