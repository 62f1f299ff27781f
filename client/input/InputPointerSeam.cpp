// CVNInputTarget: what the gamepad pipeline needs of the pointer input —
// the frame geometry, the virtual gamepad and the mouse path's records.
// The mouse path here keeps the pending buttons and the cursor and sends
// nothing; the pointer input (touches, the mouse, the virtual joystick)
// replaces these bodies.
#include "client/input/InputTarget.h"

namespace VorteluneConnection {

void CVNInputTarget::UpdateFrameGeometry(uint32_t width, uint32_t height, float aspect) {
    m_frameWidth.store(width);
    m_frameHeight.store(height);
    const float shown = static_cast<float>(height) * aspect;
    m_horizontalFactor.store(shown > 0.0f ? static_cast<float>(width) / shown : 1.0f);
}

void CVNInputTarget::SetVirtualJoystickState(const VLINPUT_GAMEPAD& gamepad) {
    CritSectScope scope(&m_virtualJoystickLock);
    if (m_virtualJoystick.Gamepad != gamepad) {
        m_virtualJoystick.Gamepad = gamepad;
        ++m_virtualJoystick.dwPacketNumber;
    }
}

VLINPUT_STATE CVNInputTarget::GetVirtualJoystickState() const {
    CritSectScope scope(&m_virtualJoystickLock);
    return m_virtualJoystick;
}

void CVNInputTarget::ProcessMouseInput(int player, bool, uint32_t buttons, bool, int, float x, float y,
                                       const std::shared_ptr<TouchTrack>&) {
    if (player < 0 || player >= kPlayers)
        return;
    PlayerInfo& info = *m_players[player];
    CritSectScope scope(&info.mouseLock);
    if (!info.mousePending)
        info.pendingButtons = 0;
    info.pendingButtons |= buttons << 4; // button n at bit n + 3
    info.currentX = static_cast<int32_t>(static_cast<float>(m_frameWidth.load()) * x);
    info.currentY = static_cast<int32_t>(static_cast<float>(m_frameHeight.load()) * y);
    info.mousePending = true;
    info.cursorX = x;
    info.cursorY = y;
}

void CVNInputTarget::ProcessMouseButtons(int player, uint32_t buttons) {
    if (player < 0 || player >= kPlayers)
        return;
    PlayerInfo& info = *m_players[player];
    CritSectScope scope(&info.mouseLock);
    if (!info.mousePending) {
        info.currentX = info.lastSentX;
        info.currentY = info.lastSentY;
        info.mousePending = true;
    }
    info.pendingButtons = buttons;
}

void CVNInputTarget::SendProcessedMouseData(int player) {
    if (player < 0 || player >= kPlayers)
        return;
    PlayerInfo& info = *m_players[player];
    CritSectScope scope(&info.mouseLock);
    if (!info.mousePending)
        return;
    info.lastMouseButtons = info.pendingButtons;
    info.lastSentX = info.currentX;
    info.lastSentY = info.currentY;
    info.mousePending = false;
}

void CVNInputTarget::DropTouchTracks() {}

} // namespace VorteluneConnection
