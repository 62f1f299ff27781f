#pragma once
// vortelune::MapKeyToQWERTY: for the letter keys whose place differs between
// the common layouts (A, Q, W, Y, Z), the letter at the same place on a
// QWERTY keyboard, found from the key's scan code; every other key comes
// back unchanged.
//
// The scan codes come from a replaceable source: by default the window
// library's (glfwGetKeyScancode of the letter's key token, X keycodes on
// this platform; -1 while the window library is not initialised, which
// leaves every key unchanged). Tests install a source of their own.
// MapKeyToQWERTY runs on the input polling thread; SetScanCodeSource may be
// called from any thread, and the source must outlive its use.

#include "engine/QVKeyCode.h"

namespace vortelune {

class ScanCodeSource {
public:
    virtual ~ScanCodeSource() = default;
    // The platform scan code of the window library's key token `glfwKey`
    // (GLFW_KEY_A..GLFW_KEY_Z are 65..90); -1 when it has none.
    virtual int GetKeyScancode(int glfwKey) = 0;
};

// The window library's source.
ScanCodeSource& WindowLibraryScanCodes();

// Installs `source` (not owned); null restores the window library's.
void SetScanCodeSource(ScanCodeSource* source);

// The X keycodes of the five letter places on a QWERTY keyboard.
constexpr int X_KEYCODE_Q = 24;
constexpr int X_KEYCODE_W = 25;
constexpr int X_KEYCODE_Y = 29;
constexpr int X_KEYCODE_A = 38;
constexpr int X_KEYCODE_Z = 52;

eQVKeyCode MapKeyToQWERTY(eQVKeyCode code);

} // namespace vortelune
