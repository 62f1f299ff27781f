#include "kite/base/DirectorServices.h"
#include "kite/renderer/RendererDirectorAdapter.h"

namespace kite2d {

// The render queue with the GL state pieces of the renderer.
DirectorRenderer* DirectorServices::newRenderer() { return new RendererDirectorAdapter(); }

} // namespace kite2d
