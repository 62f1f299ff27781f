/*
 * Turns controller events into key names for a callback and records which controllers are missing
 * or have disappeared. Button presses are looked up in tables, and stick moves are reduced to
 * d-pad names when an axis crosses a threshold. The lists, the rotation set, the last stick
 * positions and the callback are all guarded by m_lock. Names are sent with the lock released, as
 * Send takes it again and the callback may call back into this object.
 */
#include "app/overlays/GamepadNotifications.h"

#include "log/QVLog.h"

#include <utility>

namespace {

struct ButtonName {
    uint16_t bit;
    const wchar_t* name;
};

// The back button (0x0020) and B both step back in the page.
constexpr ButtonName kButtonNames[] = {
    {0x0001, L"d_pad_up"}, {0x0002, L"d_pad_down"}, {0x0004, L"d_pad_left"}, {0x0008, L"d_pad_right"},
    {0x0010, L"start"},    {0x0020, L"button_2"},   {0x1000, L"button_1"},   {0x2000, L"button_2"},
};
// A controller held sideways: its d-pad's up is the player's right.
constexpr ButtonName kRotatedNames[] = {
    {0x0001, L"d_pad_right"},
    {0x0002, L"d_pad_left"},
    {0x0004, L"d_pad_up"},
    {0x0008, L"d_pad_down"},
};

// Matches the whole value, so a combination of several bits finds nothing and gives null.
template <size_t N> const wchar_t* Find(const ButtonName (&table)[N], uint16_t bit) {
    for (const ButtonName& b : table)
        if (b.bit == bit)
            return b.name;
    return nullptr;
}

} // namespace

// A null clock selects the object's own; a clock passed in must outlive this object.
GamepadNotifications::GamepadNotifications(OSATimeProvider* clock) : m_clock(clock ? clock : &m_ownClock) {}

void GamepadNotifications::SetKeyNameCallback(KeyNameCallback callback) {
    std::lock_guard<std::mutex> g(m_lock);
    m_callback = std::move(callback);
}

// A rotated pad tries its own table first and falls through for the rest: 0x0001 becomes
// d_pad_right, while 0x1000 is still button_1. An unknown button gives an empty string, never
// null.
const wchar_t* GamepadNotifications::ButtonKeyName(uint16_t button, bool rotated) {
    if (rotated)
        if (const wchar_t* name = Find(kRotatedNames, button))
            return name;
    const wchar_t* name = Find(kButtonNames, button);
    return name ? name : L"";
}

void GamepadNotifications::OnControllerConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation) {
    QVLogLine(IMPORTANT, "Gamepad Connected: %d", index.get());
    std::lock_guard<std::mutex> g(m_lock);
    // Together with the two handlers below, this keeps an index in at most one of the two lists.
    RemoveFromDisappearedList(index);
    RemoveFromInMissingList(index);
    // A controller that comes back starts from the centre.
    m_lastAxes.erase(index);
    // Each connection decides the rotation anew and replaces whatever SetDpadRotated had set.
    if (rotation != CONTROLLER_GAMEPLAY_ROTATION_NONE)
        m_rotated.insert(index);
    else
        m_rotated.erase(index);
}

void GamepadNotifications::OnControllerMissing(GamepadIndex index) {
    QVLogLine(IMPORTANT, "Gamepad Missing: %d", index.get());
    std::lock_guard<std::mutex> g(m_lock);
    RemoveFromDisappearedList(index);
    EnsureInMissingList(index);
}

void GamepadNotifications::OnControllerDisconnected(GamepadIndex index) {
    QVLogLine(IMPORTANT, "Gamepad Disconnected/Abandoned: %d", index.get());
    std::lock_guard<std::mutex> g(m_lock);
    RemoveFromInMissingList(index);
    EnsureInDisappearedList(index);
}

void GamepadNotifications::OnControllerButtonPressed(GamepadIndex index, uint16_t button) {
    bool rotated;
    {
        // The lock covers only the lookup: std::mutex is not recursive, so still holding it in
        // Send would deadlock.
        std::lock_guard<std::mutex> g(m_lock);
        rotated = m_rotated.count(index) != 0;
    }
    const wchar_t* name = ButtonKeyName(button, rotated);
    if (*name)
        Send(name);
}

void GamepadNotifications::OnControllerButtonReleased(GamepadIndex, uint16_t) {}

void GamepadNotifications::OnControllerLeftStick(GamepadIndex index, int16_t x, int16_t y) {
    Stick(index, LEFT_X, x, y);
}

void GamepadNotifications::OnControllerRightStick(GamepadIndex index, int16_t x, int16_t y) {
    Stick(index, RIGHT_X, x, y);
}

void GamepadNotifications::OnControllerLeftTrigger(GamepadIndex, uint8_t) {}

void GamepadNotifications::OnControllerRightTrigger(GamepadIndex, uint8_t) {}

// Handles both sticks; xAxis selects the pair, and the y axis must directly follow its x axis in
// the Axis enumeration. A diagonal push can send two names, the horizontal one first.
void GamepadNotifications::Stick(GamepadIndex index, Axis xAxis, int16_t x, int16_t y) {
    const wchar_t* horizontal;
    const wchar_t* vertical;
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::array<int16_t, AXES>& last = m_lastAxes[index]; // zeros for a new pad
        horizontal = CheckAxis(x, last[xAxis], L"d_pad_left", L"d_pad_right");
        vertical = CheckAxis(y, last[xAxis + 1], L"d_pad_down", L"d_pad_up");
        // Stored even when no name is sent, since the next call compares against the latest
        // position, not the last one reported.
        last[xAxis] = x;
        last[xAxis + 1] = y;
    }
    if (horizontal)
        Send(horizontal);
    if (vertical)
        Send(vertical);
}

// Reports only the step across the threshold, so a held stick does not repeat. If the threshold
// were 20000, going from 15000 to 21000 would give the positive name and 21000 to 25000 nothing;
// the stick must drop below 20000 before it can fire again. A jump from one side straight to the
// other fires at once.
const wchar_t* GamepadNotifications::CheckAxis(int16_t value, int16_t last, const wchar_t* negative,
                                               const wchar_t* positive) {
    if (value <= -kStickThreshold && last > -kStickThreshold)
        return negative;
    if (value >= kStickThreshold && last < kStickThreshold)
        return positive;
    return nullptr;
}

void GamepadNotifications::Send(const wchar_t* name) {
    KeyNameCallback callback;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Calling a copy lets the callback replace itself through SetKeyNameCallback without
        // deadlock. A send already under way may still reach the previous callback.
        callback = m_callback;
    }
    if (callback)
        callback(name);
}

// Affects button names only; the stick directions are not rotated.
void GamepadNotifications::SetDpadRotated(GamepadIndex index, bool rotated) {
    std::lock_guard<std::mutex> g(m_lock);
    if (rotated)
        m_rotated.insert(index);
    else
        m_rotated.erase(index);
}

std::set<GamepadIndex> GamepadNotifications::GetMissingList() const {
    std::lock_guard<std::mutex> g(m_lock);
    // Returns a copy, so the caller can walk it without the lock while events go on changing the
    // original.
    return m_missing;
}

std::map<GamepadIndex, uint32_t> GamepadNotifications::GetDisappearedList() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_disappeared;
}

bool GamepadNotifications::IsDpadRotated(GamepadIndex index) const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_rotated.count(index) != 0;
}

// This and the three helpers below expect the caller to hold m_lock.
void GamepadNotifications::EnsureInMissingList(GamepadIndex index) {
    if (m_missing.insert(index).second)
        QVLogLine(INFO, "Gamepad Added to missing list: %d", index.get());
    else
        QVLogLine(INFO, "Gamepad already in missing list: %d", index.get());
}

void GamepadNotifications::EnsureInDisappearedList(GamepadIndex index) {
    QVLogLine(INFO, "Gamepad Added to disappeared list: %d", index.get());
    // A repeated disconnect overwrites the time, so the entry holds the latest one in
    // milliseconds.
    m_disappeared[index] = m_clock->GetTimeMS();
}

void GamepadNotifications::RemoveFromInMissingList(GamepadIndex index) {
    if (m_missing.erase(index) != 0)
        QVLogLine(INFO, "Gamepad Removed from missing list: %d", index.get());
}

void GamepadNotifications::RemoveFromDisappearedList(GamepadIndex index) {
    if (m_disappeared.erase(index) != 0)
        QVLogLine(INFO, "Gamepad Removed from recently disappeared list: %d", index.get());
}
