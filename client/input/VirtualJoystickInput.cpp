// CVNInputTarget: the on-screen virtual joystick and the frame geometry.
// The joystick's events (UI thread) fill a virtual gamepad under
// "VirtualJoystick", which the poll (polling thread) merges into player 0's
// input in the styles that have one.
#include "client/input/InputTarget.h"

#include "log/QVLog.h"

#include <cmath>

namespace VorteluneConnection {

void CVNInputTarget::UpdateFrameGeometry(uint32_t width, uint32_t height, float aspect) {
    m_frameWidth.store(width);
    m_frameHeight.store(height);
    const double shown = static_cast<double>(height) * aspect;
    const double factor = static_cast<double>(width) / shown;
    m_horizontalFactor.store(std::isfinite(factor) && factor > 0.0 ? static_cast<float>(factor) : 1.0f);
}

void CVNInputTarget::SetVirtualJoystickState(const VLINPUT_GAMEPAD& gamepad) {
    CritSectScope scope(&m_virtualJoystickLock);
    if (m_virtualJoystick.Gamepad != gamepad) {
        m_virtualJoystick.Gamepad = gamepad;
        ++m_virtualJoystick.dwPacketNumber;
        WakePoll(); // the poll merges it into player 0's pad
    }
}

VLINPUT_STATE CVNInputTarget::GetVirtualJoystickState() const {
    CritSectScope scope(&m_virtualJoystickLock);
    return m_virtualJoystick;
}

void CVNInputTarget::ReceiveVirtualJoystickEvent(int stick, float x, float y) {
    if (stick != 0 && stick != 1) {
        QVLogLine(ERROR, "ReceiveVirtualJoystickEvent() received event for stick %d but only knows 0 and 1", stick);
        return;
    }
    SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
    bool diagonals;
    {
        WORMCritSectScopeRead polling(m_pollingLock);
        diagonals = m_players[0]->map.diagonals;
    }
    bool left, right, up, down;
    int16_t ax, ay;
    PlatformController::ConvertFloat32ToVLInput(x, left, right, ax, false);
    PlatformController::ConvertFloat32ToVLInput(y, up, down, ay, true);

    // One read-modify-write under the lock: the poll reads the whole pad.
    CritSectScope scope(&m_virtualJoystickLock);
    VLINPUT_GAMEPAD pad = m_virtualJoystick.Gamepad;
    if (stick == 1) {
        pad.sThumbRX = ax;
        pad.sThumbRY = ay;
    } else {
        pad.sThumbLX = ax;
        pad.sThumbLY = ay;
        uint16_t buttons = 0;
        if (left)
            buttons |= VLINPUT_GAMEPAD_DPAD_LEFT;
        if (right)
            buttons |= VLINPUT_GAMEPAD_DPAD_RIGHT;
        // Without diagonals a horizontal direction wins.
        if (diagonals || !(left || right)) {
            if (up)
                buttons |= VLINPUT_GAMEPAD_DPAD_UP;
            if (down)
                buttons |= VLINPUT_GAMEPAD_DPAD_DOWN;
        }
        pad.wButtons = buttons;
    }
    if (pad != m_virtualJoystick.Gamepad) {
        m_virtualJoystick.Gamepad = pad;
        ++m_virtualJoystick.dwPacketNumber;
        WakePoll();
    }
}

} // namespace VorteluneConnection
