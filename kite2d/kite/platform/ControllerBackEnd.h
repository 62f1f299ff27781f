#pragma once
// The GLFW back end of the controller layer (internal to it): the record it
// keeps per controller (whether it is registered as connected, its GLFW
// joystick id, the gamepad state read at the last poll) and its functions,
// which own the process-wide list. Kite thread only.

#include "kite/platform/JoystickSource.h"

#include <cstdint>

namespace kite2d {

class Controller;

struct ControllerBackEnd {
    explicit ControllerBackEnd(Controller* owner) : controller(owner) {}

    Controller* controller;
    bool connected = false;
    uint32_t jid = 0;
    GLFWgamepadstate state{};

    static ControllerBackEnd& of(Controller* controller);

    // Lists a new controller for the joystick unless one with that joystick
    // id is listed; `deviceId` when it was never given out, else the lowest
    // id never given out.
    static void addNewController(int jid, int deviceId);
    // Registered with GLFW by discovery.
    static void joystickCallback(int jid, int event);
    static void startDiscovery();
    static void poll();
    // Lets go of the controllers disconnected before the previous poll.
    static void releaseRetired();
};

} // namespace kite2d
