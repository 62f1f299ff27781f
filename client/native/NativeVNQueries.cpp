// NativeVN: the status, pause, sound, save and timing operations the scene
// and the overlays use. Kite thread, under the scene's "Native" lock.
#include "client/native/NativeVN.h"

#include "client/native/CursorTypes.h"
#include "client/native/VideoTarget.h"
#include "engine/QVReportingBase.h"
#include "osa/OSAStrings.h"
#include "osa/QVAudioBase.h"

#include <atomic>

namespace VorteluneConnection {

// Answers the scene's questions and passes its commands on to the engine client and the input,
// video, audio and reporting targets. Those members can be null, so calls test them first and then
// give a neutral answer or do nothing. Many also ask m_connected, which WaitForVideoFrame clears
// on a stall, so answers can change between two UI frames. PauseGame and ResumeGame also drop
// input state held in this object. For IsStreamLive a running test card is enough, and if the
// audio or video target is absent the connection alone decides.
bool NativeVN::IsStreamLive() {
    if (m_testcardRunning)
        return true;
    if (!m_audioTarget || !m_videoTarget)
        return m_connected.load();
    return m_connected.load() && m_audioTarget->WasAudioReceived() && m_videoTarget->WasVideoReceived();
}

// Without an engine client this is true and HasConnectionSucceeded is false, so a caller waiting
// for either outcome does not wait for ever.
bool NativeVN::HasConnectionFailed() const { return m_engine ? m_engine->HasConnectionFailed() : true; }

bool NativeVN::HasConnectionSucceeded() const { return m_engine ? m_engine->HasConnectionSucceeded() : false; }

bool NativeVN::IsPaused() const { return m_connected.load() && inputTarget && inputTarget->GetLockedPauseState(-1); }

// The server's own pause state, from the reporting target. IsPaused asks the input target instead,
// so the two can differ.
bool NativeVN::IsServerPaused() const {
    return m_connected.load() && m_reportingTarget && m_reportingTarget->GetServerPaused();
}

// -1 means there is no reporting target. This value is smoothed while GetConnectionHealthAsString
// names the unsmoothed one, so number and word can disagree.
int NativeVN::GetConnectionHealth() const {
    return m_reportingTarget ? m_reportingTarget->GetSmoothedConnectionHealth() : -1;
}

std::wstring NativeVN::GetConnectionHealthAsString() const {
    if (!m_reportingTarget)
        return L"Unknown";
    return toWstring(
        connectionHealthString(static_cast<tReportingConnectionHealth>(m_reportingTarget->GetConnectionHealth())));
}

// Takes one event per call, so call it until it returns false. On false, text is left untouched;
// the player number is not passed on.
bool NativeVN::CheckEventQueue(std::wstring& text) {
    if (!m_reportingTarget)
        return false;
    int player = 0;
    std::string event;
    if (!m_reportingTarget->RetrieveEvent(player, event))
        return false;
    text = toWstring(event);
    return true;
}

// TestcardThread takes the same lock around FakeFrame, so it must be held for the whole
// DiagGetJSON call. Without an engine client the result is still a valid, empty JSON object.
std::wstring NativeVN::GetDiagnosticsJSON() {
    if (!m_engine)
        return L"{}";
    // The record reads (and resets) the test card's coder statistics.
    CritSectScope scope(&m_testcardCoder.StatisticsLock());
    return toWstring(m_engine->DiagGetJSON());
}

unsigned NativeVN::GetLoopPause() {
    // One value for the whole program: each review steps from the last.
    static std::atomic<unsigned> previous{0};
    if (!m_engine)
        return 0;
    // Load and store are separate steps, so stepping from the last value relies on calls not
    // overlapping.
    const unsigned pause = m_engine->ReviewSyncTimings(previous.load());
    previous.store(pause);
    return pause;
}

void NativeVN::GetSessionInfo(std::string& server, std::string& sessionId, std::string& gameId, std::string& userId,
                              std::string& requestId) const {
    server = toString(m_server);
    sessionId = toString(m_sessionId);
    gameId = toString(m_gameId);
    userId = toString(m_userId);
    requestId = toString(m_requestId);
}

// The display belongs to the video target; the pointer must not be deleted or kept beyond that
// target's life.
CQVDataDisplay* NativeVN::GetDataDisplay() {
    return m_connected.load() && m_videoTarget ? &m_videoTarget->GetDataDisplay() : nullptr;
}

void NativeVN::BeginHUDTimers() {
    if (m_videoTarget)
        m_videoTarget->GetDataDisplay().BeginTimers();
}

int NativeVN::GetCursorType() const {
    return m_connected.load() && inputTarget ? inputTarget->GetCursorType() : CURSOR_TYPE_DEFAULT;
}

std::wstring NativeVN::GetCursorDescription() const {
    // The default branch covers both the default cursor and types without a name here.
    switch (GetCursorType()) {
    case CURSOR_TYPE_NONE: return L"none";
    case CURSOR_TYPE_CROSSHAIR: return L"crosshair";
    case CURSOR_TYPE_HIDDEN_RAW: return L"hidden_raw";
    case CURSOR_TYPE_HIDDEN_POINTER: return L"hidden_pointer";
    default: return L"default";
    }
}

// The stick entries go even when disconnected, and no centring event is sent for them. A finger
// still down must come in again through addVJPosition, as updateVJPosition ignores unknown
// touches.
void NativeVN::PauseGame() {
    if (m_connected.load() && m_engine)
        m_engine->PauseGame();
    ClearVirtualJoystick();
}

// Inputs from before the pause are cleared, including both sources of ReadHostControllerStart, so
// an old start press does not carry over into the resumed game.
void NativeVN::ResumeGame(CQVEngineClient::ResumeType type) {
    if (!m_connected.load())
        return;
    if (m_engine)
        m_engine->ResumeGame(type);
    if (inputTarget)
        inputTarget->ClearInputs(ALL_INPUT_FORMS);
    m_hostStartHeld = false;
    onScreenStartPressed = 0;
    ClearVirtualJoystick();
}

void NativeVN::mute() {
    if (m_audioTarget)
        m_audioTarget->mute();
}

void NativeVN::unmute() {
    if (m_audioTarget)
        m_audioTarget->unmute();
}

void NativeVN::SuspendGameControllerPoll() {
    if (m_connected.load() && inputTarget)
        inputTarget->SuspendGameControllerPoll();
}

void NativeVN::ResumeGameControllerPoll() {
    if (m_connected.load() && inputTarget)
        inputTarget->ResumeGameControllerPoll();
}

void NativeVN::ClientTakeOverPauseControl() {
    if (m_engine)
        m_engine->ClientTakeOverPauseControl();
}

void NativeVN::ClientRelinquishPauseControl() {
    if (m_engine)
        m_engine->ClientRelinquishPauseControl();
}

// False means either that there is no session or that the engine client returned false.
// GetSaveError has the same test, so it can tell the first case.
bool NativeVN::SendSaveRequest(const std::wstring& request, int number) {
    if (!m_connected.load() || !m_engine)
        return false;
    return m_engine->SendSaveRequest(number, toString(request));
}

std::string NativeVN::GetSaveError() {
    if (!m_connected.load() || !m_engine)
        return "Save error: not connected";
    return toString(m_engine->GetSaveFailureReason());
}

// Nothing is stored here: without an engine client the callback is lost, so set it once the client
// exists.
void NativeVN::SetSaveStatusCallback(void (*callback)(bool success, const wchar_t* reason)) {
    if (m_engine)
        m_engine->SetSaveStatusCallback(callback);
}

void NativeVN::setDisconnectImage(const unsigned char* pixels, int width, int height) {
    if (m_engine)
        m_engine->setDisconnectImage(pixels, width, height);
}

void NativeVN::RecordFrameEvent(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time) {
    if (m_engine)
        m_engine->RecordFrameEventTime(frame, step, time);
}

// Unlike RecordFrameEvent, the caller gives no frame; the step is booked on the video target's
// current one.
void NativeVN::bufferEvent(VIDEO_DECODE_EVENT_STEP step, uint32_t time) {
    if (m_connected.load() && m_engine && m_videoTarget)
        m_engine->RecordFrameEventTime(m_videoTarget->GetCurrentFrameNumber(), step, time);
}

// 0 also stands for no session. The cast keeps the low 16 bits, the width of a frame number: 65537
// would be looked up as 1.
uint32_t NativeVN::getDisplayedFrameStepLag(VIDEO_DECODE_EVENT_STEP step) {
    if (!m_connected.load() || !m_engine)
        return 0;
    const FrameTimingTracker& timing = m_engine->GetFrameTimingTracker();
    return timing.GetLag(static_cast<uint16_t>(timing.GetLastDisplayedFrame()), step);
}

uint32_t NativeVN::getLastInputStepLag(INPUT_EVENT_STEP step) {
    if (!m_connected.load() || !m_engine)
        return 0;
    const InputTimingTracker& timing = m_engine->GetInputTimingTracker();
    return timing.getLag(timing.GetLastLoggedEntry(), step);
}

uint16_t NativeVN::GetCurrentVideoFrame() const { return m_videoTarget ? m_videoTarget->GetCurrentFrameNumber() : 0; }

} // namespace VorteluneConnection
