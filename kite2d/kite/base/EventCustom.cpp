#include "kite/base/EventCustom.h"

namespace kite2d {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

} // namespace kite2d
