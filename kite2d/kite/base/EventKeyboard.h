/*
 * Pairs one key code with a press or release flag and fixes the numbering of the codes. Both
 * values are set at construction and have no setters. EventListenerKeyboard reads the flag to
 * choose between its two callbacks and hands the code to the chosen one. The assertions at the end
 * stop the build if one of the pinned codes is renumbered.
 */
#pragma once
// kite2d::EventKeyboard: a key press or release from the window. Key repeat
// produces no event (the text input still sees repeats).
//
// Kite thread only.

#include "kite/base/Event.h"

namespace kite2d {

class EventKeyboard : public Event {
public:
    // The engine's key numbering (signed 32-bit). The desktop view maps GLFW's
    // keys onto it; keyboard listeners, the text input's control keys and the
    // client's key conversion all use these numbers. Keypad digits share the
    // digit codes; the keypad's navigation codes (36 to 46) and the letters'
    // capital codes (93 to 118) come from no desktop key.
    enum class KeyCode {
        // A value-initialised KeyCode equals this one, so 0 must not be given to a real key.
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_BACK_TAB = 9,
        // Not the only code of its kind: KEY_KP_ENTER is 35 and KEY_ENTER is 164. Code that
        // compares with just one of the three does not match the other two.
        KEY_RETURN = 10,
        KEY_CAPS_LOCK = 11,
        // Left and right modifiers have separate codes, the left one even and the right one odd
        // from 12 to 17. A test for Shift on either side has to accept both 12 and 13.
        KEY_LEFT_SHIFT = 12,
        KEY_RIGHT_SHIFT = 13,
        KEY_LEFT_CTRL = 14,
        KEY_RIGHT_CTRL = 15,
        KEY_LEFT_ALT = 16,
        KEY_RIGHT_ALT = 17,
        KEY_MENU = 18,
        KEY_HYPER = 19,
        KEY_INSERT = 20,
        KEY_HOME = 21,
        KEY_PG_UP = 22,
        KEY_DELETE = 23,
        KEY_END = 24,
        KEY_PG_DOWN = 25,
        // The arrows run left, right, up, down, the same order as the KEY_DPAD codes from 159,
        // which lie 133 higher: KEY_DOWN_ARROW is 29 and KEY_DPAD_DOWN is 162.
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_NUM_LOCK = 30,
        // The keypad operators differ from the character codes: plus is 31 here and 71 as
        // KEY_PLUS, minus is 32 here and 73 as KEY_MINUS.
        KEY_KP_PLUS = 31,
        KEY_KP_MINUS = 32,
        KEY_KP_MULTIPLY = 33,
        KEY_KP_DIVIDE = 34,
        KEY_KP_ENTER = 35,
        KEY_KP_HOME = 36,
        KEY_KP_UP = 37,
        KEY_KP_PG_UP = 38,
        KEY_KP_LEFT = 39,
        KEY_KP_FIVE = 40,
        KEY_KP_RIGHT = 41,
        KEY_KP_END = 42,
        KEY_KP_DOWN = 43,
        KEY_KP_PG_DOWN = 44,
        KEY_KP_INSERT = 45,
        KEY_KP_DELETE = 46,
        // The function keys are consecutive, so key Fn is 46 + n: F5 is 51 and F12 is 58.
        KEY_F1 = 47,
        KEY_F2 = 48,
        KEY_F3 = 49,
        KEY_F4 = 50,
        KEY_F5 = 51,
        KEY_F6 = 52,
        KEY_F7 = 53,
        KEY_F8 = 54,
        KEY_F9 = 55,
        KEY_F10 = 56,
        KEY_F11 = 57,
        KEY_F12 = 58,
        // The printable codes start here and are not ASCII values, though they nearly follow ASCII
        // order. From space to percent a code is ASCII + 27: space is 32 + 27 = 59. Converting
        // between the two needs the shifts noted further down.
        KEY_SPACE = 59,
        KEY_EXCLAM = 60,
        KEY_QUOTE = 61,
        KEY_NUMBER = 62,
        KEY_DOLLAR = 63,
        KEY_PERCENT = 64,
        // Stands ahead of its ASCII place, which lies between the right bracket and the
        // underscore. It therefore pushes the codes from KEY_AMPERSAND to KEY_RIGHT_BRACKET to
        // ASCII + 28: ampersand is 38 + 28 = 66.
        KEY_CIRCUMFLEX = 65,
        KEY_AMPERSAND = 66,
        KEY_APOSTROPHE = 67,
        KEY_LEFT_PARENTHESIS = 68,
        KEY_RIGHT_PARENTHESIS = 69,
        KEY_ASTERISK = 70,
        KEY_PLUS = 71,
        KEY_COMMA = 72,
        KEY_MINUS = 73,
        KEY_PERIOD = 74,
        KEY_SLASH = 75,
        // Digits are consecutive, so digit d is 76 + d: KEY_7 is 83. Range checks and subtraction
        // rely on this run staying unbroken.
        KEY_0 = 76,
        KEY_1 = 77,
        KEY_2 = 78,
        KEY_3 = 79,
        KEY_4 = 80,
        KEY_5 = 81,
        KEY_6 = 82,
        KEY_7 = 83,
        KEY_8 = 84,
        KEY_9 = 85,
        KEY_COLON = 86,
        KEY_SEMICOLON = 87,
        KEY_LESS_THAN = 88,
        KEY_EQUAL = 89,
        KEY_GREATER_THAN = 90,
        KEY_QUESTION = 91,
        KEY_AT = 92,
        // Capitals run without gaps to 118, each 31 below its plain letter: KEY_CAPITAL_S is 111
        // and KEY_S is 142.
        KEY_CAPITAL_A = 93,
        KEY_CAPITAL_B = 94,
        KEY_CAPITAL_C = 95,
        KEY_CAPITAL_D = 96,
        KEY_CAPITAL_E = 97,
        KEY_CAPITAL_F = 98,
        KEY_CAPITAL_G = 99,
        KEY_CAPITAL_H = 100,
        KEY_CAPITAL_I = 101,
        KEY_CAPITAL_J = 102,
        KEY_CAPITAL_K = 103,
        KEY_CAPITAL_L = 104,
        KEY_CAPITAL_M = 105,
        KEY_CAPITAL_N = 106,
        KEY_CAPITAL_O = 107,
        KEY_CAPITAL_P = 108,
        KEY_CAPITAL_Q = 109,
        KEY_CAPITAL_R = 110,
        KEY_CAPITAL_S = 111,
        KEY_CAPITAL_T = 112,
        KEY_CAPITAL_U = 113,
        KEY_CAPITAL_V = 114,
        KEY_CAPITAL_W = 115,
        KEY_CAPITAL_X = 116,
        KEY_CAPITAL_Y = 117,
        KEY_CAPITAL_Z = 118,
        KEY_LEFT_BRACKET = 119,
        KEY_BACK_SLASH = 120,
        KEY_RIGHT_BRACKET = 121,
        // With the circumflex already placed, the offset from ASCII drops back to 27 here and
        // stays so through KEY_TILDE: underscore is 95 + 27 = 122, tilde is 126 + 27 = 153.
        KEY_UNDERSCORE = 122,
        KEY_GRAVE = 123,
        // Letters are consecutive, so a letter's code is 124 plus its place from 0: KEY_C is 126
        // and KEY_Z is 149.
        KEY_A = 124,
        KEY_B = 125,
        KEY_C = 126,
        KEY_D = 127,
        KEY_E = 128,
        KEY_F = 129,
        KEY_G = 130,
        KEY_H = 131,
        KEY_I = 132,
        KEY_J = 133,
        KEY_K = 134,
        KEY_L = 135,
        KEY_M = 136,
        KEY_N = 137,
        KEY_O = 138,
        KEY_P = 139,
        KEY_Q = 140,
        KEY_R = 141,
        KEY_S = 142,
        KEY_T = 143,
        KEY_U = 144,
        KEY_V = 145,
        KEY_W = 146,
        KEY_X = 147,
        KEY_Y = 148,
        KEY_Z = 149,
        KEY_LEFT_BRACE = 150,
        KEY_BAR = 151,
        KEY_RIGHT_BRACE = 152,
        KEY_TILDE = 153,
        KEY_EURO = 154,
        KEY_POUND = 155,
        KEY_YEN = 156,
        KEY_MIDDLE_DOT = 157,
        KEY_SEARCH = 158,
        KEY_DPAD_LEFT = 159,
        KEY_DPAD_RIGHT = 160,
        KEY_DPAD_UP = 161,
        KEY_DPAD_DOWN = 162,
        KEY_DPAD_CENTER = 163,
        KEY_ENTER = 164,
        KEY_PLAY = 165,
    };

    // Stores the code as given; KEY_NONE is not rejected.
    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    // True for a press, false for a release.
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

// Numbers other code and the key table rely on.
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_ESCAPE) == 6, "key code numbering");
// Pins the start of the function keys. Every enumerator has an explicit value, so a changed number
// shifts no neighbour, and the compiler accepts a duplicate value as an alias. Only the codes
// named in these assertions are checked.
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_F1) == 47, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_SPACE) == 59, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_0) == 76, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_CAPITAL_A) == 93, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_A) == 124, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_TILDE) == 153, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_LEFT) == 159, "key code numbering");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_ENTER) == 164, "key code numbering");

} // namespace kite2d
