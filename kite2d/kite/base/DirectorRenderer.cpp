#include "kite/base/DirectorServices.h"

namespace kite2d {

// The null renderer: replace with the real one when its subsystem lands.
DirectorRenderer* DirectorServices::newRenderer() { return new DirectorRenderer(); }

} // namespace kite2d
