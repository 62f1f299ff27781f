#include "kite/base/DirectorServices.h"

namespace kite2d {

// The null texture cache: replace with the real one when its subsystem lands.
DirectorTextureCache* DirectorServices::newTextureCache() { return new DirectorTextureCache(); }

} // namespace kite2d
