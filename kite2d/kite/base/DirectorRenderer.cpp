#include "kite/base/DirectorServices.h"
#include "kite/renderer/GLDirectorRenderer.h"

namespace kite2d {

// The GL state pieces of the renderer; the render queue replaces this when
// its subsystem lands.
DirectorRenderer* DirectorServices::newRenderer() { return new GLDirectorRenderer(); }

} // namespace kite2d
