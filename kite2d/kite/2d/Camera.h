#pragma once
// kite2d::Camera: a node the scene renders its tree through. What is here so
// far is what the event dispatcher uses: the camera flag, the visibility it
// inherits from Node, the render order that sorts a scene's cameras, the
// scene membership, and the camera being visited (set by the scene's render
// and by the dispatcher while it delivers touch and mouse events through a
// camera; widgets hit-test against it). The scene graph adds the projection,
// view and frame buffer keeping these signatures.
//
// Kite thread only: _visitingCamera is a plain static.

#include "kite/2d/Node.h"

#include <cstdint>

namespace kite2d {

class Scene;

class Camera : public Node {
public:
    // Leaves its scene's camera list.
    ~Camera() override;

    // Leaves its scene's camera list, then exits as a node.
    void onExit() override;

    static Camera* getVisitingCamera() { return _visitingCamera; }
    // Null when no camera is being visited.
    static Camera* _visitingCamera;

    // A node is seen by this camera when its camera mask shares a bit with
    // this flag (1 at construction).
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    // A change marks the scene's camera order for re-sorting.
    void setDepth(int8_t depth);
    int8_t getDepth() const { return _depth; }
    // 0x7F00 + depth: cameras without a frame buffer render after those that
    // draw into frame buffers, and by depth among themselves.
    int getRenderOrder() const;

    // Leaves the current scene's list (when any) and joins the new one's.
    void setScene(Scene* scene);
    Scene* getCameraScene() const { return _scene; }

protected:
    friend class Scene;

    Camera();

    Scene* _scene = nullptr;
    unsigned short _cameraFlag = 1;
    int8_t _depth = -1;
};

} // namespace kite2d
