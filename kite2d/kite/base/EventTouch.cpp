#include "kite/base/EventTouch.h"

namespace kite2d {

EventTouch::EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

} // namespace kite2d
