#pragma once
// What the Kite controller back end needs of the game engine's controllers
// (kite2d::Controller): the list of those connected, and per controller its
// kind, its key values and a reset of its keys. The engine's controller
// layer answers it through EngineControllerSource
// (client/controller/engine/); without that layer the default source has
// no controllers, and tests stand in for it. The back end never looks inside a
// kite2d::Controller: the pointer is only a key and is handed back here.
//
// Threads: called under the back end's "ControllerSection" lock, from the
// kite thread (engine events) and from the thread that scans (the input
// target's polling thread during a session). An engine source must allow
// both.

#include "engine/QVInputBase.h" // INPUT_FORM

#include <string>
#include <vector>

namespace kite2d {
class Controller;
class Event;
} // namespace kite2d

class KiteControllerSource {
public:
    virtual ~KiteControllerSource() = default;
    // Every connected controller (kite2d::Controller::getAllController).
    virtual std::vector<kite2d::Controller*> GetAllControllers() = 0;
    // Its device name.
    virtual std::string GetDeviceName(kite2d::Controller* controller) = 0;
    // GetControllerType of its name (computed once by the engine).
    virtual INPUT_FORM GetControllerType(kite2d::Controller* controller) = 0;
    // The value of a key or axis code 1000..1023 (getKeyStatus's value).
    virtual float GetKeyValue(kite2d::Controller* controller, int keyCode) = 0;
    // Every key released with value 0 (resetAllKeyStatus).
    virtual void ResetAllKeyStatus(kite2d::Controller* controller) = 0;
};

// A source with no controllers, for a program without the engine's
// controller layer.
class NoEngineControllers : public KiteControllerSource {
public:
    std::vector<kite2d::Controller*> GetAllControllers() override { return {}; }
    std::string GetDeviceName(kite2d::Controller*) override { return std::string(); }
    INPUT_FORM GetControllerType(kite2d::Controller*) override { return INPUT_FORM_GAMEPAD; }
    float GetKeyValue(kite2d::Controller*, int) override { return 0.0f; }
    void ResetAllKeyStatus(kite2d::Controller*) override {}
};
