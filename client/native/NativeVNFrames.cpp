// NativeVN: the frame hand-over on the kite thread, the stall rule, the
// frame callbacks and the controller requests of each UI frame.
#include "client/native/NativeVN.h"

#include "client/native/VideoTarget.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <atomic>

namespace VorteluneConnection {

namespace {

// More than this long without a picture while playing: the connection is
// taken as closed.
constexpr uint32_t kFrameStallMs = 10000;

// Repeated UI frames over the program's life, for the lag log line.
std::atomic<uint32_t> g_repeatedFrames{0};

} // namespace

// The static form lets the method serve as a plain callback that carries its object as an untyped
// pointer. The cast cannot check what it is given, so self must be the NativeVN that was
// registered; null is logged and the frame is ignored.
void NativeVN::FrameReadyStatic(uint16_t frame, void* self) {
    if (self == nullptr) {
        QVLogLine(ERROR, "Somehow video frame ready callback in NativeVN was called without an object. ???");
        return;
    }
    static_cast<NativeVN*>(self)->FrameReady(frame);
}

// A drop is only reported to the engine client. It takes no hand-over lock and leaves
// m_rememberedFrame as it is, so a frame remembered earlier can still be delivered.
void NativeVN::FrameDroppedStatic(uint16_t frame, void* self) {
    if (self == nullptr) {
        QVLogLine(ERROR, "Somehow video frame dropped callback in NativeVN was called without an object. ???");
        return;
    }
    NativeVN* native = static_cast<NativeVN*>(self);
    if (native->m_engine)
        native->m_engine->RecordFrameDropped(frame);
}

// EngineThread or TestcardThread, under the video target's callback lock.
// The engine client outlives this call: Shutdown detaches the callback
// (waiting for a call in progress) before it deletes the engine client.
void NativeVN::FrameReady(uint16_t frame) {
    if (m_engine)
        m_engine->RecordFrameEventTime(frame, FRAME_SET_TO_VIDEO_TARGET, AccurateNow());
    // The lock covers the test and the call together, so SetNewFrameAvailableCallback cannot swap
    // the callback and its user data halfway through. Once that method returns, the old callback
    // is neither running nor called again.
    CritSectScope scope(&m_newFrameLock);
    // Without a callback only the newest number is kept: frames 5 and 6 arriving before
    // registration leave 6.
    if (m_newFrameCallback)
        m_newFrameCallback(frame, m_newFrameUserData);
    else
        m_rememberedFrame = frame;
}

void NativeVN::SetNewFrameAvailableCallback(NewFrameCallback callback, void* userData) {
    CritSectScope scope(&m_newFrameLock);
    m_newFrameCallback = callback;
    m_newFrameUserData = callback ? userData : nullptr;
    // Zero means that no frame is waiting. If 7 was remembered, the new callback gets 7 once, here
    // on the caller's thread and under the lock.
    if (m_rememberedFrame != 0) {
        if (callback)
            callback(m_rememberedFrame, userData);
        // Cleared with a null callback too, so unregistering also discards a waiting frame.
        m_rememberedFrame = 0;
    }
}

// Does not block: each call polls input once and takes a picture if one is ready. Otherwise the
// geometry of the last picture is returned again. Once disconnected, input is no longer polled
// here either.
NativeFrameGeometry NativeVN::WaitForVideoFrame(std::vector<uint8_t>& pixels, eVideoFormat format) {
    if (!m_connected.load())
        return m_lastGeometry;
    const uint32_t now = AccurateNow();
    // Input runs before the picture is looked for, so sticks and controllers are still served in
    // UI frames that have no new picture.
    if (inputTarget)
        inputTarget->StartNewInputFrame();
    SendVirtualJoystick();
    PollControllerRequests();

    int width = 0, height = 0;
    float aspect = 0.0f;
    bool typeZero = false;
    if (m_videoTarget &&
        m_videoTarget->GetNewFrameDetailsIfAvailable(&width, &height, &aspect, &typeZero, pixels, format)) {
        if (inputTarget)
            inputTarget->UpdateFrameGeometry(static_cast<uint32_t>(width), static_cast<uint32_t>(height), aspect);
        m_lastGeometry.width = static_cast<uint32_t>(width);
        m_lastGeometry.height = static_cast<uint32_t>(height);
        m_lastGeometry.aspect = aspect;
        m_lastGeometry.frameNumber = m_videoTarget->GetCurrentFrameNumber();
        m_lastGeometry.frameTypeZero = typeZero;
        // Each new picture restarts the stall clock.
        m_lastFrameTime = now;
        return m_lastGeometry;
    }

    // fetch_add returns the count before the addition, so the first repeat logs 1.
    const uint32_t repeated = g_repeatedFrames.fetch_add(1) + 1;
    QVLogTiming(LOG_VIDEO_LAG, "GetVideoBitmap: Repeated frame displayed (frame %d) Happened %d times",
                static_cast<int>(GetCurrentVideoFrame()), static_cast<int>(repeated));
    if (m_engine)
        m_engine->repeatedFrameDisplayed();

    // The signed difference tells a clock that stepped back from one that wrapped. From 5000 to
    // 4990 it is -10 and the stall clock restarts; the unsigned difference in the last test would
    // be 4294967286 and would end the session. From 0xFFFFFFF0 to 0x10 it is 32, which counts as
    // normal progress.
    if (static_cast<int32_t>(now - m_lastFrameTime) < 0) {
        m_lastFrameTime = now; // the clock went back
    } else if (inputTarget && inputTarget->GetLockedPauseState(-1)) {
        // Paused time does not count as a stall, so after a pause the full 10000 ms are available
        // again.
        m_lastFrameTime = now;
    } else if (!m_videoTarget) {
        // "novideo": no picture is ever coming, so none is overdue.
        m_lastFrameTime = now;
    } else if (now - m_lastFrameTime > kFrameStallMs) {
        const std::string type = m_engine ? m_engine->DiagGetConnectionType() : std::string("0");
        // Message and code are set before m_connected goes false, so whoever sees the connection
        // down finds the reason in place. A type of "0" reads "Code 00".
        m_errorMessage = L"The connection to the server has been closed (Code 0" + toWstring(type) + L")";
        m_errorCode = NATIVE_ERROR_CONNECTION_CLOSED;
        m_connected = false;
        QVLogLine(ERROR, "WaitForVideoFrame: Excessive wait for frame. Reporting connection closed.");
    }
    ++m_framesWithoutPicture;
    QVLogTiming(LOG_VIDEO_LAG, "WaitForVideoFrame: Wanted to show frame, but none available. Happened %4d times.",
                static_cast<int>(m_framesWithoutPicture));
    return m_lastGeometry;
}

// Turns held buttons into single requests by comparing them with the previous poll. Without an
// input target the locals stay false, which also resets the comparison.
void NativeVN::PollControllerRequests() {
    bool keyboardStick = false, tabHeld = false, debugStats = false;
    if (inputTarget)
        inputTarget->PollGameInputs(m_backPressed, m_hostStartHeld, keyboardStick, tabHeld, debugStats);
    // Both buttons count as one for the edge test. Tab alone gives request 1; adding the stick
    // button while tab is held gives nothing new. If both go down in the same poll, the result is
    // 2.
    const bool keyboardButtons = keyboardStick || tabHeld;
    if (keyboardButtons && !m_previousKeyboardButtons)
        m_pendingKeyboardRequest = keyboardStick ? 2 : 1;
    m_previousKeyboardButtons = keyboardButtons;
    if (debugStats && !m_previousDebugButton)
        m_debugRequest = true;
    m_previousDebugButton = debugStats;
}

// True once per press: the latch follows the button, so a held button then reads false, and the
// release only resets the latch.
bool NativeVN::ReadControllerBack() {
    if (m_backPressed == m_backLatch)
        return false;
    m_backLatch = m_backPressed;
    return m_backLatch;
}

// Reading consumes the request, but only while the virtual keyboard is needed. Until then 0 is
// returned and the request stays pending.
int NativeVN::ReadControllerKeyboard() {
    if (!inputTarget || !inputTarget->IsVirtualKeyboardNeeded())
        return 0;
    const int request = m_pendingKeyboardRequest;
    m_pendingKeyboardRequest = 0;
    return request;
}

bool NativeVN::IsVirtualKeyboardNeeded() const { return inputTarget && inputTarget->IsVirtualKeyboardNeeded(); }

bool NativeVN::ReadControllerDebug() {
    const bool request = m_debugRequest;
    m_debugRequest = false;
    return request;
}

// A level and not an edge: it stays true as long as either source is held.
bool NativeVN::ReadHostControllerStart() const { return m_hostStartHeld || onScreenStartPressed; }

} // namespace VorteluneConnection
