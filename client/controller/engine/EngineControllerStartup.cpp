#include "client/controller/engine/EngineControllerStartup.h"

#include "client/controller/PlatformController.h"
#include "client/controller/SDLMappings.h"
#include "engine/QVInputBase.h"
#include "kite/platform/Controller.h"
#include "kite/platform/ControllerType.h"
#include "kite/platform/JoystickSource.h"
#include "log/QVLog.h"

std::shared_ptr<EngineControllerSource> StartEngineControllers() {
    // Before discovery: GLFW decides whether a joystick is a gamepad by its
    // database when the joystick connects.
    if (!kite2d::joystickSource().updateGamepadMappings(GetSDLMappingsText()))
        QVLogLine(ERROR, "Controller: GLFW refused the gamepad mappings (is GLFW started?)");
    kite2d::setControllerTypeClassifier(
        [](const std::string& name) { return static_cast<int32_t>(GetControllerType(name)); });
    kite2d::setControllerTypeNamer([](int32_t form) { return std::string(toString(static_cast<INPUT_FORM>(form))); });
    // The source first, so it is filed before discovery's connection events.
    std::shared_ptr<EngineControllerSource> source = EngineControllerSource::Create();
    kite2d::Controller::startDiscoveryController();
    return source;
}
