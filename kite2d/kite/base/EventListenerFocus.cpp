#include "kite/base/EventListenerFocus.h"

#include "kite/base/EventFocus.h"

#include <new>

namespace kite2d {

const std::string EventListenerFocus::LISTENER_ID = "__kt_focus_event";

EventListenerFocus* EventListenerFocus::create() {
    auto* listener = new (std::nothrow) EventListenerFocus();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerFocus::init() {
    auto forward = [this](Event* event) {
        // A custom event named "__kt_focus_event" also lands here. An owner
        // that emptied the callback after filing gets nothing instead of an
        // exception out of the dispatch.
        if (event->getType() != Event::Type::FOCUS || !onFocusChanged)
            return;
        auto* focusEvent = static_cast<EventFocus*>(event);
        onFocusChanged(focusEvent->getWidgetLosingFocus(), focusEvent->getWidgetGettingFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, forward);
}

bool EventListenerFocus::checkAvailable() { return static_cast<bool>(onFocusChanged); }

EventListenerFocus* EventListenerFocus::clone() {
    EventListenerFocus* copy = create();
    if (copy)
        copy->onFocusChanged = onFocusChanged;
    return copy;
}

} // namespace kite2d
