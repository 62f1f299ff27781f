#include "kite/2d/Scene.h"

namespace kite2d {

void Scene::render(Renderer* renderer, const Mat4* /*eyeTransforms*/, const Mat4* /*eyeProjections*/,
                   unsigned int /*multiViewCount*/) {
    // Without cameras yet: one bare visit, as an undrawn frame does.
    visit(renderer, Mat4::IDENTITY, 0);
}

} // namespace kite2d
