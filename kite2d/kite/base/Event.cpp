#include "kite/base/Event.h"

namespace kite2d {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

} // namespace kite2d
