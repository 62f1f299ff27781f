// NativeVN: the scene's and the overlays' input events, forwarded to the
// input target while the session is connected (game input also only while
// it is not paused), and the queries of the input map and the players.
// Kite thread, under the scene's "Native" lock; the input target locks for
// itself.
#include "client/native/NativeVN.h"

namespace VorteluneConnection {

namespace {

// Two tests decide what reaches the input target: pointers, sticks and game buttons go through
// ForwardsGameInput, while keys and focus need only a connected session and so still pass during a
// pause. An event that fails its test is dropped, not queued. The queries give a fixed fallback
// when the input target cannot be asked, such as this dead zone. Some of them also require the
// connection; others need only the input target and answer without one.
constexpr float kDefaultDeadzone = 0.005f;

} // namespace

// Callers use inputTarget straight after this returns true, so the null test must stay here and
// must come before the pause query.
bool NativeVN::ForwardsGameInput() const {
    return m_connected.load() && inputTarget && !inputTarget->GetLockedPauseState(-1);
}

// Not held back by a pause, so the release of a key pressed before the pause is forwarded too.
void NativeVN::KeyEvent(uint32_t key, uint32_t scanCode, bool pressed) {
    if (m_connected.load() && inputTarget)
        inputTarget->ReceiveKeyEvent(key, scanCode, pressed);
}

void NativeVN::PointerEvent(int pointerId, int flags, float x, float y, uint32_t buttons, int phase) {
    if (ForwardsGameInput())
        inputTarget->ReceivePointerEvent(pointerId, flags, x, y, buttons, phase);
}

void NativeVN::StartButtonEvent(int player, bool pressed) {
    if (ForwardsGameInput())
        inputTarget->ReceiveStartButtonEvent(player, pressed);
}

void NativeVN::CoinButtonEvent(int player, bool pressed) {
    if (ForwardsGameInput())
        inputTarget->ReceiveCoinButtonEvent(player, pressed);
}

// A release during a pause is dropped just like a press. ResumeGame then calls ClearInputs for all
// input forms.
void NativeVN::FireButtonEvent(uint32_t button, bool pressed) {
    if (ForwardsGameInput())
        inputTarget->ReceiveFireButtonEvent(button, pressed);
}

void NativeVN::MouseButtonEvent(int player, uint32_t button, bool pressed) {
    if (ForwardsGameInput())
        inputTarget->ReceiveMouseButtonEvent(player, button, pressed);
}

void NativeVN::MouseWheelEvent(int player, int delta) {
    if (ForwardsGameInput())
        inputTarget->ReceiveMouseWheelEvent(player, delta);
}

void NativeVN::FocusEvent(bool focused) {
    if (m_connected.load() && inputTarget)
        inputTarget->SetFocusState(focused);
}

// Fed by SendVirtualJoystick each UI frame, and by deleteVJPosition with 0, 0 to centre a stick
// whose touch has ended.
void NativeVN::VirtualJoystickEvent(int stick, float x, float y) {
    if (ForwardsGameInput())
        inputTarget->ReceiveVirtualJoystickEvent(stick, x, y);
}

// The fallback of 0 makes addVJPosition and updateVJDigitalPosition refuse new entries while there
// is no session.
int NativeVN::GetVirtualJoystickCount() const {
    return m_connected.load() && inputTarget ? inputTarget->GetVirtualJoystickCount() : 0;
}

// A fraction of the stick radius. With 0.005 and a radius of 75, a thumb 15 units out on one axis
// reads (0.2 - 0.005) / 0.995, about 0.196.
float NativeVN::GetVirtualJoystickDeadzone() const {
    return m_connected.load() && inputTarget ? inputTarget->GetVirtualJoystickDeadzone() : kDefaultDeadzone;
}

bool NativeVN::IsVirtualJoystickDigital() const {
    return m_connected.load() && inputTarget && inputTarget->IsVirtualJoystickDigital();
}

// The test is inverted so that the fallback is true: diagonals are allowed unless a connected
// input target says otherwise.
bool NativeVN::ShouldVirtualJoystickDigitalHaveDiagonals() const {
    return !(m_connected.load() && inputTarget) || inputTarget->ShouldVirtualJoystickDigitalHaveDiagonals();
}

uint32_t NativeVN::GetVirtualKeyboardInputDirection() const {
    return m_connected.load() && inputTarget ? inputTarget->GetVirtualKeyboardJoystickState() : 0;
}

bool NativeVN::IsVirtualKeyboardShiftSticky() const {
    return !inputTarget || inputTarget->IsVirtualKeyboardShiftSticky();
}

std::bitset<256> NativeVN::GetEnabledVirtualKeyboardKeys() const {
    return inputTarget ? inputTarget->GetEnabledVirtualKeyboardKeys() : std::bitset<256>();
}

bool NativeVN::GetEnabledVirtualKeyboardKey(uint32_t key) const {
    return inputTarget && inputTarget->GetEnabledVirtualKeyboardKey(key);
}

bool NativeVN::ShouldSendInitialStart() const { return !inputTarget || inputTarget->ShouldSendInitialStart(); }

std::set<GamepadIndex> NativeVN::GetPlayerGamepads(int player) const {
    return inputTarget ? inputTarget->GetPlayerGamepads(player) : std::set<GamepadIndex>();
}

int NativeVN::GetCurrentMaxPlayers() const { return inputTarget ? inputTarget->GetCurrentMaxPlayers() : 0; }

InputMapperMode NativeVN::GetInputMapperMode() const {
    return inputTarget ? inputTarget->GetInputMapperMode() : INPUT_MAPPER_MODE_GAME;
}

// Names the absent input target, which GetInputMapperMode reports as the game mode.
const char* NativeVN::GetInputMapperModeAsString() const {
    return inputTarget ? inputTarget->GetInputMapperModeAsString() : "No input mapper";
}

// Without an input target the mode is lost; it is not kept for a later one.
void NativeVN::SetInputMapperMode(InputMapperMode mode) {
    if (inputTarget)
        inputTarget->SetInputMapperMode(mode);
}

// The result is text in both cases: the fixed error here, or whatever ResetMapper returns, passed
// on unchanged.
std::wstring NativeVN::ResetInputMapper(const std::wstring& inputMap) {
    if (!m_connected.load() || !inputTarget)
        return L"ERROR: Not connected to server";
    return inputTarget->ResetMapper(inputMap);
}

// Kept in this object, not forwarded. While disconnected even a press stores false.
void NativeVN::StartKeyboardEvent(bool pressed) { m_vkeyboardPressed = m_connected.load() && pressed; }

} // namespace VorteluneConnection
