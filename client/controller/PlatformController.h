#pragma once
// PlatformController: the abstract game-controller layer. Every physical
// controller is a gamepad index (0..3), or the system player (-1) for TV
// remotes, whose state a back end reports as one VLINPUT_STATE. The base
// keeps which indexes are connected, announces a connection at once and a
// disconnection in two stages (missing at once, disconnected more than
// 5000 ms later, found by a scan), rescans at most once a second and hands
// every button, stick and trigger change to the listener.
//
// Threads: the base keeps no lock but the activity callback's. Its state
// changes on the thread that scans (ScanControllers: the input target's
// polling thread during a session, the kite thread otherwise, never both at
// once) and in the back end's own event handlers, which lock for
// themselves. Listener calls run on whichever thread made the change; the
// listener hands UI work on. Set the listener and the time provider before
// scanning starts.

#include "client/controller/GamepadState.h"
#include "engine/QVInputBase.h" // INPUT_FORM
#include "osa/OSATimeProvider.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

// The bit of one INPUT_FORM in the set GetInputState returns.
constexpr uint16_t InputFormBit(INPUT_FORM form) { return static_cast<uint16_t>(1u << static_cast<unsigned>(form)); }

// What the UI is told about controllers (the gamepad notifications). No
// virtual destructor: nobody deletes a listener through this interface.
class PlatformControllerListener {
public:
    virtual void OnControllerConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation) = 0;
    virtual void OnControllerMissing(GamepadIndex index) = 0;
    virtual void OnControllerDisconnected(GamepadIndex index) = 0;
    virtual void OnControllerButtonPressed(GamepadIndex index, uint16_t button) = 0;
    virtual void OnControllerButtonReleased(GamepadIndex index, uint16_t button) = 0;
    virtual void OnControllerLeftStick(GamepadIndex index, int16_t x, int16_t y) = 0;
    virtual void OnControllerRightStick(GamepadIndex index, int16_t x, int16_t y) = 0;
    virtual void OnControllerLeftTrigger(GamepadIndex index, uint8_t value) = 0;
    virtual void OnControllerRightTrigger(GamepadIndex index, uint8_t value) = 0;

protected:
    ~PlatformControllerListener() = default;
};

// Which back end PlatformController::Create makes.
enum CONTROLLER_PREFERENCE : int32_t {
    CONTROLLER_PREFERENCE_SDL = 0, // any value but 1
    CONTROLLER_PREFERENCE_KITE = 1, // the game engine's controllers
};

class PlatformController {
public:
    // A new back end, owned by the caller: the engine's controllers
    // (KiteController) for preference 1, SDL (SDLController) for any other.
    // Kite thread, once at start-up.
    static PlatformController* Create(CONTROLLER_PREFERENCE preference);

    static constexpr uint32_t kDisconnectionTimeoutMs = 5000;
    static constexpr uint32_t kScanIntervalMs = 1000;

    PlatformController();
    virtual ~PlatformController();
    PlatformController(const PlatformController&) = delete;
    PlatformController& operator=(const PlatformController&) = delete;

    // --- back-end slots ---
    virtual bool ReadControllerBack() = 0;
    // Fills *state for `index` and returns the set of INPUT_FORM bits
    // (InputFormBit) of the controllers that contributed; 0 when none did
    // (state then untouched). A back end raises state->dwPacketNumber when
    // the gamepad part changes, so callers keep one record per index.
    virtual uint16_t GetInputState(GamepadIndex index, VLINPUT_STATE* state) const = 0;
    // "Waiting for controller." for a negative index, else the digit of
    // index + 1 followed by " (".
    virtual std::wstring GetControllerText(GamepadIndex index);
    virtual void ScanControllersInternal() = 0;
    virtual void ResetInternal(CONTROLLER_GROUP group);
    virtual void ProcessControllerEvents();

    // Stores the listener (not owned; null clears it). A listener set late
    // is told OnControllerConnected(index, 0) for every connected index, in
    // ascending order.
    void SetListener(PlatformControllerListener* listener);
    // Not owned; null restores the controller's own plain millisecond clock.
    void SetTimeProvider(OSATimeProvider* provider);

    // The scanner's wake-up. A back end calls NotifyActivity when something
    // the next scan must see arrives on another thread (a device added, an
    // engine event, an event queued for the scanning thread), so that a
    // scanner waiting between scans looks at once. One callback (a scanner
    // sets its own; null clears); Remove... clears it only while it is still
    // `data`'s. The callback runs on the notifying thread, under the
    // callback's lock: it must only wake its thread. Any thread.
    using ActivityCallback = void (*)(void* data);
    void SetActivityCallback(ActivityCallback callback, void* data);
    void RemoveActivityCallback(void* data);
    void NotifyActivity() const;

    // ProcessControllerEvents, then ScanControllersInternal unless the last
    // scan was less than 1000 ms ago (the first call always scans; a clock
    // that moved backwards scans at once).
    void ScanControllers();
    // ScanControllers, then GetInputState once for every connected index
    // into a scratch record that is thrown away (the scene's own polling
    // while no session polls the controllers).
    void PollAllControllers();

    // For the back ends (on the scanning thread).
    void SetControllerIsConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation);
    void SetControllerIsDisconnected(GamepadIndex index);
    // Announces OnControllerDisconnected for every index missing for more
    // than 5000 ms (clock wrap included), in ascending order.
    void CheckDisconnectionTimeouts();
    void SetControllerButtonPressed(GamepadIndex index, uint16_t button) const;
    void SetControllerButtonReleased(GamepadIndex index, uint16_t button) const;
    void SetControllerLeftStick(GamepadIndex index, int16_t x, int16_t y) const;
    void SetControllerRightStick(GamepadIndex index, int16_t x, int16_t y) const;
    void SetControllerLeftTrigger(GamepadIndex index, uint8_t value) const;
    void SetControllerRightTrigger(GamepadIndex index, uint8_t value) const;

    bool IsControllerConnected(GamepadIndex index) const { return m_connected.count(index) != 0; }
    const std::set<GamepadIndex>& GetConnectedControllers() const { return m_connected; }
    bool IsControllerMissing(GamepadIndex index) const { return m_missing.count(index) != 0; }

    // A device axis (-1..1) as a stick axis: negative := v < -0.5 and
    // positive := v > 0.5, judged before inversion; then v := -v when
    // invert; out := -32768 for v <= -1, 32767 for v >= 1, else v * 32767
    // truncated. NaN gives 0 with neither flag. Returns out.
    static int16_t ConvertFloat32ToVLInput(float v, bool& negative, bool& positive, int16_t& out, bool invert);
    // A device trigger (0..1): 0 for v <= 0 (and NaN), 255 for v >= 1, else
    // v * 255 truncated.
    static uint8_t ConvertFloat32ToVLInputTrigger(float v, uint8_t& out);

protected:
    uint32_t Now() const;

private:
    std::set<GamepadIndex> m_connected;
    PlatformControllerListener* m_listener = nullptr;
    OSANormalTimeProvider m_ownClock;
    OSATimeProvider* m_timeProvider;
    std::map<GamepadIndex, uint32_t> m_missing; // index -> time it went missing
    uint32_t m_lastScanTime = 0;
    bool m_scannedOnce = false;

    mutable std::mutex m_activityLock; // the callback and its data
    ActivityCallback m_activity = nullptr;
    void* m_activityData = nullptr;
};

// INPUT_FORM_TV_REMOTE for the remotes' exact names ("TestRemote", "Amazon
// Fire TV Remote", "SHIELD Remote", "shield-ask-remote", "virtual-search",
// "Hi keyboard"), INPUT_FORM_GAMEPAD for any other name.
INPUT_FORM GetControllerType(const std::string& name);
