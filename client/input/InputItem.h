#pragma once
// Input item identifiers: every input source and every mapping destination
// of an input map is one 32-bit value. Bits 24-27 hold the kind; the other
// bits depend on it:
//   0 special        the whole value: 0 none, 1 start, 2 coin, 255 all/default
//   1 keyboard key   bits 0-23: eQVKeyCode
//   2 joystick       bits 16-23: joystick 0..2; bits 0-15: signal (below)
//   3 visual button  bits 16-23: bank - 1; bits 0-15: button - 1
//   4 analogue axis  bits 16-23: axis 0..5; bits 0-15: signed 4.12 scale
//   5 delayed item   bits 0-23: index into the block's delay list
//   6 cycle step     bits 16-23: 0 increment, 1 decrement; bits 0-15: index
// Pure constants and functions; any thread.

#include <cstdint>

namespace inputitem {

enum Kind : uint32_t {
    KIND_SPECIAL = 0,
    KIND_KEY = 1,
    KIND_JOYSTICK = 2,
    KIND_VISUAL = 3,
    KIND_ANALOGUE = 4,
    KIND_DELAYED = 5,
    KIND_CYCLE = 6,
};

constexpr uint32_t ITEM_NONE = 0;
constexpr uint32_t ITEM_START = 1;
constexpr uint32_t ITEM_COIN = 2;
// Only inside the parser: "all" or "default", the source itself.
constexpr uint32_t ITEM_ALL = 255;

// Joystick signals: directions, then buttons 0..25 (0x10.. are the triggers
// and the stick directions read as buttons).
constexpr uint32_t JOY_UP = 0x100;
constexpr uint32_t JOY_DOWN = 0x200;
constexpr uint32_t JOY_LEFT = 0x300;
constexpr uint32_t JOY_RIGHT = 0x400;
constexpr uint32_t JOY_BUTTON_A = 0;
constexpr uint32_t JOY_BUTTON_B = 1;
constexpr uint32_t JOY_BUTTON_X = 2;
constexpr uint32_t JOY_BUTTON_Y = 3;
constexpr uint32_t JOY_SHOULDER_LEFT = 4;
constexpr uint32_t JOY_SHOULDER_RIGHT = 5;
constexpr uint32_t JOY_LSTICK_PRESS = 6;
constexpr uint32_t JOY_RSTICK_PRESS = 7;
constexpr uint32_t JOY_TRIGGER_LEFT = 0x10;
constexpr uint32_t JOY_TRIGGER_RIGHT = 0x11;
constexpr uint32_t JOY_LSTICK_LEFT = 0x12; // then right, up, down
constexpr uint32_t JOY_RSTICK_LEFT = 0x16; // then right, up, down
constexpr uint32_t JOY_BUTTON_COUNT = 26;
constexpr int JOYSTICK_COUNT = 3;

// Analogue axes: left stick x, y; right stick x, y; left and right trigger.
constexpr uint32_t AXIS_COUNT = 6;
constexpr int32_t SCALE_ONE = 4096;

constexpr uint32_t CYCLE_INCREMENT = 0;
constexpr uint32_t CYCLE_DECREMENT = 1;

// Largest list indexes the delayed and cycle kinds can carry.
constexpr uint32_t MAX_DELAY_INDEX = 0xFFFFFF;
constexpr uint32_t MAX_CYCLE_INDEX = 0xFFFF;

constexpr uint32_t KindOf(uint32_t item) { return (item >> 24) & 0xF; }
constexpr uint32_t Make(uint32_t kind, uint32_t rest) { return (kind << 24) | (rest & 0xFFFFFF); }

constexpr uint32_t Key(int32_t code) { return Make(KIND_KEY, static_cast<uint32_t>(code) & 0xFFFFFF); }
// joystick 0..2
constexpr uint32_t Joystick(int joystick, uint32_t signal) {
    return Make(KIND_JOYSTICK, ((static_cast<uint32_t>(joystick) & 0xFF) << 16) | (signal & 0xFFFF));
}
// bank and button 1..256
constexpr uint32_t Visual(int bank, int button) {
    return Make(KIND_VISUAL,
                ((static_cast<uint32_t>(bank - 1) & 0xFF) << 16) | (static_cast<uint32_t>(button - 1) & 0xFFFF));
}
// scale in 4.12 fixed point (4096 = 1.0), -32768..32767
constexpr uint32_t Analogue(uint32_t axis, int32_t scale) {
    return Make(KIND_ANALOGUE, ((axis & 0xFF) << 16) | (static_cast<uint32_t>(scale) & 0xFFFF));
}
// index <= MAX_DELAY_INDEX
constexpr uint32_t Delayed(uint32_t index) { return Make(KIND_DELAYED, index); }
// direction CYCLE_INCREMENT or CYCLE_DECREMENT; index <= MAX_CYCLE_INDEX
constexpr uint32_t CycleStep(uint32_t direction, uint32_t index) {
    return Make(KIND_CYCLE, ((direction & 0xFF) << 16) | (index & 0xFFFF));
}

// Field readers (meaningful only for the matching kind).
constexpr int32_t KeyCodeOf(uint32_t item) { return static_cast<int32_t>(item & 0xFFFFFF); }
constexpr int JoystickOf(uint32_t item) { return static_cast<int>((item >> 16) & 0xFF); }
constexpr uint32_t SignalOf(uint32_t item) { return item & 0xFFFF; }
constexpr uint32_t AxisOf(uint32_t item) { return (item >> 16) & 0xFF; }
constexpr int32_t ScaleOf(uint32_t item) { return static_cast<int16_t>(item & 0xFFFF); }
constexpr uint32_t DelayIndexOf(uint32_t item) { return item & 0xFFFFFF; }
constexpr uint32_t CycleDirectionOf(uint32_t item) { return (item >> 16) & 0xFF; }
constexpr uint32_t CycleIndexOf(uint32_t item) { return item & 0xFFFF; }

} // namespace inputitem
