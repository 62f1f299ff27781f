/*
 * Keeps the set of connected gamepad indexes and the times at which lost ones went missing, and
 * turns changes in them into listener calls. ScanControllers sets the pace: it processes queued
 * events at each call but runs the back end's scan at most once per interval. The back end reports
 * through SetControllerIsConnected and SetControllerIsDisconnected, and its call to
 * CheckDisconnectionTimeouts finishes a loss that lasted. The axis converters and the name test
 * for remotes stand apart, as they use no object state.
 */
#include "client/controller/PlatformController.h"

#include <cmath>
#include <vector>

PlatformController::PlatformController() : m_timeProvider(&m_ownClock) {}

PlatformController::~PlatformController() = default;

std::wstring PlatformController::GetControllerText(GamepadIndex index) {
    if (index.get() < 0)
        return L"Waiting for controller.";
    return std::to_wstring(index.get() + 1) + L" (";
}

void PlatformController::ResetInternal(CONTROLLER_GROUP) {}

void PlatformController::ProcessControllerEvents() {}

void PlatformController::SetListener(PlatformControllerListener* listener) {
    m_listener = listener;
    if (!listener)
        return;
    // The connected set keeps no rotation, so a listener set late is told NONE whatever was first
    // reported.
    for (GamepadIndex index : m_connected)
        listener->OnControllerConnected(index, CONTROLLER_GAMEPLAY_ROTATION_NONE);
}

void PlatformController::SetTimeProvider(OSATimeProvider* provider) {
    // Never left null, so Now() need not check.
    m_timeProvider = provider ? provider : &m_ownClock;
}

uint32_t PlatformController::Now() const { return m_timeProvider->GetTimeMS(); }

void PlatformController::SetActivityCallback(ActivityCallback callback, void* data) {
    std::lock_guard<std::mutex> lock(m_activityLock);
    m_activity = callback;
    m_activityData = callback ? data : nullptr;
}

void PlatformController::RemoveActivityCallback(void* data) {
    std::lock_guard<std::mutex> lock(m_activityLock);
    if (m_activityData != data)
        return;
    m_activity = nullptr;
    m_activityData = nullptr;
}

// The callback runs with the lock held, so once RemoveActivityCallback has returned on another
// thread, it can no longer be running for the removed data. The mutex is not recursive, so a
// callback must not set, remove or notify here.
void PlatformController::NotifyActivity() const {
    std::lock_guard<std::mutex> lock(m_activityLock);
    if (m_activity)
        m_activity(m_activityData);
}

void PlatformController::ScanControllers() {
    ProcessControllerEvents();
    // Taken before the scan, so the interval runs from start to start. With the last scan at
    // 4294967000 and now at 200, the difference is 496 and no scan is due yet.
    const uint32_t now = Now();
    // Unsigned difference: a clock that wrapped still reads as time passed,
    // one that went backwards reads as a long time and scans at once.
    if (m_scannedOnce && static_cast<uint32_t>(now - m_lastScanTime) < kScanIntervalMs)
        return;
    m_scannedOnce = true;
    m_lastScanTime = now;
    ScanControllersInternal();
}

void PlatformController::PollAllControllers() {
    ScanControllers();
    // A copy: a back end may change the set while it is asked.
    const std::set<GamepadIndex> connected = m_connected;
    for (GamepadIndex index : connected) {
        VLINPUT_STATE scratch;
        GetInputState(index, &scratch);
    }
}

void PlatformController::SetControllerIsConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation) {
    const bool isNew = m_connected.insert(index).second;
    // Even without a listener a returning controller stops being missing,
    // so a stale time-out never reports a connected index as gone.
    m_missing.erase(index);
    if (isNew && m_listener)
        m_listener->OnControllerConnected(index, rotation);
}

void PlatformController::SetControllerIsDisconnected(GamepadIndex index) {
    // The connected set follows the device whether or not anyone listens.
    if (m_connected.erase(index) == 0)
        return;
    // Reached only when the index was connected, so a repeated report does not restart the
    // time-out.
    m_missing[index] = Now();
    if (m_listener)
        m_listener->OnControllerMissing(index);
}

void PlatformController::CheckDisconnectionTimeouts() {
    const uint32_t now = Now();
    // Gathered first, since erasing inside the loop over m_missing would invalidate its iterator.
    // The limit is exclusive: an index missing since 1000 is kept at 6000 and gone at 6001.
    std::vector<GamepadIndex> gone;
    for (const auto& entry : m_missing)
        if (static_cast<uint32_t>(now - entry.second) > kDisconnectionTimeoutMs)
            gone.push_back(entry.first);
    for (GamepadIndex index : gone) {
        m_missing.erase(index);
        if (m_listener)
            m_listener->OnControllerDisconnected(index);
    }
}

// Runs the listener on the caller's thread. KiteController calls this with its lock held, so a
// listener that waited here for a thread needing that lock would deadlock.
void PlatformController::SetControllerButtonPressed(GamepadIndex index, uint16_t button) const {
    if (m_listener)
        m_listener->OnControllerButtonPressed(index, button);
}

void PlatformController::SetControllerButtonReleased(GamepadIndex index, uint16_t button) const {
    if (m_listener)
        m_listener->OnControllerButtonReleased(index, button);
}

void PlatformController::SetControllerLeftStick(GamepadIndex index, int16_t x, int16_t y) const {
    if (m_listener)
        m_listener->OnControllerLeftStick(index, x, y);
}

void PlatformController::SetControllerRightStick(GamepadIndex index, int16_t x, int16_t y) const {
    if (m_listener)
        m_listener->OnControllerRightStick(index, x, y);
}

void PlatformController::SetControllerLeftTrigger(GamepadIndex index, uint8_t value) const {
    if (m_listener)
        m_listener->OnControllerLeftTrigger(index, value);
}

void PlatformController::SetControllerRightTrigger(GamepadIndex index, uint8_t value) const {
    if (m_listener)
        m_listener->OnControllerRightTrigger(index, value);
}

int16_t PlatformController::ConvertFloat32ToVLInput(float v, bool& negative, bool& positive, int16_t& out,
                                                    bool invert) {
    if (std::isnan(v)) {
        // A device that reports garbage must not become a full deflection
        // (nor an undefined float-to-int conversion).
        negative = positive = false;
        out = 0;
        return out;
    }
    // The comparisons are strict, so 0.5 sets neither flag. With invert, 0.8 sets positive yet
    // gives -26213.
    negative = v < -0.5f;
    positive = v > 0.5f;
    if (invert)
        v = -v;
    // Clamped first because converting a float outside the int16_t range is undefined. Negating
    // the float beforehand also avoids negating -32768, which has no positive int16_t counterpart.
    if (v <= -1.0f)
        out = -32768;
    else if (v >= 1.0f)
        out = 32767;
    else
        out = static_cast<int16_t>(v * 32767.0f);
    return out;
}

uint8_t PlatformController::ConvertFloat32ToVLInputTrigger(float v, uint8_t& out) {
    if (!(v > 0.0f))
        out = 0; // NaN included
    else if (v >= 1.0f)
        out = 255;
    else
        out = static_cast<uint8_t>(v * 255.0f);
    return out;
}

INPUT_FORM GetControllerType(const std::string& name) {
    static const char* const kRemotes[] = {"TestRemote",        "Amazon Fire TV Remote", "SHIELD Remote",
                                           "shield-ask-remote", "virtual-search",        "Hi keyboard"};
    // Matches the whole name, case included: a remote whose name differs by one letter counts as a
    // gamepad.
    for (const char* remote : kRemotes)
        if (name == remote)
            return INPUT_FORM_TV_REMOTE;
    return INPUT_FORM_GAMEPAD;
}
