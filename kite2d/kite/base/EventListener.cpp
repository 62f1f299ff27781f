/*
 * Sets up the state shared by the listener kinds and answers whether a forwarding callback is
 * present.
 */
#include "kite/base/EventListener.h"

namespace kite2d {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

// Leaves _fixedPriority and _node alone, so a new listener keeps their initial 0 and null.
bool EventListener::init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    // May be empty: the touch kinds pass nullptr.
    _onEvent = callback;
    _type = t;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() { return static_cast<bool>(_onEvent); }

} // namespace kite2d
