#pragma once
// GamepadNotifications: the scene's controller listener while the web front
// end shows. It turns a gamepad's d-pad, START, the back and face buttons
// and stick crossings into the page's UI key names ("d_pad_up", "start",
// "button_1", ...), with the d-pad turned for controllers held sideways, and
// keeps which gamepads went missing (announced gone, may come back) and
// which disappeared (gone for good, with the time they went).
//
// Threads: the listener operations run on the thread that scans the
// controllers (the input target's "InputPollingThread" during a session,
// the kite thread otherwise; never both at once, but the scan moves between
// them), so the lists and the last stick values are kept under one lock and
// read from any thread through the copies below. The key-name callback is
// called on the reporting thread, outside the lock: it must only hand the
// name to the kite thread.

#include "client/controller/PlatformController.h"
#include "osa/OSATimeProvider.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

class GamepadNotifications : public PlatformControllerListener {
public:
    using KeyNameCallback = std::function<void(const std::wstring& keyName)>;

    // A stick axis past this many units (of -32768..32767) is a direction.
    static constexpr int16_t kStickThreshold = 0x6000;

    // clock: disappearance times (not owned, outlives the object); null
    // means the accurate millisecond clock.
    explicit GamepadNotifications(OSATimeProvider* clock = nullptr);
    virtual ~GamepadNotifications() = default;
    GamepadNotifications(const GamepadNotifications&) = delete;
    GamepadNotifications& operator=(const GamepadNotifications&) = delete;

    // Any thread. Names are dropped while no callback is set (or after it
    // is cleared with an empty function).
    void SetKeyNameCallback(KeyNameCallback callback);

    void OnControllerConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation) override;
    void OnControllerMissing(GamepadIndex index) override;
    void OnControllerDisconnected(GamepadIndex index) override;
    void OnControllerButtonPressed(GamepadIndex index, uint16_t button) override;
    void OnControllerButtonReleased(GamepadIndex index, uint16_t button) override;
    void OnControllerLeftStick(GamepadIndex index, int16_t x, int16_t y) override;
    void OnControllerRightStick(GamepadIndex index, int16_t x, int16_t y) override;
    void OnControllerLeftTrigger(GamepadIndex index, uint8_t value) override;
    void OnControllerRightTrigger(GamepadIndex index, uint8_t value) override;

    void SetDpadRotated(GamepadIndex index, bool rotated);

    // Copies, any thread.
    std::set<GamepadIndex> GetMissingList() const;
    // Gamepad index -> the clock's milliseconds when it disappeared.
    std::map<GamepadIndex, uint32_t> GetDisappearedList() const;
    bool IsDpadRotated(GamepadIndex index) const;

    // The UI key name of one button bit ("" for none, and for several bits).
    static const wchar_t* ButtonKeyName(uint16_t button, bool rotated);

private:
    enum Axis { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y, AXES };
    // Caller holds m_lock.
    void EnsureInMissingList(GamepadIndex index);
    void EnsureInDisappearedList(GamepadIndex index);
    void RemoveFromInMissingList(GamepadIndex index);
    void RemoveFromDisappearedList(GamepadIndex index);
    void Stick(GamepadIndex index, Axis xAxis, int16_t x, int16_t y);
    // The name for a crossing from `last` to `value`, or null.
    static const wchar_t* CheckAxis(int16_t value, int16_t last, const wchar_t* negative, const wchar_t* positive);
    void Send(const wchar_t* name);

    OSATimeProvider* m_clock;
    OSAAccurateTimeProvider m_ownClock;

    mutable std::mutex m_lock; // everything below
    KeyNameCallback m_callback;
    std::set<GamepadIndex> m_missing;
    std::map<GamepadIndex, uint32_t> m_disappeared;
    std::set<GamepadIndex> m_rotated;
    // Each gamepad's own last axis values, so one pad's movement is never
    // compared with another's.
    std::map<GamepadIndex, std::array<int16_t, AXES>> m_lastAxes;
};
