#include "kite/base/DirectorServices.h"

namespace kite2d {

// The null console: replace with the real one when its subsystem lands.
DirectorConsole* DirectorServices::newConsole() { return new DirectorConsole(); }

} // namespace kite2d
