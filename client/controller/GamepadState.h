#pragma once
// The fixed gamepad records every controller back end reports, whatever the
// device: VLINPUT_GAMEPAD has the layout and button bits of XInput's
// XINPUT_GAMEPAD, VLINPUT_STATE adds the packet number a back end raises
// whenever the gamepad part changes. Gamepad indexes 0..3 are gamepads, -1
// is the system player (the TV remotes taken together), -2 means none.
// Plain values; any thread.

#include "engine/QVDataDisplay.h" // StrongIntTypedef

#include <cstdint>

// Button bits of VLINPUT_GAMEPAD::wButtons.
constexpr uint16_t VLINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr uint16_t VLINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr uint16_t VLINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr uint16_t VLINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr uint16_t VLINPUT_GAMEPAD_START = 0x0010;
constexpr uint16_t VLINPUT_GAMEPAD_BACK = 0x0020;
constexpr uint16_t VLINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr uint16_t VLINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr uint16_t VLINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr uint16_t VLINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr uint16_t VLINPUT_GAMEPAD_A = 0x1000;
constexpr uint16_t VLINPUT_GAMEPAD_B = 0x2000;
constexpr uint16_t VLINPUT_GAMEPAD_X = 0x4000;
constexpr uint16_t VLINPUT_GAMEPAD_Y = 0x8000;

struct VLINPUT_GAMEPAD {
    uint16_t wButtons = 0; // the bits above
    uint8_t bLeftTrigger = 0; // 0..255
    uint8_t bRightTrigger = 0;
    int16_t sThumbLX = 0; // -32768..32767, right positive
    int16_t sThumbLY = 0; // up positive
    int16_t sThumbRX = 0;
    int16_t sThumbRY = 0;

    VLINPUT_GAMEPAD() = default;
    VLINPUT_GAMEPAD(const VLINPUT_GAMEPAD& other) = default;
    VLINPUT_GAMEPAD& operator=(const VLINPUT_GAMEPAD& other);
    bool operator==(const VLINPUT_GAMEPAD& other) const;
    bool operator!=(const VLINPUT_GAMEPAD& other) const { return !(*this == other); }
    // Every field zero.
    bool IsZero() const { return *this == VLINPUT_GAMEPAD(); }
};
static_assert(sizeof(VLINPUT_GAMEPAD) == 12, "the XINPUT_GAMEPAD layout");

struct VLINPUT_STATE {
    uint32_t dwPacketNumber = 0;
    VLINPUT_GAMEPAD Gamepad;

    VLINPUT_STATE() = default;
    VLINPUT_STATE(const VLINPUT_STATE& other) = default;
    VLINPUT_STATE& operator=(const VLINPUT_STATE& other);
    bool operator==(const VLINPUT_STATE& other) const;
    bool operator!=(const VLINPUT_STATE& other) const { return !(*this == other); }
};
static_assert(sizeof(VLINPUT_STATE) == 16, "packet number and gamepad");

// Merges `newer` into `into`, for several controllers feeding one index:
// buttons or-ed, each trigger the larger, each stick axis the value of
// larger magnitude (the newer one on a tie).
void CombineGamepads(VLINPUT_GAMEPAD& into, const VLINPUT_GAMEPAD& newer);

struct GamepadIndexStrongIntTypedef {};
using GamepadIndex = StrongIntTypedef<int, GamepadIndexStrongIntTypedef>;
constexpr GamepadIndex GAMEPAD_INDEX_SYSTEM{-1};
constexpr GamepadIndex GAMEPAD_INDEX_NONE{-2};
constexpr int GAMEPAD_INDEX_COUNT = 4; // gamepads 0..3

// Passed with every connection: 1 when the controller is held rotated.
enum CONTROLLER_GAMEPLAY_ROTATION : int32_t {
    CONTROLLER_GAMEPLAY_ROTATION_NONE = 0,
    CONTROLLER_GAMEPLAY_ROTATION_ROTATED = 1,
};

// Which controllers a back end's ResetInternal resets: every one (the
// scene's gamepad grab, the input target's gamepad clear), or only those no
// gamepad index uses (the periodic scan).
enum CONTROLLER_GROUP : int32_t {
    CONTROLLER_GROUP_ALL = 0,
    CONTROLLER_GROUP_UNUSED = 1,
};
