#pragma once
// kite2d::Node: the scene-graph node. What is here so far is the part the
// Director calls on scenes and on its notification node: the lifecycle
// (enter, exit, cleanup, running) and the visit. The scene graph extends
// this class with the tree, transforms and drawing, keeping these
// signatures. Kite thread only.

#include "kite/base/Ref.h"
#include "kite/math/Mat4.h"

#include <cstdint>

namespace kite2d {

class Renderer;

class Node : public Ref {
public:
    // True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter() { _running = true; }
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExitTransitionDidStart() {}
    virtual void onExit() { _running = false; }
    // Stops the node's actions and timers before it is dropped.
    virtual void cleanup() {}
    // Draws the node (and its children) through the renderer with the parent
    // transform.
    virtual void visit(Renderer* /*renderer*/, const Mat4& /*parentTransform*/, uint32_t /*parentFlags*/) {}

protected:
    Node() = default;

    bool _running = false;
};

} // namespace kite2d
