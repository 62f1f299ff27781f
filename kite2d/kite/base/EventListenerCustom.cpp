/*
 * Delivers named events to one callback, using the event name as the listener ID.
 */
#include "kite/base/EventListenerCustom.h"

#include <new>

namespace kite2d {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
    onCustomEvent = callback;
    // Looks up onCustomEvent when an event arrives, so the owner may replace or empty the public
    // member afterwards; an empty one is skipped, since calling it would throw.
    auto forward = [this](Event* event) {
        // Filed under a built-in ID ("__kt_keyboard", ...) a custom listener
        // sees that kind's events, which are no EventCustom.
        if (event->getType() != Event::Type::CUSTOM)
            return;
        if (onCustomEvent)
            onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, forward);
}

// The base half holds once init has stored the forwarding callback, so in practice onCustomEvent
// decides.
bool EventListenerCustom::checkAvailable() { return EventListener::checkAvailable() && onCustomEvent; }

// The stored ID is the event name, so the copy listens for the same name, with its own forwarding
// callback bound to itself.
EventListenerCustom* EventListenerCustom::clone() { return create(_listenerID, onCustomEvent); }

} // namespace kite2d
