/*
 * Tags the event as KEYBOARD, which EventListenerKeyboard checks before it casts.
 */
#include "kite/base/EventKeyboard.h"

namespace kite2d {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

} // namespace kite2d
