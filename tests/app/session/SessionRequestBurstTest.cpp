// Bursts of session commands from one page script, against the internal test
// card: the requests arrive while the set-up or teardown of an earlier one is
// still queued, and each is judged against the state that queued work leads
// to. Whatever the burst, it ends with one session the page can end, or
// none, and the page's messages say which.

#include "SessionTestSupport.h"

#include "kite/ui/WebView.h"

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

class SessionRequestBurst : public SessionTest {
protected:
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
    const size_t from = pageMessages().size();
    pagePosts(kRequest);
    ASSERT_TRUE(gameRunsWithThePageHidden()) << typesFrom(from);
    pagePosts(kEnd);
    ASSERT_TRUE(RunFramesUntil([&] { return countFrom(from, "gameFinished") >= 1; }, 5000)) << typesFrom(from);
    ASSERT_TRUE(waitForTeardown(5000));
    EXPECT_EQ(countFrom(from, "error"), 0) << typesFrom(from);
    EXPECT_EQ(countFrom(from, "gameFinished"), 1) << typesFrom(from);
}

} // namespace
