#pragma once
// kite2d::Node: the scene-graph node. What is here so far is the part the
// Director and the event dispatcher rely on:
// - the lifecycle the Director calls on scenes and on its notification node
//   (enter, exit, the transition hooks, cleanup, running) and the visit;
// - for the dispatcher: the children in drawing order with their re-sort, the
//   local and global Z orders, visibility, the camera mask, pause/resume of
//   the node's listeners, and the node's counted reference to its event
//   dispatcher.
// The scene graph extends this class (parent, adding and removing children,
// transforms, drawing, scheduler and actions, the Director's services at
// construction) keeping these signatures; until then nodes get their
// children and dispatcher from their makers.
//
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/math/Mat4.h"

#include <cstdint>
#include <vector>

namespace kite2d {

class EventDispatcher;
class Renderer;

class Node : public Ref {
public:
    // Leaves the dispatcher (its listeners go), releases it and the children.
    ~Node() override;

    // ---- lifecycle

    // True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }
    // The children enter first; then the node's listeners resume and it runs.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExitTransitionDidStart() {}
    // The node's listeners pause and it stops running; then the children exit.
    virtual void onExit();
    // Stops the node's actions and timers before it is dropped.
    virtual void cleanup() {}
    // Draws the node (and its children) through the renderer with the parent
    // transform.
    virtual void visit(Renderer* /*renderer*/, const Mat4& /*parentTransform*/, uint32_t /*parentFlags*/) {}

    // ---- children and drawing order

    // The children in drawing order once sortAllChildren has run. Entries are
    // retained; null entries are skipped by everything that walks the tree.
    virtual std::vector<Node*>& getChildren() { return _children; }
    virtual const std::vector<Node*>& getChildren() const { return _children; }
    // When the children are marked for reordering: sorts them by local Z
    // order (equal orders keep their order), clears the mark and tells the
    // dispatcher the subtree's draw order may have changed.
    virtual void sortAllChildren();

    // A change of either order tells the dispatcher (setDirtyForNode).
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }

    // The cameras that see this node: those whose flag shares a bit with it.
    // With applyChildren the whole subtree gets the mask.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }

    // ---- events

    // Pausing and resuming the node's event listeners (not its subtree's).
    virtual void pause();
    virtual void resume();

    // The node's listeners leave the current dispatcher; the node then holds a
    // reference on the new one. Null until set.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    Node();

    std::vector<Node*> _children;
    bool _reorderChildDirty = false;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _visible = true;
    unsigned short _cameraMask = 1;
};

} // namespace kite2d
