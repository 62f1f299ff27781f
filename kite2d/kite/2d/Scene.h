#pragma once
// kite2d::Scene: the root node the Director runs. It renders its tree once
// through each visible camera of its camera list, in ascending render order;
// it makes and keeps a default camera (a child named "defaultCamera", also
// after removeAllChildren), which it re-initialises when the Director's
// projection changes.
//
// Four frame hooks, empty here, are what the application's main scene
// overrides: the Director calls DoLoopPause and then directorDrawBegin at the
// start of every frame, bufferSwapReady and bufferHasSwapped around the
// buffer swap of a drawn frame. A class derived from Scene declares its own
// virtual operations after these four.
//
// Every scene holds one reference on the Director, so the Director outlives
// its scenes. The camera list holds cameras that are nodes of the tree (not
// owned; the cameras add and remove themselves); the event dispatcher reads
// it to deliver touches camera by camera.
//
// Kite thread only; nothing here locks.

#include "kite/2d/Node.h"

#include <vector>

namespace kite2d {

class Camera;
class EventCustom;
class EventListenerCustom;

class Scene : public Node {
public:
    // Constructed and init; autoreleased, or null when allocation or init
    // fails.
    static Scene* create();
    // Constructed with that content size (init is not called); autoreleased,
    // null only when allocation fails.
    static Scene* createWithSize(const Size& size);

    // Takes a reference on the Director, makes the default camera and
    // listens for the Director's projection changes.
    Scene();
    // Gives back the projection listener and the Director; the cameras still
    // listed forget the scene.
    ~Scene() override;

    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    // Every child goes; the default camera is added back (through the virtual
    // addChild, so an override sees it).
    void removeAllChildren() override;
    // Content size := the Director's window size; true.
    bool init() override;

    // The GL view calls this every frame, drawn or not, with the identity
    // and no eye projection: the four-argument form with one view.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);
    // On a frame the Director does not draw: one visit with the identity and
    // flags 0, no camera, no render. On a drawn frame, camera by camera: the
    // camera becomes the visiting camera, gets per view the eye projection
    // (times the inverse of its own projection) and the inverse eye
    // transform and has its view-projection loaded into projection stack i,
    // is applied, the tree is visited with the scene's own transform, the
    // renderer renders, the camera is restored and the stacks popped. Either
    // array may be null; viewCount 0 pushes nothing but still renders.
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    virtual void DoLoopPause() {}
    virtual void directorDrawBegin() {}
    virtual void bufferSwapReady() {}
    virtual void bufferHasSwapped() {}

    // Content size := size; true.
    bool initWithSize(const Size& size);

    // The cameras in ascending render order (stable: equal orders keep the
    // order they joined in), re-sorted first when the order is marked dirty.
    const std::vector<Camera*>& getCameras();

    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // The camera the constructor made (a child of the scene); null only when
    // it could not be made.
    Camera* getDefaultCamera() const { return _defaultCamera; }

    // The projection-changed handler: the default camera takes the new
    // projection (Camera::initDefault). The event is not read.
    void onProjectionChanged(EventCustom* event);

protected:
    friend class Camera;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr; // a child of the scene
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionChangedListener = nullptr; // retained

private:
    // The Director this scene holds a reference on (null when none existed).
    Director* _retainedDirector = nullptr;

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

} // namespace kite2d
