#include "kite/2d/Scene.h"

#include "kite/2d/Camera.h"

#include <algorithm>

namespace kite2d {

Scene::~Scene() {
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
}

void Scene::render(Renderer* renderer, const Mat4* /*eyeTransforms*/, const Mat4* /*eyeProjections*/,
                   unsigned int /*multiViewCount*/) {
    // Without cameras yet: one bare visit, as an undrawn frame does.
    visit(renderer, Mat4::IDENTITY, 0);
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

} // namespace kite2d
