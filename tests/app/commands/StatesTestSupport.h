#pragma once
// The real scene (see SceneTestSupport.h) driven without a game server: a
// stand-in native client that records what the states ask of it and
// answers what a test sets, an injected ms clock, and a small game picture.
// The messages to the page are read back from the send path's log lines
// ("Message to webview: '<type> {...}'"). Test thread only (the kite thread).

#include "../scene/SceneTestSupport.h"

#include <deque>
#include <string>
#include <vector>

namespace statestest {

class FakeSessionClient : public VorteluneScene::SessionClient {
public:
    // What a test sets.
    std::wstring errorCode, errorMessage;
    bool streamLive = true;
    std::deque<std::wstring> events;
    bool back = false; // read once
    int keyboard = 0; // read once
    bool debug = false; // read once
    bool hostStartHeld = false;
    int cursorType = 0;
    bool initialStart = true;
    int health = 3;

    // What the states asked, in order: "PauseGame", "ResumeGame(1)",
    // "Start(-1,1)", "Coin(-1,0)", "SuspendPoll", "ResumeInputMapper:<map>", ...
    // (the controller-poll calls and the reads are left out unless
    // recordPolls is set).
    std::vector<std::string> calls;
    bool recordPolls = false;
    std::string Calls() const;
    void ClearCalls() { calls.clear(); }

    bool HaveError() override { return !errorCode.empty(); }
    std::wstring GetErrorCode() override { return errorCode; }
    std::wstring GetError() override { return errorMessage; }
    bool IsStreamLive() override { return streamLive; }
    bool CheckEventQueue(std::wstring& text) override;
    bool ReadControllerBack() override;
    int ReadControllerKeyboard() override;
    bool ReadControllerDebug() override;
    bool ReadHostControllerStart() override { return hostStartHeld; }
    int GetCursorType() override { return cursorType; }
    bool ShouldSendInitialStart() override { return initialStart; }
    void StartButtonEvent(int player, bool pressed) override;
    void CoinButtonEvent(int player, bool pressed) override;
    void PauseGame() override { calls.push_back("PauseGame"); }
    void ResumeGame(int type) override { calls.push_back("ResumeGame(" + std::to_string(type) + ")"); }
    void ClientTakeOverPauseControl() override { calls.push_back("TakeOverPause"); }
    void ClientRelinquishPauseControl() override { calls.push_back("RelinquishPause"); }
    void BeginHUDTimers() override { calls.push_back("BeginHUDTimers"); }
    void SuspendGameControllerPoll() override;
    void ResumeGameControllerPoll() override;
    std::wstring ResetInputMapper(const std::wstring& map) override;
    int GetConnectionHealth() override { return health; }
};

class SessionTest : public scenetest::SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The state, set as the session would have left it (no transition line).
    void putInState(VorteluneScene::StartGameStage s) { scene->state = s; }
    // One UpdateFrame at the injected clock.
    void frame() { scene->UpdateFrame(); }
    // Frames every `stepMs` until `ms` have passed on the injected clock.
    void framesFor(uint32_t ms, uint32_t stepMs = 16);
    // Runs the scene's queued kite-thread tasks (a few Director frames).
    void runQueuedTasks();
    // The types of the messages sent to the page since the last call,
    // comma-separated ("gameReady,gamePaused"); the web view's own
    // "controllerAssignment" and "webviewShown" are left out.
    std::string messages();

    FakeSessionClient client;
    uint32_t now = 100000;
    size_t seenLines = 0;
};

} // namespace statestest
