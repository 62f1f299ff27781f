#pragma once
// The desktop view's table from GLFW key numbers to the engine's key codes:
// the numbering keyboard listeners, the text input's control keys and the
// client's key conversion share. Data only; any thread.

#include "kite/base/EventKeyboard.h"

#include <cstddef>

namespace kite2d {

struct GLFWKeyRow {
    int glfwKey;
    EventKeyboard::KeyCode keyCode;
};

constexpr size_t kGLFWKeyTableRows = 122;

// kGLFWKeyTableRows rows, to be applied in order (a later row for the same
// key replaces an earlier one). Static storage.
const GLFWKeyRow* glfwKeyTable();

} // namespace kite2d
