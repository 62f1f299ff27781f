#include "kite/2d/Camera.h"

#include "kite/2d/Scene.h"

#include <algorithm>

namespace kite2d {

Camera* Camera::_visitingCamera = nullptr;

Camera::Camera() = default;

Camera::~Camera() {
    setScene(nullptr);
    if (_visitingCamera == this)
        _visitingCamera = nullptr;
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const { return 0x7F00 + _depth; }

void Camera::setScene(Scene* scene) {
    if (_scene == scene)
        return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end())
            cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

} // namespace kite2d
