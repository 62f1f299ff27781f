/*
 * Builds a listener that turns game-controller events into the callback that matches them.
 * create() allocates and calls init(), which hands the base class one closure; when an event is
 * dispatched, that closure filters by event type, then branches on connection, button or axis. The
 * callbacks are read at dispatch time, so they may be set or changed after create() returns.
 */
#include "kite/platform/EventListenerController.h"

#include "kite/base/EventController.h"
#include "kite/platform/Controller.h"
#include "log/QVLog.h"

#include <new>

namespace kite2d {

const std::string EventListenerController::LISTENER_ID = "__kt_controller";

EventListenerController* EventListenerController::create() {
    auto* listener = new (std::nothrow) EventListenerController();
    if (listener != nullptr && listener->init()) {
        listener->autorelease();
        return listener;
    }
    // Reached after a failed init() or a failed allocation; deleting null does nothing.
    delete listener;
    return nullptr;
}

bool EventListenerController::init() {
    auto forward = [this](Event* event) {
        // A custom event named "__kt_controller" also lands here.
        if (event->getType() != Event::Type::GAME_CONTROLLER)
            return;
        // The downcast relies on the type test above; a custom event of the same name would be
        // misread here.
        auto* controllerEvent = static_cast<EventController*>(event);
        Controller* controller = controllerEvent->getController();
        switch (controllerEvent->getControllerEventType()) {
        case EventController::ControllerEventType::CONNECTION:
            if (controllerEvent->isConnected()) {
                if (onConnected)
                    onConnected(controller, event);
            } else if (onDisconnected) {
                onDisconnected(controller, event);
            }
            break;
        case EventController::ControllerEventType::BUTTON_STATUS_CHANGED: {
            if (controller == nullptr)
                break; // an event made by hand without a controller has no status
            const int code = controllerEvent->getKeyCode();
            const bool now = controller->getKeyStatus(code).isPressed;
            const bool before = controller->getPreviousKeyStatus(code).isPressed;
            // A first press gives now true, before false. With onButtonPressed unset nothing runs,
            // because the release test needs !now and the repeat test needs before.
            if (onButtonPressed && now && !before)
                onButtonPressed(controller, code, event);
            else if (onButtonReleased && !now && before)
                onButtonReleased(controller, code, event);
            else if (onButtonRepeat && now && before)
                onButtonRepeat(controller, code, event);
            break;
        }
        case EventController::ControllerEventType::AXIS_STATUS_CHANGED:
            if (onAxis)
                onAxis(controller, controllerEvent->getKeyCode(), event);
            break;
        default: QVLogLine(IMPORTANT, "Invalid EventController type"); break;
        }
    };
    return EventListener::init(Type::GAME_CONTROLLER, LISTENER_ID, forward);
}

} // namespace kite2d
