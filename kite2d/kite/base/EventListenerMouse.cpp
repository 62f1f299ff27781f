/*
 * Splits mouse events among four callbacks by the kind stored in the event. The forwarding
 * callback installed by init checks the event type, casts, and then switches on the kind. The
 * callbacks are looked up at each event, so the owner can assign them after create.
 */
#include "kite/base/EventListenerMouse.h"

#include <new>

namespace kite2d {

const std::string EventListenerMouse::LISTENER_ID = "__kt_mouse";

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerMouse::init() {
    auto forward = [this](Event* event) {
        // A custom event named "__kt_mouse" also lands here.
        if (event->getType() != Event::Type::MOUSE)
            return;
        auto* mouseEvent = static_cast<EventMouse*>(event);
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            // Calling an empty std::function throws, so each case tests its callback first; an
            // event without a matching callback is simply dropped.
            if (onMouseDown)
                onMouseDown(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            if (onMouseUp)
                onMouseUp(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            if (onMouseMove)
                onMouseMove(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            if (onMouseScroll)
                onMouseScroll(mouseEvent);
            break;
        // Any other kind is ignored and reaches no callback.
        default: break;
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, forward);
}

// Accepts a listener before any callback is set; those assigned after filing still work, because
// the forwarding callback reads the members at each event.
bool EventListenerMouse::checkAvailable() { return true; }

EventListenerMouse* EventListenerMouse::clone() {
    // create binds the forwarding callback to the copy, so just the four public callbacks need
    // copying. Later changes to one listener's callbacks leave the other's alone.
    EventListenerMouse* copy = create();
    if (copy) {
        copy->onMouseDown = onMouseDown;
        copy->onMouseUp = onMouseUp;
        copy->onMouseMove = onMouseMove;
        copy->onMouseScroll = onMouseScroll;
    }
    return copy;
}

} // namespace kite2d
