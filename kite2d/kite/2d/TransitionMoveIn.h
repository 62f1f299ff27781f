#pragma once
// Move-in transitions (incoming scene on top): the incoming scene moves in
// from the left, right, top or bottom edge over the outgoing scene, which
// stays; the move eases out (rate 2). Kite thread only.

#include "kite/2d/TransitionScene.h"

namespace kite2d {

class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);
    void onEnter() override;
    // MoveTo(duration, (0, 0)).
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionMoveInL() = default;
    // Places the incoming scene outside the window.
    virtual void initScenes();
};

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float t, Scene* scene);

protected:
    TransitionMoveInR() = default;
    void initScenes() override;
};

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float t, Scene* scene);

protected:
    TransitionMoveInT() = default;
    void initScenes() override;
};

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float t, Scene* scene);

protected:
    TransitionMoveInB() = default;
    void initScenes() override;
};

} // namespace kite2d
