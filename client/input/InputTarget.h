#pragma once
// VorteluneConnection::CVNInputTarget: the native client's input target,
// through which every local input reaches the engine's input sink. It keeps
// four players, each with its own parsed input map, maps every source event
// (a key, a gamepad button, stick or trigger, an on-screen button, start and
// coin) through the player's current table and carries out the destinations
// (keys, joystick bits, analogue axes, start and coin through the player's
// frame bouncer; delayed items; cycle steps). A polling thread
// ("InputPollingThread") reads the held keys and the gamepads about once a
// millisecond while anything is live (a gamepad connected, a key, button
// or stick held, a delay, bounce, start timer, pointer send or clear
// pending); when nothing is, a poll has nothing to do and the thread waits
// on its wake-up event for up to 100 ms. Every input that needs a prompt
// poll signals that event: key changes, events and dispatches from other
// threads, clears, pause and setup changes, and the controller back end's
// activity (a gamepad connected). Key, button and pointer events arrive on
// the owner's (UI) thread; the engine thread delivers the server's input
// setup and the pause signal.
//
// Locks, in the order they nest (never take an earlier one while holding a
// later one):
//   "PollingCriticalSection" (read: a poll, a UI event, a query of the maps;
//     write: ResetMapper and SetInputMapperMode, which change the maps and
//     the mode and clear inputs while nothing else dispatches),
//   "ControllerScan" (around every use of the controller back end),
//   "InputCycleList", "InputDelayList" (each held only to read or change its
//     own list, never while dispatching),
//   "StartState" (held while the start press or release enters the bouncer,
//     so the two reach it in order),
//   "InputBounceStates" (callbacks run under it),
//   "TouchTracks" (the pointers' tracks and the pointer's joystick word),
//   "AnalogueValues", "MouseData", "VirtualJoystick", "ClearInputRequestSection",
//   "InputSubmit" (innermost: every call into the base and the sink, the
//     input setup and the pause flags).
// The engine thread calls OnInputSetup and SubmitPauseSignal holding the
// engine client's "ClientInputTarget" lock; they take only "InputSubmit"
// and the pointer path's own lock, and the sink never calls back into the
// target, so no cycle forms. Flags the UI reads are atomics.

#include "client/controller/PlatformController.h"
#include "client/input/InputBounce.h"
#include "client/input/InputMap.h"
#include "client/input/InputTypes.h"
#include "client/input/KeyState.h"
#include "engine/QVInputBase.h"
#include "engine/QVKeyCode.h"
#include "osa/CritSect.h"
#include "osa/OSAEvent.h"
#include "osa/OSAThread.h"
#include "osa/OSATimeProvider.h"
#include "osa/WORMCritSect.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VorteluneConnection {

class CVNInputTarget : public CQVInputBase {
public:
    // One pointer's track (pointer input): positions normalised to the game
    // picture (0..1, y downward).
    struct TouchTrack {
        float x = 0, y = 0; // current position
        float startX = 0, startY = 0; // where the current button combination began
        uint32_t buttons = 0; // bit 0 button 1 (left), bit 1 button 2, ...
        bool swiped = false;
        int32_t previousDirection = 0; // joystick bits
    };

    // A queued delayed item (kind 5) of one player.
    struct ActiveDelay {
        uint32_t remaining = 0; // ms until it fires
        uint32_t item = 0;
        float value = 0;
        bool digital = false;
        int32_t pulse = 0; // ms it stays on once fired; 0 none
    };

    struct PlayerInfo {
        PlayerInfo();
        PlayerInfo(const PlayerInfo&) = delete;
        PlayerInfo& operator=(const PlayerInfo&) = delete;

        InputMap map; // changed only under the polling lock's write side
        bool connected = false; // polling thread
        bool startHeld = false; // the gamepad START as last seen (polling thread)

        // Mouse (pointer input). The last sent position (and lastMouseButtons
        // below) are written by the thread that sends mouse data (the
        // polling thread) under "MouseData", and read under it elsewhere.
        std::atomic<bool> realMouse{true};
        CritSect mouseLock; // "MouseData": the fields below, up to wheel
        int32_t lastSentX = -100000, lastSentY = -100000; // pixels, -100000 none
        float cursorX = 0, cursorY = 0; // normalised cursor
        bool mousePending = false;
        uint32_t pendingButtons = 0; // button n at bit n + 3
        // Pressed and let go again before the send: released at the one after.
        uint32_t pendingReleases = 0;
        int32_t currentX = 0, currentY = 0; // pixels
        int32_t wheel = 0; // sum of the wheel turns since the last send, saturating

        CritSect cycleLock; // "InputCycleList"
        std::map<InputMapperMode, std::vector<int32_t>> cyclePositions;

        CritSect delayLock; // "InputDelayList"
        std::vector<ActiveDelay> delays;
        uint32_t lastDelayTick = 0; // 0: none yet

        InputBounce bounce;

        // Dispatcher state of the gamepad pipeline (polling thread, or a
        // holder of the polling lock's write side).
        uint32_t previousWords[2] = {0, 0}; // last dispatched digital words
        uint32_t lastMouseButtons = 0; // the mouse buttons last sent
        uint32_t lastMappedMouseButtons = 0; // the mapped buttons last given to the mouse
        uint32_t lastSubmittedWords[2] = {0, 0};
        bool triggerButtons[2] = {false, false};
        bool stickButtons[8] = {};
        int32_t lastAnalogue[6]; // last submitted axis values; kAnalogueUnknown: none
        uint32_t lastControllerMark = 0xFFFFFFFF;
        std::shared_ptr<TouchTrack> cursorTrack; // handed to the mouse path
        // Written by any dispatching thread.
        std::atomic<uint32_t> fireMask{0}; // bit n - 1: on-screen fire button n
        std::atomic<uint32_t> mappedWords[2]; // eQVDigitalJoystick layout, bit 4 + n button n
        CritSect analogueLock; // "AnalogueValues": latches and values
        bool latches[6] = {};
        float analogue[6] = {}; // left x, y, right x, y, left, right trigger: -1..1
    };

    static constexpr int kPlayers = 4;
    // The polling thread's wait after a poll: while anything is live, and
    // at most when nothing is.
    static constexpr uint32_t kLivePollMs = 1;
    static constexpr uint32_t kIdlePollMs = 100;
    static constexpr int32_t kAnalogueUnknown = INT32_MIN;
    static constexpr uint32_t kStartReleaseMs = 50;
    static constexpr uint32_t kGamepadStartTapMs = 100;
    static constexpr int16_t kLeftStickDeadzone = 7849;
    static constexpr int16_t kRightStickDeadzone = 8689;
    static constexpr uint8_t kTriggerThreshold = 30;

    // sink: the engine client (not owned, may be null). controller: not
    // owned, may be null, outlives the target. Parses the map for the four
    // players; WasInputParseSuccessful and GetInputParseError report the
    // result. The polling thread is not started here (startThread).
    CVNInputTarget(CQVInputSink* sink, const std::wstring& inputMap, GameStyle style, PlatformController* controller,
                   KeyboardType keyboard, InputParserErrorPolicy policy);
    // Stops and joins the polling thread (holding no lock it takes).
    ~CVNInputTarget() override;
    CVNInputTarget(const CVNInputTarget&) = delete;
    CVNInputTarget& operator=(const CVNInputTarget&) = delete;
    // Stored for the session; nothing here depends on it.
    KeyboardType GetKeyboardType() const { return m_keyboardType; }

    // --- life (owner's thread) ---
    // Starts "InputPollingThread"; false when it could not be created or is
    // already running.
    bool startThread();
    // Sets terminating, wakes the thread and joins it; prompt even mid-poll.
    void stopThread();
    // Detaches the sink, so nothing more reaches the engine, then stopThread.
    void Disconnect();
    bool isTerminating() const { return m_terminating.load(); }
    // Records the calling thread as this target's input thread (the polling
    // thread does so; forgotten when it ends).
    void MarkAsInputThread();
    bool IsThisInputThread() const;
    void assertOnInputThread() const {}
    // Wakes the polling thread (a key changed). Any thread.
    void KeyEventHappened();
    static void KeyEventHappenedStatic(void* target);
    // The longest wait of an idle polling thread (kIdlePollMs unless a test
    // sets another). Any thread.
    void SetIdlePollWait(uint32_t ms) { m_idlePollMs.store(ms); }
    // The clock of every timer (start release, gamepad start tap, delays,
    // the last input time): not owned; null restores the accurate
    // millisecond clock. Any thread.
    void SetTimeProvider(OSATimeProvider* provider);

    // --- mapper (owner's thread) ---
    // Parses `text` for every player; returns the error text, empty on
    // success. Players return to host mode unknown.
    std::wstring ResetMapper(const std::wstring& text);
    bool WasInputParseSuccessful() const;
    std::wstring GetInputParseError() const;
    void SetInputMapperMode(InputMapperMode mode);
    InputMapperMode GetInputMapperMode() const { return m_mapperMode.load(); }
    const char* GetInputMapperModeAsString() const { return InputMapperModeName(GetInputMapperMode()); }
    static const char* InputMapperModeName(InputMapperMode mode);
    // Copies of the current mode's tables of a player (0..3; -1 is 0; empty
    // for any other player).
    InputMappingTable GetCurrentMappings(int player) const;
    std::vector<MapDelayItem> GetCurrentDelays(int player) const;
    std::vector<MapCycleItem> GetCyclesForMode(int player, InputMapperMode mode) const;
    // Player 0's map.
    bool ShouldSendInitialStart() const;
    bool IsVirtualKeyboardNeeded() const;
    bool IsVirtualKeyboardShiftSticky() const;
    float GetVirtualJoystickDeadzone() const;
    bool IsVirtualJoystickDigital() const;
    bool ShouldVirtualJoystickDigitalHaveDiagonals() const;
    // The map's count in the styles with a virtual joystick
    // (VIRTUAL_JOYSTICK_STYLES), else 0.
    int GetVirtualJoystickCount() const;
    // Player 0's record; its fields follow the locks named on them.
    PlayerInfo& GetHostPlayer() { return *m_players[0]; }
    const PlayerInfo& GetHostPlayer() const { return *m_players[0]; }

    // --- server setup (engine thread) ---
    bool OnInputSetup(const tQVPacketInputSetup& setup) override;
    // The setup of a session without a server: controls mask 0xFFFF, control
    // style 8, cursor type 0.
    void FakeInputSetup();
    int GetCursorType() const override;
    bool CanSupportFocus() override { return true; }
    void SetFocusState(bool focus) override;
    // The base's, under "InputSubmit" (the poll reads the pause flags).
    void SubmitPauseSignal(int player, bool paused) override;
    // The player's pause flag (-1 reads player 0) under "InputSubmit": the
    // engine thread writes it. Any thread.
    bool GetLockedPauseState(int player) const { return LockedPauseState(player); }
    tQVPacketInputSetup GetInputSetupCopy() const;
    uint16_t GetControlStyle() const;

    // --- host and players (any thread) ---
    // Takes effect only when `mode` is unknown or the current mode is.
    void SetPlayerHostMode(PlayerHostMode mode, int player);
    void SetPlayerHostMode(PlayerHostMode mode) { SetPlayerHostMode(mode, 0); }
    // Game style none: the server's maximum (0..4); intro and tournament 1;
    // test 0; any other 1.
    int GetCurrentMaxPlayers() const;
    PlayerHostMode GetHostMode() const;
    PlayerHostMode GetPlayerHostMode() const;
    int GetHostPlayerIndex() const; // -2 unknown
    // The gamepad indexes (-1 and 0..3) whose input belongs to the player.
    std::set<GamepadIndex> GetPlayerGamepads(int player) const;

    // --- polling ---
    // Runs one poll on the caller's thread first when the thread was never
    // started; then reports the flags the UI acts on.
    void PollGameInputs(bool& back, bool& start, bool& keyboardStick, bool& tabHeld, bool& debugStats);
    // One poll; the caller holds the polling lock's read side.
    void PollGameInputsInternal();
    void PollKeyboard();
    void StartNewInputFrame() { m_newInputFrame.store(true); }
    bool IsNewInputFrame() const { return m_newInputFrame.load(); }
    // Each returns the previous value. Suspending controller polling waits
    // for a scan in progress: when it returns this target does not touch the
    // controller until resumed (a caller on the polling thread does not wait).
    bool SuspendGameControllerPoll();
    bool ResumeGameControllerPoll();
    bool SuspendKeyboardPoll();
    bool ResumeKeyboardPoll();
    bool IsGameControllerPollSuspended() const { return m_suspendController.load(); }
    // On this target's input thread: at once; elsewhere the next poll does it.
    void ClearInputs(InputFormSet forms);
    void ZeroInputs();
    void ZeroInputs(int player);
    uint64_t GetPollCount() const { return m_pollCount.load(); }
    uint32_t GetLastInputTime() const { return m_lastInputTime.load(); }

    // --- dispatch ---
    // The virtual forms take the polling lock's read side: do not call them
    // while holding its write side.
    void DispatchMappable(int player, unsigned int item, bool pressed) override;
    void DispatchMappable(int player, unsigned int item, float value, bool digital) override;
    void DispatchMappedSingle(int player, unsigned int item, float value, bool digital) override;
    // Polling thread: dispatches the changes against the previous key state
    // for player 0, then keeps `keys` as the previous state.
    void DispatchKeystates(const KeyStateSet& keys);
    // Polling thread: the gamepad pipeline of one player.
    void DispatchGamepadState(int player, const VLINPUT_GAMEPAD& gamepad);
    // UI thread: a key of the host or the on-screen keyboard (its key value
    // and scan code), a start or coin button (player -1 is 0), an on-screen
    // fire button 1..32.
    void ReceiveKeyEvent(uint32_t key, uint32_t scanCode, bool pressed);
    void ReceiveStartButtonEvent(int player, bool pressed);
    // A tap of player 0's start (the on-screen START button's release): the
    // next poll presses start and releases it about 100 ms later. Any thread.
    void RequestGamepadStart() {
        m_gamepadStartRequest.store(true);
        WakePoll();
    }
    void ReceiveCoinButtonEvent(int player, bool pressed);
    void ReceiveFireButtonEvent(uint32_t button, bool pressed);
    // The on-screen keyboard's key values as engine key codes; NONE for
    // values it has no key for.
    static eQVKeyCode TranslateKeyCode(uint32_t key, uint32_t scanCode);
    bool GetEnabledVirtualKeyboardKey(uint32_t key) const;
    std::bitset<256> GetEnabledVirtualKeyboardKeys() const;
    // The gamepad's navigation of the virtual keyboard (Typing mode; 0 in
    // Game): d-pad bits 0-3, A, B, X, Y at bits 4-7.
    uint32_t GetVirtualKeyboardJoystickState() const;
    bool IsTabHeld() const { return m_tabHeld.load(); }

    // Stick helpers and conversions (pure).
    static void DecomposeGamepadStick(int x, int y, int deadzone, bool diagonals, bool& left, bool& right, bool& up,
                                      bool& down);
    // up 1, down 2, left 4, right 8.
    static uint32_t ConvertGamepadStickToDPad(int x, int y, int deadzone, bool diagonals);
    // 0 inside the dead zone, else ((|v| - deadzone) * scale + deadzone, at
    // most 32767) with v's sign, / 32767.
    static float ConvertVLInputToQVAnalogue(int value, int deadzone, float scale);
    // A trigger 0..255 onto -1 (released) .. about +1.
    static float ConvertVLInputToQVTrigger(int value);
    // -1..1 onto -32768..32767; NaN gives 0.
    static int ConvertQVFloatToAnalogue(float value);

    // --- pointer input (UI thread unless said otherwise) ---
    // Pixels of the newest picture and its aspect; the horizontal factor
    // width / (height * aspect) corrects swipe angles (1 when unknown). Any
    // thread (the native client calls it with each new frame).
    void UpdateFrameGeometry(uint32_t width, uint32_t height, float aspect);
    // A touch or the mouse. flags: bit 7 the primary pointer, bits 0-6 the
    // kind (0 touch, 1 mouse); x, y normalised to the picture (0..1, y
    // downward); buttons: bit 0 button 1; phase 1 began, 0 moved, -1 ended.
    // The control style decides whether it drives player 0's analogue stick,
    // a swipe-driven digital joystick, the emulated mouse, or several.
    // Positions that are not finite are refused.
    void ReceivePointerEvent(int32_t pointerId, int flags, float x, float y, uint32_t buttons, int phase);
    // Mouse button 1..16 of player 0..3 (others refused), sent with the next
    // mouse data.
    void ReceiveMouseButtonEvent(int player, uint32_t button, bool pressed);
    // A wheel turn (128 a notch) of player 0..3, scaled by the setup's wheel
    // factor and sent with the next movement or button change.
    void ReceiveMouseWheelEvent(int player, int delta);
    // The on-screen joystick: stick 0 (left stick and d-pad) or 1 (right
    // stick), x and y in -1..1, y negative upwards; other sticks refused.
    void ReceiveVirtualJoystickEvent(int stick, float x, float y);
    // The virtual gamepad the on-screen joystick fills; merged into player
    // 0's input in the styles with a virtual joystick. Any thread.
    void SetVirtualJoystickState(const VLINPUT_GAMEPAD& gamepad);
    VLINPUT_STATE GetVirtualJoystickState() const;

    // The mouse path. ProcessMouseInput and ProcessMouseButtons run on the
    // UI or the polling thread with the polling lock held, and gather what
    // SendProcessedMouseData (polling thread, once per poll and player)
    // sends. `track` is read for the touch button rules.
    virtual void ProcessMouseInput(int player, bool real, uint32_t buttons, bool primary, int kind, float x, float y,
                                   const std::shared_ptr<TouchTrack>& track);
    // Replaces the pending buttons (button n at bit n + 3).
    virtual void ProcessMouseButtons(int player, uint32_t buttons);
    virtual void SendProcessedMouseData(int player);
    // Forgets every pointer's track. Any thread (the engine thread for an
    // input setup); takes only "TouchTracks".
    virtual void DropTouchTracks();
    size_t GetTouchTrackCount() const;

    // Swipe helpers. Within 0.02 of the track's start.
    static bool IsTap(const TouchTrack& track, float x, float y);
    // A movement as joystick bits (up 1, down 2, left 4, right 8), eight
    // ways with the player's diagonals, else four. The caller holds the
    // polling lock.
    uint32_t DeltaToJoybits(int player, float dx, float dy) const;
    // With the player's diagonals, a turn from one cardinal direction to a
    // perpendicular one gives the diagonal between them (directionMatrix);
    // anything else gives `next`. The caller holds the polling lock.
    int32_t ApplyDirectionMatrix(int player, int32_t previous, int32_t next) const;
    // The player's map has diagonals off. The caller holds the polling lock.
    bool IgnoreDiagonals(int player) const;
    // previous * 256 + next -> the direction to take, for the 64 pairs of
    // the eight directions.
    static const std::map<int32_t, int32_t> directionMatrix;

    // Control-style capabilities (exposed for the pointer input and tests).
    struct StyleCaps {
        bool analogue; // Ajoy: sticks as analogue axes
        bool digital; // Djoy: sticks and d-pad as a digital joystick
        bool joyTrack; // the stick moves a mouse cursor
    };
    static StyleCaps CapabilitiesOf(unsigned style, bool forceAnalogue);

protected:
    // Submissions through the base, serialised under "InputSubmit".
    void LockedSubmitJoystick(int player, int joystick, uint32_t bits, bool set);
    void LockedSubmitAnalogue(int player, int stick, int x, int y);
    void LockedSubmitKey(int player, eQVKeyCode key, bool pressed);
    void LockedSubmitStart(int player, bool pressed);
    void LockedSubmitCoin(int player, bool pressed);
    void LockedSubmitPlayerDisconnected(int player);
    bool LockedPauseState(int player) const;
    uint32_t Now() const;

    // Pixels; set by UpdateFrameGeometry (UI thread), read by the poll.
    std::atomic<uint32_t> m_frameWidth{0};
    std::atomic<uint32_t> m_frameHeight{0};
    std::atomic<float> m_horizontalFactor{1.0f};

private:
    static void pollingThreadProcStatic(void* target);
    void pollingThreadProc();
    // The controller back end's activity callback: WakePoll.
    static void ControllerActivityStatic(void* target);
    // Signals the wake-up event unless called on the polling thread itself
    // (which polls again anyway): input that the next poll must see.
    void WakePoll();
    // Polling thread, after a poll, under the polling lock's read side:
    // whether the next poll may have something to do at once or soon.
    bool PollIsLive();
    std::wstring ResetMapperLocked(const std::wstring& text, bool fromConstructor);
    void ClearInputsNow(InputFormSet forms);
    void ZeroInputsLocked(int player);
    // Source and destination dispatch; the caller holds the polling lock.
    void DispatchSource(int player, uint32_t item, float value, bool digital);
    void DispatchDestination(int player, uint32_t item, float value, bool digital);
    void DispatchDigitalJoystick(int player, int joystick, uint32_t bits, bool pressed);
    void DispatchPseudoButton(int player, bool& state, uint32_t button, bool pressed);
    void DispatchGamepadStickAsPseudoButtons(int player, int x, int y, int deadzone, bool diagonals, bool* states,
                                             const uint32_t* buttons);
    void DispatchStartDestination(int player, bool pressed);
    void BounceStart(int player, bool state); // caller holds "StartState"
    void RunDelays(int slot, int player, uint32_t now);
    void PollSlot(int slot, int maxPlayers, uint32_t now, bool& back, bool& stopSlots);
    bool ReadControllerForSlot(int slot, VLINPUT_GAMEPAD& combined, bool& formsSeen);
    InputMapperMode EffectiveMode() const;
    const InputMappingTable& CurrentTable(const InputMap& map) const;
    const std::vector<MapDelayItem>& CurrentDelays(const InputMap& map) const;
    const std::vector<MapCycleItem>& CurrentCycles(const InputMap& map) const;
    bool VirtualJoystickActive() const;
    bool VirtualKeyEnabledLocked(uint32_t key) const;
    // GetPlayerGamepads into `pads` (room for kMaxPlayerPads); the count.
    static constexpr int kMaxPlayerPads = GAMEPAD_INDEX_COUNT + 1;
    int PlayerGamepads(int player, GamepadIndex* pads) const;

    // Life.
    COSAThread m_thread;
    COSAEvent m_wakeEvent;
    std::atomic<bool> m_terminating{false};
    std::atomic<bool> m_threadStarted{false};
    std::atomic<std::thread::id> m_inputThread{std::thread::id()};

    mutable WORMCritSect m_pollingLock; // "PollingCriticalSection"

    // Flags published for the UI.
    std::atomic<bool> m_backPressed{false};
    std::atomic<bool> m_startHeld{false};
    std::atomic<bool> m_keyboardStick{false};
    std::atomic<bool> m_tabHeld{false};
    std::atomic<bool> m_debugStats{false};
    std::atomic<bool> m_newInputFrame{false};
    std::atomic<uint32_t> m_virtualKeyboardBits{0};

    // Start: latched by a mapped start press, sent as a short press on its
    // release ("StartState").
    mutable CritSect m_startLock;
    bool m_startLatched = false;
    bool m_startReleasePending = false;
    int32_t m_startPlayer = 0;
    uint32_t m_startPressTime = 0;
    // The gamepad START tap: asked for by the polling thread or, through
    // RequestGamepadStart, any thread; taken by the poll.
    std::atomic<bool> m_gamepadStartRequest{false};
    bool m_debugPadHeld = false; // the debug-stats buttons as last seen
    bool m_gamepadStartActive = false;
    uint32_t m_gamepadStartTime = 0;

    // Masks and keys from player 0's map (written under the write side).
    uint16_t m_keyboardStickMask = 0;
    uint16_t m_debugStatsMask = VLINPUT_GAMEPAD_LEFT_THUMB;
    int32_t m_tabKey = 0;
    int32_t m_debugKey = QVK_END;

    mutable CritSect m_virtualJoystickLock; // "VirtualJoystick"
    VLINPUT_STATE m_virtualJoystick;

    // Pointers ("TouchTracks"): the track of each pointer id, and player
    // 0's joystick-1 word as the pointer last submitted it, with the part
    // the analogue-stick path holds (its buttons).
    mutable CritSect m_touchLock;
    std::map<int32_t, std::shared_ptr<TouchTrack>> m_touchTracks;
    uint32_t m_pointerWord = 0;
    uint32_t m_pointerStickButtons = 0;

    std::unique_ptr<PlayerInfo> m_players[kPlayers];
    // Host mode in the high half, host player in the low half, so both
    // change together and only from unknown.
    std::atomic<int64_t> m_host;

    PlatformController* const m_controller;
    CritSect m_controllerScanLock; // "ControllerScan"
    VLINPUT_STATE m_padStates[5]; // per gamepad index -1..3 (polling thread)

    bool m_parseSucceeded = true; // under the polling lock
    std::wstring m_parseError;
    std::wstring m_inputMapText;
    const InputParserErrorPolicy m_policy;
    std::atomic<InputMapperMode> m_mapperMode{INPUT_MAPPER_MODE_GAME};
    const GameStyle m_gameStyle;
    mutable std::atomic<bool> m_loggedUnknownStyle{false};
    mutable std::atomic<bool> m_loggedUnknownHostMode{false};

    std::atomic<bool> m_suspendController{true}; // until the constructor's ResetMapper
    std::atomic<bool> m_suspendKeyboard{false};

    mutable CritSect m_submitLock; // "InputSubmit"

    std::atomic<uint32_t> m_lastInputTime{0};

    CritSect m_clearRequestLock; // "ClearInputRequestSection"
    InputFormSet m_pendingClear;

    KeyStateSet m_previousKeys; // polling thread
    const KeyboardType m_keyboardType;

    OSAAccurateTimeProvider m_ownClock;
    std::atomic<OSATimeProvider*> m_timeProvider;
    std::atomic<uint64_t> m_pollCount{0};
    std::atomic<uint32_t> m_idlePollMs{kIdlePollMs};
};

} // namespace VorteluneConnection
