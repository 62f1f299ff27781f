// The states' view of the session's native client: NativeVN's calls of the
// same names, or the stand-in a test installed; and the states' clock.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"
#include "osa/OSAClock.h"

namespace {

// `native` is used unchecked, because sessionClient sets it before handing the object out. No call
// here takes nativeLock, so the caller's read scope has to span both fetching the client and using
// it.
class NativeSessionClient final : public VorteluneScene::SessionClient {
public:
    VorteluneConnection::NativeVN* native = nullptr;

    bool HaveError() override { return native->HaveError(); }
    std::wstring GetErrorCode() override { return native->GetErrorCode(); }
    std::wstring GetError() override { return native->GetError(); }
    bool IsStreamLive() override { return native->IsStreamLive(); }
    // UpdateFrame looks at `text` only after a true result.
    bool CheckEventQueue(std::wstring& text) override { return native->CheckEventQueue(text); }
    bool ReadControllerBack() override { return native->ReadControllerBack(); }
    int ReadControllerKeyboard() override { return native->ReadControllerKeyboard(); }
    bool ReadControllerDebug() override { return native->ReadControllerDebug(); }
    bool ReadHostControllerStart() override { return native->ReadHostControllerStart(); }
    int GetCursorType() override { return native->GetCursorType(); }
    bool ShouldSendInitialStart() override { return native->ShouldSendInitialStart(); }
    void StartButtonEvent(int player, bool pressed) override { native->StartButtonEvent(player, pressed); }
    void CoinButtonEvent(int player, bool pressed) override { native->CoinButtonEvent(player, pressed); }
    void PauseGame() override { native->PauseGame(); }
    void ResumeGame(int resumeType) override {
        // 1 selects RESUME_OTHER; every other value, not just 0, selects RESUME_NORMAL.
        native->ResumeGame(resumeType == 1 ? CQVEngineClient::RESUME_OTHER : CQVEngineClient::RESUME_NORMAL);
    }
    void ClientTakeOverPauseControl() override { native->ClientTakeOverPauseControl(); }
    void ClientRelinquishPauseControl() override { native->ClientRelinquishPauseControl(); }
    void BeginHUDTimers() override { native->BeginHUDTimers(); }
    void SuspendGameControllerPoll() override { native->SuspendGameControllerPoll(); }
    void ResumeGameControllerPoll() override { native->ResumeGameControllerPoll(); }
    std::wstring ResetInputMapper(const std::wstring& inputMap) override { return native->ResetInputMapper(inputMap); }
    int GetConnectionHealth() override { return native->GetConnectionHealth(); }
};

// Kite thread only, like every caller of sessionClient.
NativeSessionClient g_nativeClient;

} // namespace

// A test's client wins even over an existing native session, and null means there is no session.
// The returned object is shared and aimed at the current session on each call, so fetch it anew
// inside each read scope and do not keep or delete it.
VorteluneScene::SessionClient* VorteluneScene::sessionClient() {
    if (sessionClientForTests != nullptr)
        return sessionClientForTests;
    if (nativeSession == nullptr)
        return nullptr;
    g_nativeClient.native = nativeSession;
    return &g_nativeClient;
}

// Milliseconds in 32 bits, which wrap after about 49.7 days. Unsigned differences stay right
// across the wrap: from 4294967290 to 10 is 16.
uint32_t VorteluneScene::stateNow() const {
    return stateClockForTests ? stateClockForTests() : OSA_ReadMillisecondTimer();
}
