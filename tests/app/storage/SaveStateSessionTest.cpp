// saveState on the real scene with a native session on loopback to the test
// game-server peer: the request the peer receives for player 0, and the
// peer's answers (success, a failure with an awkward reason, the server
// going away with a save outstanding) each reaching the page as exactly one
// "saveStateResult" with the text unchanged, and answers that keep coming
// while the scene goes (for the ThreadSanitizer pass).

#include "StorageTestSupport.h"

#include "client/native/NativeVN.h"
#include "osa/WORMCritSect.h"

#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/ui/WebView.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using scenetest::RunFramesUntil;
using std::chrono::milliseconds;
using storagetest::Command;

constexpr int kLocalPortOffset = 11;

class SaveStateSessionTest : public storagetest::EchoSceneTest {
protected:
    void SetUp() override {
        EchoSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        server.SetFrameHandler(control.Handler(session.Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        startWithPage();
        if (HasFatalFailure())
            return;
        VorteluneConnection::NativeVNSeams seams;
        seams.rtpLocalPortOffset = kLocalPortOffset;
        const std::wstring url = L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port());
        native = std::make_unique<VorteluneConnection::NativeVN>(url, L"", GAME_STYLE_NONE, nullptr, 60.0f,
                                                                 KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        ASSERT_FALSE(native->HaveError());
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
        // As the session's game-view set-up does.
        native->SetSaveStatusCallback(&VorteluneScene::EngineSaveStatusCallback);
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession = native.get();
        scene->sessionId = "sess 1/\xC3\xA9";
    }
    void TearDown() override {
        if (scene != nullptr) {
            WORMCritSectScopeWrite hold(scene->nativeLock);
            scene->nativeSession = nullptr;
        }
        if (native)
            native->Shutdown();
        native.reset();
        session.Stop();
        server.Stop();
        EchoSceneTest::TearDown();
    }

    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::ControlPeer control{session};
    std::unique_ptr<VorteluneConnection::NativeVN> native;
};

TEST_F(SaveStateSessionTest, ThePeerGetsTheRequestAndEveryAnswerReachesThePageOnce) {
    if (native == nullptr)
        return;
    scene->saveGame(Command("saveState"));
    ASSERT_TRUE(control.WaitForSaveRequests(1, milliseconds(3000))) << log.Dump();
    EXPECT_TRUE(log.Contains("Save request successfully sent")) << log.Dump();
    ASSERT_TRUE(RunFramesUntil([&] { return messages(1, 0).size() == 1; }, 5000)) << log.Dump();

    const std::string reason = "Disk \"full\" at C:\\saves\nretry";
    control.SetSaveAnswer({gameserver::SaveAnswer::Failure, reason});
    scene->saveGame(Command("saveState?slot=3&region=use"));
    ASSERT_TRUE(control.WaitForSaveRequests(2, milliseconds(3000))) << log.Dump();
    ASSERT_TRUE(RunFramesUntil([&] { return messages(2, 0).size() == 2; }, 5000)) << log.Dump();

    // No answer, then the server goes away with the save outstanding.
    control.SetSaveAnswer({gameserver::SaveAnswer::None, ""});
    scene->saveGame(Command("saveState?slot=a%20b&region="));
    ASSERT_TRUE(control.WaitForSaveRequests(3, milliseconds(3000))) << log.Dump();
    session.Stop();
    server.Stop();
    ASSERT_TRUE(RunFramesUntil([&] { return messages(3, 0).size() == 3; }, 15000)) << log.Dump();

    const std::vector<gameserver::SaveRequest> requests = control.SaveRequests();
    ASSERT_EQ(requests.size(), 3u);
    const char* expectedRequests[] = {
        R"({"sessionId":"sess%201%2F%C3%A9","slot":"1","region":"eun"})",
        R"({"sessionId":"sess%201%2F%C3%A9","slot":"3","region":"use"})",
        R"({"sessionId":"sess%201%2F%C3%A9","slot":"a%2520b","region":"eun"})",
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].player, 0u);
        EXPECT_EQ(requests[i].json, expectedRequests[i]);
    }
    const std::vector<nlohmann::json> json = parsed(3);
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0].value("success", ""), "true") << json[0].dump();
    EXPECT_EQ(json[1].value("success", ""), "false") << json[1].dump();
    EXPECT_EQ(json[1].value("message", ""), reason) << json[1].dump();
    EXPECT_EQ(json[2].value("success", ""), "false") << json[2].dump();
    EXPECT_FALSE(json[2].value("message", "").empty()) << json[2].dump();
    scenetest::RunFramesFor(300);
    EXPECT_EQ(messages(3, 0).size(), 3u) << "an answer came twice";
}

// The page asks for saves in a burst and the scene goes while the engine
// thread is still handing answers over: the engine thread only queues them
// (the scene is looked up again on the kite thread), so nothing it does
// races with the scene's end, and the answers after it are dropped.
TEST_F(SaveStateSessionTest, AnswersThatComeAsTheSceneGoesAreDropped) {
    if (native == nullptr)
        return;
    // The scene leaves the Director first, so that its end comes at once
    // when it is destroyed, with no frame between; the page and the queue
    // go on in the Director's frames.
    scene->retain();
    director->replaceScene(kite2d::Scene::create());
    scenetest::RunFramesFor(100);
    scene->release();

    // Answers 10 ms apart, so that they are still coming when the scene goes.
    control.SetSaveAnswer({gameserver::SaveAnswer::Success, "", milliseconds(10)});
    constexpr size_t kSaves = 100;
    scene->webView->evaluateJS("for (var i = 0; i < " + std::to_string(kSaves) +
                               "; ++i) window.webkit.messageHandlers.vortelune.postMessage("
                               "'vortelune://saveState?slot=' + i);");
    // The first answers reach the page through the scene.
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains("Save State Result: Success : true"); }, 10000))
        << control.SaveRequests().size() << " of " << kSaves << " requests\n"
        << log.Dump();
    // The engine thread hands answers over meanwhile. Nothing here may
    // synchronise with it before the scene's end (not even a look at the
    // log), or the sanitizer could not see a race between them.
    std::this_thread::sleep_for(milliseconds(60));
    {
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession = nullptr; // the client stays the test's
    }
    VorteluneScene::DestroyVorteluneScene(); // its last reference: the scene's end
    scene = nullptr;
    // The later answers are dropped: the page's queue runs on, and none
    // reaches a scene.
    const size_t results = log.Count("Save State Result");
    scenetest::RunFramesFor(400);
    EXPECT_EQ(log.Count("Save State Result"), results) << log.Dump();
    EXPECT_GT(log.Count("QV_PACKET_SAVE_RESPONSE"), results) << "no answer came after the scene's end";
    EXPECT_FALSE(log.Contains("NativeVN destroyed")) << "the scene freed the test's client";
}

TEST_F(SaveStateSessionTest, AGoneConnectionAnswersWithTheSaveError) {
    if (native == nullptr)
        return;
    native->Shutdown();
    scene->saveGame(Command("saveState"));
    EXPECT_TRUE(log.Contains("Trying to save game failed.")) << log.Dump();
    const std::vector<nlohmann::json> json = parsed(1);
    ASSERT_EQ(json.size(), 1u) << log.Dump();
    EXPECT_EQ(json[0].value("message", ""), "Save error: not connected") << json[0].dump();
}

} // namespace
