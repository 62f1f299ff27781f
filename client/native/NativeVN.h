#pragma once
// VorteluneConnection::NativeVN: the native client of one streaming session.
// The scene creates one from the session URL and the input map when the web
// front end starts a game, calls it every UI frame while the game runs and
// deletes it when the session ends. It owns the engine client and the four
// targets the engine drives (video, audio, reporting, input, made in that
// order after the engine client) and either connects the engine to the game
// server the URL names or, for a "noServer" URL, runs the internal test
// card, which feeds a generated picture at a set frame rate.
//
// A failed construction throws nothing: the object shuts itself down and
// keeps an error code (NativeErrorCodes.h) and message for its creator
// (HaveError, GetErrorCode, GetError). The URL's test switches (the
// creation-failure simulation and the test card) act in every build.
//
// Threads: construction, Shutdown and every query run on the kite thread,
// serialised by the scene's "Native" lock. The frame-ready callback comes on
// EngineThread or "TestcardThread"; the scene's new-frame callback is called
// from there and must only wake the kite thread. The input target runs
// "InputPollingThread".

#include "client/input/InputTarget.h"
#include "client/input/InputTypes.h"
#include "client/native/InternalTestcardCoder.h"
#include "client/native/NativeErrorCodes.h"
#include "client/native/NativeFrameGeometry.h"
#include "client/native/VirtualJoystickTypes.h"
#include "coder/DataBuffer.h"
#include "coder/DataBufferInfo.h"
#include "engine/QVCoderInfo.h"
#include "engine/QVEngineClient.h"
#include "osa/CritSect.h"
#include "osa/OSAEvent.h"
#include "osa/OSAThread.h"
#include "osa/OSATimeProvider.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CQVAudioBase;
class CQVDataDisplay;
class CQVReportingBase;
class PlatformController;

namespace VorteluneConnection {

class CVNVideoTarget;

// Seams for tests and the headless runner, fixed at construction.
struct NativeVNSeams {
    // Clock of the stall rule and the test card (borrowed, outlives the
    // object); null: the OS clocks.
    OSATimeProvider* clock = nullptr;
    // The engine client's test-only RTP port offset, for a game server on
    // the same host (see CQVEngineClient::SetRTPLocalPortOffset).
    int rtpLocalPortOffset = 0;
};

class NativeVN {
public:
    // Scene's new-frame callback: frame number, user data.
    using NewFrameCallback = void (*)(uint16_t frame, void* userData);

    // controller may be null (not owned, outlives the object); healthEvent is
    // set by the reporting target once the connection health has settled
    // (not owned; may be null).
    NativeVN(const std::wstring& url, const std::wstring& inputMap, GameStyle style, PlatformController* controller,
             float displayFrameRate, KeyboardType keyboard, COSAEvent* healthEvent,
             const NativeVNSeams& seams = NativeVNSeams());
    virtual ~NativeVN();
    NativeVN(const NativeVN&) = delete;
    NativeVN& operator=(const NativeVN&) = delete;

    // --- URL options (any thread; pure) ---
    // The value of the option `name`: the first '&'-separated pair after the
    // scheme and command whose whole name is `name`, up to the next "&";
    // empty when absent. Returned as it stands (percent-encoded).
    static std::wstring GetURLOption(const std::wstring& url, const std::wstring& name);
    // The same value as a decimal integer (strtol); 0 when absent or not a
    // number.
    static long GetLongURLOption(const std::wstring& url, const std::wstring& name);

    // --- status ---
    bool IsConnected() const { return m_connected.load(); }
    bool HaveError() const { return !m_errorCode.empty(); }
    std::wstring GetError() const { return m_errorMessage; }
    std::wstring GetErrorCode() const { return m_errorCode; }
    void ClearError();
    bool IsStreamLive();
    // Without an engine client failed reads true and succeeded false.
    bool HasConnectionFailed() const;
    bool HasConnectionSucceeded() const;
    bool IsPaused() const;
    bool IsServerPaused() const;
    // Smoothed rating 0..4; -1 without a reporting target.
    int GetConnectionHealth() const;
    std::wstring GetConnectionHealthAsString() const;
    // Pops the oldest game event text into `text`; false when none queued.
    bool CheckEventQueue(std::wstring& text);
    std::wstring GetDiagnosticsJSON();
    // Loop pause in ms from the engine's sync review; 0 without an engine.
    unsigned GetLoopPause();
    void GetSessionInfo(std::string& server, std::string& sessionId, std::string& gameId, std::string& userId,
                        std::string& requestId) const;
    CQVDataDisplay* GetDataDisplay();
    void BeginHUDTimers();
    // A CURSOR_TYPES value (CursorTypes.h), or whatever other byte the
    // server sent.
    int GetCursorType() const;
    std::wstring GetCursorDescription() const;

    // --- diagnostics text (NativeDiagnosticsText.cpp) ---
    // The rows of the groups the flags select, "label" + 12 spaces +
    // value per line; empty without an engine client.
    std::wstring getDiagnosticsText(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5);
    std::string getDebugStats(int tick, int fps, int gameFrame);
    std::wstring GetMappingString() const { return m_mappingDescription; }

    // --- pause, sound, save and control ---
    void PauseGame();
    void ResumeGame(CQVEngineClient::ResumeType type);
    void mute();
    void unmute();
    void SuspendGameControllerPoll();
    void ResumeGameControllerPoll();
    void ClientTakeOverPauseControl();
    void ClientRelinquishPauseControl();
    bool SendSaveRequest(const std::wstring& request, int number);
    std::string GetSaveError();
    // The engine client's save-answer callback (called on an engine thread
    // with the result and its reason); null clears it. Nothing without an
    // engine client.
    void SetSaveStatusCallback(void (*callback)(bool success, const wchar_t* reason));
    // width x height 32-bit pixels (format 1), copied by the engine.
    void setDisconnectImage(const unsigned char* pixels, int width, int height);

    // The engine client, or null after a failed construction or shutdown.
    // Borrowed: callers hold the scene's "Native" read scope while they use
    // it, since the teardown deletes it with this object.
    CQVEngineClient* GetEngineClient() const { return m_engine.get(); }

    // --- frame timings ---
    void RecordFrameEvent(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time);
    void bufferEvent(VIDEO_DECODE_EVENT_STEP step, uint32_t time);
    uint32_t getDisplayedFrameStepLag(VIDEO_DECODE_EVENT_STEP step);
    uint32_t getLastInputStepLag(INPUT_EVENT_STEP step);
    uint16_t GetCurrentVideoFrame() const;

    // --- controller requests (set by WaitForVideoFrame's poll) ---
    // True once per press of the back button.
    bool ReadControllerBack();
    // 1 or 2 once per press of the keyboard buttons when the map wants a
    // virtual keyboard, else 0.
    int ReadControllerKeyboard();
    bool IsVirtualKeyboardNeeded() const;
    bool ReadControllerDebug();
    bool ReadHostControllerStart() const;

    // --- frame hand-over (NativeVNFrames.cpp) ---
    // Sets (or, with null, clears) the scene's new-frame callback; a frame
    // that arrived before is announced at once. Any thread.
    void SetNewFrameAvailableCallback(NewFrameCallback callback, void* userData);
    // Kite thread, once per UI frame: polls the input, takes the newest
    // frame in `format` into pixels and returns the geometry of the last
    // frame; raises NATIVE_ERROR_CONNECTION_CLOSED after more than 10000 ms
    // without a frame while connected and not paused.
    NativeFrameGeometry WaitForVideoFrame(std::vector<uint8_t>& pixels, eVideoFormat format);

    // --- input (NativeVNInputEvents.cpp; kite thread) ---
    // Forwarded to the input target while connected; all but keys and focus
    // only while the game is not paused either. Nothing happens otherwise.
    // A host or on-screen key (its key value and scan code).
    void KeyEvent(uint32_t key, uint32_t scanCode, bool pressed);
    // A touch or the mouse: pointer id, flags (bit 7 primary, bits 0-6 the
    // kind: 0 touch, 1 mouse), x and y normalised to the picture (y
    // downward), buttons (bit 0 button 1), phase (1 began, 0 moved, -1 ended).
    void PointerEvent(int pointerId, int flags, float x, float y, uint32_t buttons, int phase);
    void StartButtonEvent(int player, bool pressed);
    void CoinButtonEvent(int player, bool pressed);
    // On-screen fire button 1..32.
    void FireButtonEvent(uint32_t button, bool pressed);
    // Mouse button 1..16 of player 0..3.
    void MouseButtonEvent(int player, uint32_t button, bool pressed);
    // 128 a notch.
    void MouseWheelEvent(int player, int delta);
    void FocusEvent(bool focused);
    // Stick 0 or 1; x and y in -1..1, y negative upwards.
    void VirtualJoystickEvent(int stick, float x, float y);

    // Queries of the input map and the players, answered by the input
    // target; the defaults apply without one (the first five also while not
    // connected).
    int GetVirtualJoystickCount() const; // 0
    float GetVirtualJoystickDeadzone() const; // 0.005
    bool IsVirtualJoystickDigital() const; // false
    bool ShouldVirtualJoystickDigitalHaveDiagonals() const; // true
    uint32_t GetVirtualKeyboardInputDirection() const; // 0
    bool IsVirtualKeyboardShiftSticky() const; // true
    std::bitset<256> GetEnabledVirtualKeyboardKeys() const; // none
    bool GetEnabledVirtualKeyboardKey(uint32_t key) const; // false
    bool ShouldSendInitialStart() const; // true
    std::set<GamepadIndex> GetPlayerGamepads(int player) const; // none
    int GetCurrentMaxPlayers() const; // 0
    InputMapperMode GetInputMapperMode() const; // Game
    const char* GetInputMapperModeAsString() const; // "No input mapper"
    void SetInputMapperMode(InputMapperMode mode);
    // While connected the input target's ResetMapper and its error text
    // (empty on success); else "ERROR: Not connected to server".
    std::wstring ResetInputMapper(const std::wstring& inputMap);
    // The on-screen keyboard's own key being held (false while not
    // connected).
    void StartKeyboardEvent(bool pressed);
    bool IsVKeyboardPressed() const { return m_vkeyboardPressed; }

    // --- virtual joystick (NativeVNVirtualJoystick.cpp; kite thread) ---
    // A touch on the overlay: screen units; the screen's width is cut into
    // one strip per stick of the map, and the touch takes its strip's stick
    // unless another touch holds it. A touch holds at most one stick.
    void addVJPosition(uint32_t touchId, int x, int y, int screenWidth);
    void updateVJPosition(uint32_t touchId, int x, int y);
    // Centres the touch's stick and forgets the touch.
    void deleteVJPosition(uint32_t touchId);
    // A digital pad's direction for a stick of the map.
    void updateVJDigitalPosition(int stick, VJPosition direction);
    size_t getNumVJDrawDetails() const { return m_vjEntries.size(); }
    // Zeros, with a warning, for an index past the entries.
    VJDrawDetails getVJDrawDetails(uint32_t index);
    // Centre for a stick without a pad, and (with a warning) one the map
    // lacks.
    VJPosition getVJDigitalPosition(uint32_t stick) const;
    // Once per UI frame from WaitForVideoFrame: the entries as stick events
    // (the dead zone applied, a centre dragged after a thumb more than 75
    // units away); touches that have not moved for more than 1000 ms go.
    void SendVirtualJoystick();
    // Logs when a stick's sample crosses an axis (the "rumble" option).
    void EmitTouchVibration(float x, float y);

    // Stops and frees everything, in a fixed order; may run twice.
    void Shutdown();

    // The input target, owned (null without one, and after Shutdown); the
    // on-screen start button reaches it through this member.
    CVNInputTarget* inputTarget = nullptr;
    // Written by the on-screen start button.
    uint8_t onScreenStartPressed = 0;
    // From the session option "rumble".
    bool touchVibrationEnabled = false;

    // The test card's frame rate (frames per second) and whether it runs.
    float GetTestcardFrameRate() const { return m_testcardFrameRate; }
    bool IsTestcardRunning() const { return m_testcardRunning; }
    // Count of UI frames that found no new picture.
    uint32_t GetSkippedFrameCount() const { return m_framesWithoutPicture; }

protected:
    // One virtual-joystick entry: a touch (or a digital pad) holding a stick.
    struct VirtualJoystickEntry {
        int stick = 0;
        uint32_t touchId = 0xFFFFFFFF;
        int x = 0, y = 0;
        int centreX = 0, centreY = 0;
        int phase = 0;
        uint32_t startTime = 0;
        uint32_t lastUpdateTime = 0;
        int digitalPosition = 0;
    };

private:
    // Construction steps (NativeVN.cpp).
    void SetStep(const wchar_t* message, const wchar_t* code);
    void SimulationCheck();
    void Construct(const std::wstring& gameId, GameStyle style, PlatformController* controller, float displayFrameRate,
                   KeyboardType keyboard, COSAEvent* healthEvent, int rtpLocalPortOffset);
    void ConnectToServer(const std::wstring& gameId);

    // The input target's life (NativeVNInput.cpp).
    void CreateInputTarget(GameStyle style, PlatformController* controller, KeyboardType keyboard);
    void StartInputTarget();
    void DeleteInputTarget();
    uint32_t AccurateNow() const;
    uint32_t PlainNow() const;

    // Frame callbacks (NativeVNFrames.cpp).
    static void FrameReadyStatic(uint16_t frame, void* self);
    static void FrameDroppedStatic(uint16_t frame, void* self);
    void FrameReady(uint16_t frame);
    void PollControllerRequests();

    // Test card (NativeVNTestcard.cpp).
    void SetUpTestcard();
    void DrawTestcardFrame();
    static void TestcardThreadStatic(void* self);
    void TestcardThreadProc();
    void StopTestcard();

    // --- members ---
    std::unique_ptr<CQVEngineClient> m_engine;
    std::unique_ptr<CVNVideoTarget> m_videoTarget;
    std::unique_ptr<CQVAudioBase> m_audioTarget;
    std::unique_ptr<CQVReportingBase> m_reportingTarget;

    std::atomic<bool> m_connected{false};
    std::wstring m_errorMessage;
    std::wstring m_errorCode;
    std::wstring m_simulatedCode; // "nativeCreationError", when allowed
    std::wstring m_url;
    std::wstring m_inputMap;
    std::wstring m_serverAddress;
    std::wstring m_server, m_sessionId, m_gameId, m_userId, m_requestId;
    bool m_noServer = false;

    OSATimeProvider* m_clock; // injected, or null
    OSAAccurateTimeProvider m_accurateClock;
    OSANormalTimeProvider m_plainClock;

    uint32_t m_lastFrameTime = 0; // accurate clock
    uint32_t m_framesWithoutPicture = 0;
    NativeFrameGeometry m_lastGeometry;

    // The scene's new-frame callback, its user data and a frame announced
    // before it was set, all under "NativeNewFrameCallback" (the frame-ready
    // path calls the callback under it, so a cleared one is never called).
    CritSect m_newFrameLock;
    NewFrameCallback m_newFrameCallback = nullptr;
    void* m_newFrameUserData = nullptr;
    uint16_t m_rememberedFrame = 0; // 0: none

    // Controller requests (kite thread).
    bool m_backPressed = false;
    bool m_backLatch = false;
    bool m_hostStartHeld = false;
    int m_pendingKeyboardRequest = 0;
    bool m_debugRequest = false;
    bool m_previousKeyboardButtons = false;
    bool m_previousDebugButton = false;

    // Connected, with an input target, and the game not paused.
    bool ForwardsGameInput() const;

    // Virtual joystick (kite thread). Touch ids are 32-bit, so the table
    // keeps them in 64 bits: -1 marks a free stick.
    void ClearVirtualJoystick();
    std::vector<VirtualJoystickEntry> m_vjEntries;
    std::map<int, int64_t> m_vjSticks; // stick -> touch id, -1 free
    float m_lastVibration[2] = {0, 0};
    bool m_vkeyboardPressed = false;

    // Test card.
    COSAThread m_testcardThread;
    std::atomic<bool> m_testcardStop{false};
    COSAEvent m_testcardWake;
    bool m_testcardRunning = false;
    float m_testcardFrameRate = 60.0f;
    std::vector<uint8_t> m_testcardPicture;
    CVideoBuffer m_testcardBuffer;
    CCoderInfo m_testcardCoderInfo;
    InternalTestcardCoder m_testcardCoder;
    uint16_t m_lastTestcardFrame = 0;

    std::wstring m_mappingDescription;
};

} // namespace VorteluneConnection
