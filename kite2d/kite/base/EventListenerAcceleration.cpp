/*
 * Builds acceleration listeners whose forwarding callback unpacks the record from the event and
 * passes it to the owner's callback.
 */
#include "kite/base/EventListenerAcceleration.h"

#include <new>

namespace kite2d {

const std::string EventListenerAcceleration::LISTENER_ID = "__kt_acceleration";

EventListenerAcceleration*
EventListenerAcceleration::create(const std::function<void(Acceleration*, Event*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    // Reached with null when allocation failed, where delete does nothing, or with a listener
    // whose init failed and which is not yet autoreleased.
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    // Captures the listener itself and reads onAcceleration at each event, so a callback replaced
    // later takes effect, and assigning it after the base init below is fine.
    auto forward = [this](Event* event) {
        // Only a real acceleration event carries the record; an empty callback
        // would throw out of the dispatch.
        if (event->getType() != Event::Type::ACCELERATION || !onAcceleration)
            return;
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        onAcceleration(&accelerationEvent->_acc, event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, forward))
        return false;
    onAcceleration = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable() { return true; }

// Goes through create so that the copy's forwarding callback captures the copy, not this listener.
EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAcceleration); }

} // namespace kite2d
