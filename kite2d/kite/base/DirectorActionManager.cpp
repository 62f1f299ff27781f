#include "kite/base/DirectorServices.h"

namespace kite2d {

// The null action manager: replace with the real one when its subsystem lands.
DirectorActionManager* DirectorServices::newActionManager() { return new DirectorActionManager(); }

} // namespace kite2d
