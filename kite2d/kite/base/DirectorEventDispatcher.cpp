#include "kite/base/DirectorServices.h"

namespace kite2d {

// The null event dispatcher: replace with the real one when its subsystem lands.
DirectorEventDispatcher* DirectorServices::newEventDispatcher() { return new DirectorEventDispatcher(); }

} // namespace kite2d
