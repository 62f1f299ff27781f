#pragma once
// kite2d::Scene: the root node the Director runs. Declares the four frame
// hooks the Director calls on the running scene (empty here; the
// application's main scene overrides them): DoLoopPause and
// directorDrawBegin at the start of every frame, bufferSwapReady and
// bufferHasSwapped around the buffer swap of a drawn frame. Holds the
// scene's camera list, which the event dispatcher copies when it delivers
// touch and mouse events camera by camera. The scenes subsystem extends this
// class (the default camera, create functions) keeping the virtual order:
// the two render forms, then the four hooks. Kite thread only.

#include "kite/2d/Node.h"

#include <vector>

namespace kite2d {

class Camera;

class Scene : public Node {
public:
    Scene() = default;
    // The cameras leave the list (they are not owned).
    ~Scene() override;

    // The scene through every camera (the GL view passes the identity and no
    // eye projection).
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
        render(renderer, &eyeTransform, eyeProjection, 1);
    }
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    virtual void DoLoopPause() {}
    virtual void directorDrawBegin() {}
    virtual void bufferSwapReady() {}
    virtual void bufferHasSwapped() {}

    // The cameras in ascending render order (stable: equal orders keep the
    // order they joined in), re-sorted first when the order is marked dirty.
    const std::vector<Camera*>& getCameras();

    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // The camera the scene renders through unless it has others; null until
    // the scene makes one.
    Camera* getDefaultCamera() const { return _defaultCamera; }

protected:
    friend class Camera;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr; // a child of the scene
    bool _cameraOrderDirty = true;
};

} // namespace kite2d
