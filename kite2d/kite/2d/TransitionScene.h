#pragma once
// kite2d::TransitionScene: a scene that hands over from one scene to the
// next. The Director only tests whether a scene is one: a transition that
// comes in does not make the outgoing scene exit, and the scene that follows
// a transition does not get onEnter from the Director. The transitions
// subsystem fills in the class. Kite thread only.

#include "kite/2d/Scene.h"

namespace kite2d {

class TransitionScene : public Scene {
public:
    TransitionScene() = default;
};

} // namespace kite2d
