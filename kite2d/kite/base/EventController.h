#pragma once
// kite2d::EventController: a game controller connecting or disconnecting, or
// one of its buttons or axes changing. Each controller makes its three events
// once and reuses them for every dispatch; the controller is not owned, and
// after a disconnection event it no longer exists.
//
// Controller key codes run from 1000 to 1023 (the controller layer names
// them).
//
// Kite thread only.

#include "kite/base/Event.h"

namespace kite2d {

class Controller;

class EventController : public Event {
public:
    enum class ControllerEventType {
        CONNECTION = 0,
        BUTTON_STATUS_CHANGED = 1,
        AXIS_STATUS_CHANGED = 2,
    };

    // Key code as given, connected.
    EventController(ControllerEventType type, Controller* controller, int keyCode);
    // Key code 0.
    EventController(ControllerEventType type, Controller* controller, bool isConnected);

    ControllerEventType getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }

    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }

    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }
    bool isConnected() const { return _isConnected; }

private:
    ControllerEventType _controllerEventType;
    Controller* _controller;
    int _keyCode;
    bool _isConnected;
};

} // namespace kite2d
