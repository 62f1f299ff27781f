#pragma once
// What the windowing-library additions keep per GLFW window: the held-input
// table with the callbacks behind the layer's, the touch-input flag and the
// two added callback slots. Stock GLFW's window record has no room for them,
// so they live in a table keyed by the window. Kite (main) thread only.

#include "kite/platform/GLFWAdditions.h"

#include <array>

namespace kite2d {
namespace glfwadditions {

struct WindowRecord {
    GLFWkeyfun keyCallback = nullptr; // behind the layer's
    GLFWmousebuttonfun mouseButtonCallback = nullptr;
    std::array<bool, GLFW_KEY_LAST + 1> heldKeys{};
    std::array<bool, GLFW_MOUSE_BUTTON_LAST + 1> heldButtons{};
    bool touchInput = false;
    VLGLFWtouchfun touchCallback = nullptr;
    VLGLFWtogglefullscreenfun toggleFullscreenCallback = nullptr;
};

// The window's record, made on first use.
WindowRecord& recordOf(GLFWwindow* window);
// Its record, or null when it has none.
WindowRecord* findRecord(GLFWwindow* window);
void forgetRecord(GLFWwindow* window);

// True when GLFW is initialised; otherwise GLFW has just reported
// GLFW_NOT_INITIALIZED through its own error path.
bool glfwReady();

} // namespace glfwadditions
} // namespace kite2d
