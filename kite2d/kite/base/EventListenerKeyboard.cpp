/*
 * Routes each key event to the press or the release callback, according to the event's flag.
 */
#include "kite/base/EventListenerKeyboard.h"

#include <new>

namespace kite2d {

const std::string EventListenerKeyboard::LISTENER_ID = "__kt_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init() {
    // Captures the listener rather than the callbacks, because create runs init before the owner
    // has assigned either of them.
    auto forward = [this](Event* event) {
        // A custom event named "__kt_keyboard" also lands here.
        if (event->getType() != Event::Type::KEYBOARD)
            return;
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // The braces tie the else to this test. Without them it would pair with the inner check,
        // and releases would never reach onKeyReleased.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

// The || converts each function to bool by itself; a single std::function returned as bool would
// need a cast.
bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // _onEvent is not copied, since it points at this listener; create gives the copy its own.
    EventListenerKeyboard* copy = create();
    if (copy) {
        copy->onKeyPressed = onKeyPressed;
        copy->onKeyReleased = onKeyReleased;
    }
    return copy;
}

} // namespace kite2d
