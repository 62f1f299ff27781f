#pragma once
// kite2d::Camera: a node the scene renders its tree through. It owns a
// projection and takes its view from its own place in the tree (the view is
// the inverse of its node-to-world transform, recomputed when that changes).
//
// A scene renders once per visible camera, in ascending render order: it
// makes the camera the visiting camera, loads the camera's view-projection
// into the Director's projection stack, applies the camera's frame buffer and
// viewport, visits its tree and restores. Nodes are drawn by the cameras whose
// flag shares a bit with their camera mask. Every scene makes a default
// camera with create(); the camera also projects points between world space
// and the window (widgets hit-test through it, the event dispatcher makes the
// camera it delivers touches through the visiting camera).
//
// Window sizes are the Director's, in points. Kite thread only:
// _visitingCamera and the default viewport are plain statics.

#include "kite/2d/Node.h"
#include "kite/math/Frustum.h"
#include "kite/renderer/Viewport.h"

#include <cstdint>

namespace kite2d {

class Scene;
struct AABB;

namespace experimental {
class FrameBuffer;
} // namespace experimental

class Camera : public Node {
public:
    // Set up for the Director's projection (initDefault), depth 0,
    // autoreleased; null when allocation fails.
    static Camera* create();
    // Field of view in degrees; depth stays -1. Autoreleased; null when
    // allocation fails.
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    // Orthographic over (0, zoomX) x (0, zoomY); depth stays -1.
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    // The running scene's default camera, or null when no scene runs.
    static Camera* getDefaultCamera();
    // Null when no camera is being visited.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    static Camera* _visitingCamera;

    // The viewport of cameras without a frame buffer, in pixels of the
    // window's frame buffer; (0, 0, 1, 1) until the GL view sets it.
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }

    // Leaves its scene's camera list; releases the frame buffer.
    ~Camera() override;

    // Joins the scene found above it when it has none yet, then enters.
    void onEnter() override;
    // Leaves its scene's camera list, then exits as a node.
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Turns the camera to look at `target` from its position (world units)
    // with `up` as the up direction.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // For the Director's projection kind and window size: 3D perspective
    // (60 degrees, eye at the Director's zEye over the window centre), 2D
    // orthographic over the window (near -1024, far 1024), a custom
    // projection untouched. Always true.
    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    const Mat4& getProjectionMatrix() const { return _projection; }
    // Inverse of the node-to-world transform.
    const Mat4& getViewMatrix() const;
    // Projection x view.
    const Mat4& getViewProjectionMatrix() const;
    // Projection := matrix x projection.
    void setAdditionalProjection(const Mat4& matrix);

    // How far in front of the camera the transform's origin lies.
    float getDepthInView(const Mat4& transform) const;
    bool isVisibleInFrustum(const AABB* aabb) const;

    // World point to the window: project with y downward (view
    // coordinates), projectGL with y upward (GL coordinates).
    Vec2 project(const Vec3& worldPoint) const;
    Vec2 projectGL(const Vec3& worldPoint) const;
    // Window point (x, y, and z mapped as 2z - 1 to clip depth) back to world space,
    // for a viewport of that size; the forms without a size use the
    // Director's window size. A homogeneous w of 0 skips the division.
    Vec3 unproject(const Vec3& screenPoint) const;
    void unproject(const Size& viewport, const Vec3* screenPoint, Vec3* worldPoint) const;
    Vec3 unprojectGL(const Vec3& screenPoint) const;
    void unprojectGL(const Size& viewport, const Vec3* screenPoint, Vec3* worldPoint) const;

    // A node is seen by this camera when its camera mask shares a bit with
    // this flag (1 at construction).
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // A change marks the scene's camera order for re-sorting.
    void setDepth(int8_t depth);
    int8_t getDepth() const { return _depth; }
    // (frame buffer ? its id x 256 : 0x7F00) + depth: cameras without a frame
    // buffer render after those that draw into frame buffers with ids 0 to
    // 126, and by depth among themselves.
    int getRenderOrder() const;

    // Retained; null draws into the window. Marks the scene's camera order
    // for re-sorting (also when unchanged).
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }
    // A fraction of the frame buffer (left, bottom, width, height), used
    // only with a frame buffer.
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
    const experimental::Viewport& getViewport() const { return _viewport; }

    // The camera's frame buffer (when it has one) bound, then its viewport:
    // the GL viewport is saved and set to the fraction of the frame buffer,
    // or without one to the default viewport (each value truncated).
    void apply();
    void applyFrameBufferObject();
    void applyViewport();
    // The frame buffer bound before and the saved GL viewport back.
    void restore();
    void restoreFrameBufferObject();
    void restoreViewport();
    // A camera has no background of its own: nothing.
    void clearBackground() {}

    // Leaves the current scene's list (when any) and joins the new one's.
    void setScene(Scene* scene);
    Scene* getCameraScene() const { return _scene; }

    float getFieldOfView() const { return _fieldOfView; }
    float getZoomX() const { return _zoomX; }
    float getZoomY() const { return _zoomY; }
    float getAspectRatio() const { return _aspectRatio; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

protected:
    friend class Scene;

    Camera();

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoomX = 0.0f;
    float _zoomY = 0.0f;
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    unsigned short _cameraFlag = 1;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
    int8_t _depth = -1;
    experimental::Viewport _viewport;
    experimental::FrameBuffer* _fbo = nullptr;
    int _oldViewport[4] = {0, 0, 0, 0};

    static experimental::Viewport _defaultViewport;
};

} // namespace kite2d
