#pragma once
// The game-controller layer's narrow view of GLFW 3.3's joystick and gamepad
// calls, so tests can drive a fake joystick (this machine has no input
// devices). The base class is the real thing: each call is the GLFW call of
// the same name, which needs GLFW initialised (the desktop view does it) and
// otherwise reports GLFW_NOT_INITIALIZED and answers nothing.
//
// Kite (main) thread only: GLFW raises the joystick callback inside its
// event polling on that thread.

#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE // GL comes from kite/platform/GL.h
#endif
#include <GLFW/glfw3.h>

#include <string>

namespace kite2d {

class JoystickSource {
public:
    // GLFW's joystick callback: the joystick id and GLFW_CONNECTED or
    // GLFW_DISCONNECTED.
    using ConnectionCallback = void (*)(int jid, int event);

    virtual ~JoystickSource() = default;

    // glfwSetJoystickCallback (null removes it).
    virtual void setJoystickCallback(ConnectionCallback callback);
    // glfwJoystickPresent.
    virtual bool isJoystickPresent(int jid);
    // glfwGetJoystickName; "" when it has none.
    virtual std::string getJoystickName(int jid);
    // glfwJoystickIsGamepad: GLFW has a gamepad mapping for it.
    virtual bool isJoystickGamepad(int jid);
    // glfwGetGamepadState: 15 buttons and 6 axes in GLFW's gamepad layout;
    // false when the joystick is absent or not a gamepad.
    virtual bool getGamepadState(int jid, GLFWgamepadstate* state);
    // glfwUpdateGamepadMappings: SDL-style mapping rows, one per line, added
    // to GLFW's database (a row for a GUID already there replaces it); a row
    // that does not parse is skipped and reported through GLFW's error
    // callback. False only when GLFW is not initialised; glfwInit loads
    // GLFW's own database afresh, so call it after the view started GLFW.
    virtual bool updateGamepadMappings(const std::string& mappings);
};

// The source the controllers use from now on (not owned; null restores
// GLFW's).
void setJoystickSource(JoystickSource* source);
JoystickSource& joystickSource();

} // namespace kite2d
