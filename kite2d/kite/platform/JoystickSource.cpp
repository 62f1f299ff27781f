/*
 * Forwards each joystick call to GLFW and turns its int results into bool; callers reach it
 * through a replaceable global pointer that falls back to a built-in instance.
 */
#include "kite/platform/JoystickSource.h"

namespace kite2d {

namespace {
JoystickSource g_glfwJoysticks;
JoystickSource* g_joysticks = nullptr;
} // namespace

void JoystickSource::setJoystickCallback(ConnectionCallback callback) { glfwSetJoystickCallback(callback); }

bool JoystickSource::isJoystickPresent(int jid) { return glfwJoystickPresent(jid) == GLFW_TRUE; }

std::string JoystickSource::getJoystickName(int jid) {
    const char* name = glfwGetJoystickName(jid);
    // A std::string must not be built from a null pointer.
    return name != nullptr ? name : "";
}

bool JoystickSource::isJoystickGamepad(int jid) { return glfwJoystickIsGamepad(jid) == GLFW_TRUE; }

bool JoystickSource::getGamepadState(int jid, GLFWgamepadstate* state) {
    return glfwGetGamepadState(jid, state) == GLFW_TRUE;
}

bool JoystickSource::updateGamepadMappings(const std::string& mappings) {
    return glfwUpdateGamepadMappings(mappings.c_str()) == GLFW_TRUE;
}

void setJoystickSource(JoystickSource* source) { g_joysticks = source; }

// The pointer is read afresh on each call, so an installed source must outlive its installation.
JoystickSource& joystickSource() { return g_joysticks != nullptr ? *g_joysticks : g_glfwJoysticks; }

} // namespace kite2d
