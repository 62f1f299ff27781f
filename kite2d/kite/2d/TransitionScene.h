#pragma once
// kite2d::TransitionScene: a scene the Director runs for a short time
// between the running (outgoing) scene and an incoming scene. It draws both,
// its subclasses animate them with ordinary actions, and finish() hands the
// Director over to the incoming scene at the next scheduler update.
//
// The Director treats a transition specially when it switches scenes: a
// transition that comes in does not make the outgoing scene exit, and the
// scene that follows a transition gets no second onEnter. While the
// transition runs, the Director's event dispatcher is switched off, so every
// event dispatched meanwhile (input and custom) is dropped; onExit switches
// it on again.
//
// TransitionSceneOriented adds an orientation (0 or 1, meaning per
// transition); TransitionEaseScene is the interface of transitions whose
// main action can be eased. The concrete transitions are in
// TransitionZoom.h, TransitionMoveIn.h, TransitionSlideIn.h,
// TransitionFlip.h, TransitionFade.h and TransitionGrid.h.
//
// Holds one reference on each scene from initialisation to destruction.
// Kite thread only.

#include "kite/2d/Scene.h"

namespace kite2d {

class ActionInterval;

class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    // The action the transition runs instead of `action`.
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

class TransitionScene : public Scene {
public:
    using Orientation = int;

    // Autoreleased; null when `scene` is null or is the running scene.
    static TransitionScene* create(float duration, Scene* scene);

    ~TransitionScene() override;

    // `duration` in seconds. The outgoing scene is the Director's running
    // scene, or a new empty scene (entered at once) when none runs. False
    // for no incoming scene or the running scene as incoming (the hand-over
    // would replace a scene by itself).
    bool initWithDuration(float duration, Scene* scene);

    // Called by the subclass's last action: resets both scenes' position,
    // scale, rotation and additional transform, hides the outgoing scene and
    // schedules the hand-over.
    void finish();
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    using Scene::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionScene() = default;

    // Decides the drawing order; here the incoming scene goes on top.
    virtual void sceneOrder();
    // The scheduled hand-over: replaceScene with the incoming scene.
    void setNewScene(float dt);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;

private:
    TransitionScene(const TransitionScene&) = delete;
    TransitionScene& operator=(const TransitionScene&) = delete;
};

class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float duration, Scene* scene, Orientation orientation);
    bool initWithDuration(float duration, Scene* scene, Orientation orientation);
    Orientation getOrientation() const { return _orientation; }

protected:
    TransitionSceneOriented() = default;
    Orientation _orientation = 0;
};

} // namespace kite2d
