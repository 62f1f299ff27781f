/*
 * Derives a camera's matrices from its node transform and uses them for projecting points, culling
 * and setting up GL state. Setters only mark cached results stale; the const getters compare the
 * current transform with the last one seen and rebuild what is needed, so moving the node needs no
 * notice to the camera. A draw pass brackets its work with apply() and restore(), which share one
 * saved viewport. Scene membership is kept on both sides, in _scene and in the scene's camera
 * list, and setScene() is where the two change together.
 */
#include "kite/2d/Camera.h"

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/math/Vec4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/FrameBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kite2d {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() = default;

Camera::~Camera() {
    // Leaves the scene's list first, so that the list keeps no pointer to a destroyed camera.
    setScene(nullptr);
    if (_visitingCamera == this)
        _visitingCamera = nullptr;
    if (_fbo)
        _fbo->release();
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr)
        return nullptr;
    camera->initDefault();
    camera->autorelease();
    // The member default is -1, so without a frame buffer a camera from the other two factories
    // has render order 32511 and comes just before this one at 32512.
    camera->setDepth(0);
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr)
        return nullptr;
    camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr)
        return nullptr;
    camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::getDefaultCamera() {
    Director* director = Director::getInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    return scene ? scene->getDefaultCamera() : nullptr;
}

bool Camera::initDefault() {
    if (_director == nullptr)
        return true;
    const Size size = _director->getWinSize();
    switch (_director->getProjection()) {
    case Director::Projection::_3D: {
        const float zEye = _director->getZEye();
        // The far plane lies half a window height behind the z = 0 plane: with a 960 x 640 window
        // and an eye at 550 it is 870, leaving 320 units behind that plane.
        initPerspective(60.0f, size.width / size.height, 10.0f, zEye + size.height / 2.0f);
        const Vec3 eye(size.width / 2.0f, size.height / 2.0f, zEye);
        const Vec3 center(size.width / 2.0f, size.height / 2.0f, 0.0f);
        // The position must be set before lookAt(), which reads it to find the viewing direction.
        setPosition3D(eye);
        lookAt(center, Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        initOrthographic(size.width, size.height, -1024.0f, 1024.0f);
        // The orthographic volume starts at 0 instead of being centred on the camera, so a camera
        // at the origin covers the window from its lower left corner.
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::CUSTOM: break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    // The projection feeds both the cached product and the frustum, and neither would notice a new
    // one without these flags.
    _viewProjectionDirty = true;
    _frustumDirty = true;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    _zoomX = zoomX;
    _zoomY = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createOrthographicOffCenter(0.0f, _zoomX, 0.0f, _zoomY, _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    return true;
}

// ---- view

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    // Builds an orthonormal basis and stores it as a rotation. The target must differ from the
    // camera's position and up must not be parallel to the line between them, or a cross product
    // has no direction to give.
    Vec3 upAxis = up;
    upAxis.normalize();
    // A camera looks along its negative z axis, so z points from the target back to the camera.
    Vec3 zAxis = getPosition3D() - target;
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    // The matrix is column-major: each group of four elements holds one camera axis.
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;
    rotation.m[11] = 0.0f;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 viewInverse(getNodeToWorldTransform());
    // A bitwise comparison with the transform of the last call detects movement, including that of
    // a parent. 0.0 against -0.0 counts as a change, which merely costs another inversion.
    if (std::memcmp(viewInverse.m, _viewInv.m, sizeof viewInverse.m) != 0) {
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _viewInv = viewInverse;
        _view = viewInverse.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effects: it refreshes _view and raises the dirty flag when the camera
    // has moved, so it has to come before the test.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& matrix) {
    // The matrix goes on the left and so acts after the existing projection. Calls accumulate: A
    // and then B leave B x A x P, until an init call replaces the whole.
    _projection = matrix * _projection;
    // The projection changed: without this the view-projection would keep
    // the old one until the camera moved.
    _viewProjectionDirty = true;
    _frustumDirty = true;
    getViewProjectionMatrix();
}

// Only the z row of the view matrix is applied to the transform's origin, and the sign is turned
// because the view looks down negative z. An unrotated camera at z = 10 and an origin at z = 4
// give -(4 - 10) = 6; a negative result lies behind the camera. The cached view is neither read
// nor updated.
float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 view = getNodeToWorldTransform().getInversed();
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] + view.m[14]);
}

bool Camera::isVisibleInFrustum(const AABB* aabb) const {
    // The view is looked at first so that a move of the camera marks the
    // frustum for rebuilding.
    getViewMatrix();
    // The frustum has a flag of its own because getViewProjectionMatrix() clears the other one
    // without rebuilding the frustum.
    if (_frustumDirty) {
        _frustum.initFrustum(this);
        _frustumDirty = false;
    }
    return !_frustum.isOutOfFrustum(*aabb);
}

// ---- projecting points

namespace {
Size windowSize(const Director* director) { return director ? director->getWinSize() : Size::ZERO; }
} // namespace

Vec2 Camera::project(const Vec3& worldPoint) const {
    const Size size = windowSize(_director);
    Vec4 clip(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f);
    getViewProjectionMatrix().transformVector(&clip);
    // Dividing by w gives -1 to 1, which is scaled to the window with y flipped. For a height of
    // 640, a divided y of 0.5 becomes (1 - 0.75) x 640 = 160 from the top, where projectGL() gives
    // 480 from the bottom.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * size.width, (1.0f - (clip.y / clip.w + 1.0f) * 0.5f) * size.height);
}

Vec2 Camera::projectGL(const Vec3& worldPoint) const {
    const Size size = windowSize(_director);
    Vec4 clip(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f);
    getViewProjectionMatrix().transformVector(&clip);
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * size.width, (clip.y / clip.w + 1.0f) * 0.5f * size.height);
}

namespace {
// Normalised window coordinates to clip space, then through the inverse
// view-projection; a w of 0 (a point at infinity) is left undivided.
Vec3 unprojectNormalized(const Mat4& viewProjection, float x, float y, float z) {
    // Maps 0 to 1 onto -1 to 1 on each axis, so a z of 0 gives clip depth -1 and a z of 1 gives 1.
    Vec4 v(2.0f * x - 1.0f, 2.0f * y - 1.0f, 2.0f * z - 1.0f, 1.0f);
    viewProjection.getInversed().transformVector(&v);
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return Vec3(v.x, v.y, v.z);
}
} // namespace

// Flips y before normalising, to undo project(): 160 from the top of a 640 high viewport becomes
// 0.75, hence 0.5 in clip space.
void Camera::unproject(const Size& viewport, const Vec3* screenPoint, Vec3* worldPoint) const {
    *worldPoint = unprojectNormalized(getViewProjectionMatrix(), screenPoint->x / viewport.width,
                                      (viewport.height - screenPoint->y) / viewport.height, screenPoint->z);
}

Vec3 Camera::unproject(const Vec3& screenPoint) const {
    Vec3 world;
    unproject(windowSize(_director), &screenPoint, &world);
    return world;
}

void Camera::unprojectGL(const Size& viewport, const Vec3* screenPoint, Vec3* worldPoint) const {
    *worldPoint = unprojectNormalized(getViewProjectionMatrix(), screenPoint->x / viewport.width,
                                      screenPoint->y / viewport.height, screenPoint->z);
}

Vec3 Camera::unprojectGL(const Vec3& screenPoint) const {
    Vec3 world;
    unprojectGL(windowSize(_director), &screenPoint, &world);
    return world;
}

// ---- order, viewport, scene

void Camera::setDepth(int8_t depth) {
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

// An int8_t depth spans 256 values, so the ranges of neighbouring buffer ids never overlap. Id 126
// reaches at most 126 x 256 + 127 = 32383, one below the 32384 of a windowed camera at depth -128.
int Camera::getRenderOrder() const { return (_fbo ? _fbo->getFID() * 256 : 0x7F00) + _depth; }

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer) {
    // Retained before the old one is released, so that passing the current buffer again cannot
    // destroy it in between.
    if (frameBuffer)
        frameBuffer->retain();
    if (_fbo)
        _fbo->release();
    _fbo = frameBuffer;
    if (_scene)
        _scene->setCameraOrderDirty();
}

void Camera::apply() {
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject() {
    if (_fbo)
        _fbo->applyFBO();
}

void Camera::applyViewport() {
    // There is one saved viewport per camera: a second apply() before restore() would overwrite
    // it, so the calls must come in pairs.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    if (_fbo) {
        const float width = static_cast<float>(_fbo->getWidth());
        const float height = static_cast<float>(_fbo->getHeight());
        glViewport(static_cast<GLint>(_viewport._left * width), static_cast<GLint>(_viewport._bottom * height),
                   static_cast<GLsizei>(_viewport._width * width), static_cast<GLsizei>(_viewport._height * height));
    } else {
        glViewport(static_cast<GLint>(_defaultViewport._left), static_cast<GLint>(_defaultViewport._bottom),
                   static_cast<GLsizei>(_defaultViewport._width), static_cast<GLsizei>(_defaultViewport._height));
    }
}

void Camera::restore() {
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::restoreFrameBufferObject() {
    if (_fbo)
        _fbo->restoreFBO();
}

void Camera::restoreViewport() { glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]); }

void Camera::setScene(Scene* scene) {
    if (_scene == scene)
        return;
    // Leaving does not disturb the order of the remaining cameras, so only joining asks for a
    // re-sort.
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

void Camera::onEnter() {
    // A scene already given through setScene() is kept.
    if (_scene == nullptr) {
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    // Clearing _scene is also what lets the next onEnter() look the scene up afresh.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace kite2d
