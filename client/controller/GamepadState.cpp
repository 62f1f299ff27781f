#include "client/controller/GamepadState.h"

#include <cstdlib>

VLINPUT_GAMEPAD& VLINPUT_GAMEPAD::operator=(const VLINPUT_GAMEPAD& other) {
    if (this != &other) {
        wButtons = other.wButtons;
        bLeftTrigger = other.bLeftTrigger;
        bRightTrigger = other.bRightTrigger;
        sThumbLX = other.sThumbLX;
        sThumbLY = other.sThumbLY;
        sThumbRX = other.sThumbRX;
        sThumbRY = other.sThumbRY;
    }
    return *this;
}

bool VLINPUT_GAMEPAD::operator==(const VLINPUT_GAMEPAD& o) const {
    return wButtons == o.wButtons && bLeftTrigger == o.bLeftTrigger && bRightTrigger == o.bRightTrigger &&
           sThumbLX == o.sThumbLX && sThumbLY == o.sThumbLY && sThumbRX == o.sThumbRX && sThumbRY == o.sThumbRY;
}

VLINPUT_STATE& VLINPUT_STATE::operator=(const VLINPUT_STATE& other) {
    if (this != &other) {
        dwPacketNumber = other.dwPacketNumber;
        Gamepad = other.Gamepad;
    }
    return *this;
}

bool VLINPUT_STATE::operator==(const VLINPUT_STATE& o) const {
    return dwPacketNumber == o.dwPacketNumber && Gamepad == o.Gamepad;
}

namespace {

// -32768 has the larger magnitude of any value: compare in int.
int16_t LargerAxis(int16_t older, int16_t newer) {
    return std::abs(int(newer)) >= std::abs(int(older)) ? newer : older;
}

} // namespace

void CombineGamepads(VLINPUT_GAMEPAD& into, const VLINPUT_GAMEPAD& newer) {
    into.wButtons = static_cast<uint16_t>(into.wButtons | newer.wButtons);
    if (newer.bLeftTrigger > into.bLeftTrigger)
        into.bLeftTrigger = newer.bLeftTrigger;
    if (newer.bRightTrigger > into.bRightTrigger)
        into.bRightTrigger = newer.bRightTrigger;
    into.sThumbLX = LargerAxis(into.sThumbLX, newer.sThumbLX);
    into.sThumbLY = LargerAxis(into.sThumbLY, newer.sThumbLY);
    into.sThumbRX = LargerAxis(into.sThumbRX, newer.sThumbRX);
    into.sThumbRY = LargerAxis(into.sThumbRY, newer.sThumbRY);
}
