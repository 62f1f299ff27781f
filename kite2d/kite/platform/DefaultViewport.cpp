#include "kite/platform/DefaultViewport.h"

#include "kite/2d/Camera.h"

namespace kite2d {

// The cameras hold the default viewport; this store forwards to them.

void setDefaultViewport(const DefaultViewport& viewport) {
    Camera::setDefaultViewport(experimental::Viewport(viewport.left, viewport.bottom, viewport.width, viewport.height));
}

DefaultViewport getDefaultViewport() {
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    return {viewport._left, viewport._bottom, viewport._width, viewport._height};
}

} // namespace kite2d
