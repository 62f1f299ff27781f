#pragma once
// Zooming transitions (incoming scene on top): RotoZoom shrinks and spins
// the outgoing scene away and the incoming one back; JumpZoom shrinks the
// outgoing scene, jumps it out and the incoming one in; ShrinkGrow shrinks
// the outgoing scene while the incoming one grows. Kite thread only.

#include "kite/2d/TransitionScene.h"

namespace kite2d {

class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    TransitionRotoZoom() = default;
};

class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    TransitionJumpZoom() = default;
};

class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionShrinkGrow() = default;
};

} // namespace kite2d
