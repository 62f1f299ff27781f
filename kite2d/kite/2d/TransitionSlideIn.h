#pragma once
// Slide-in transitions: the incoming scene slides in from the left, right,
// top or bottom edge while the outgoing scene slides out by the same offset
// (half a point less than the window, so no seam shows); both ease out
// (rate 2). L and T draw the outgoing scene on top, R and B the incoming
// one. Kite thread only.

#include "kite/2d/TransitionScene.h"

namespace kite2d {

class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float t, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // The move both scenes run (a new action per call).
    virtual ActionInterval* action();

protected:
    TransitionSlideInL() = default;
    virtual void initScenes();
    void sceneOrder() override;
};

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float t, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInR() = default;
    void initScenes() override;
    void sceneOrder() override;
};

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInT() = default;
    void initScenes() override;
    void sceneOrder() override;
};

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float t, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInB() = default;
    void initScenes() override;
    void sceneOrder() override;
};

} // namespace kite2d
