// Entering and leaving the running tree, and cleanup.
#include "kite/2d/Node.h"

#include "kite/2d/NodeComponentContainer.h"

namespace kite2d {

// The walks go by index: a child's enter or exit may add or remove siblings.

void Node::onEnter() {
    // Counted only when the node was not running, so a second onEnter without an exit between does
    // not count it twice.
    if (!_running)
        ++__attachedNodeCount;
    if (_onEnterCallback)
        _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    // Stays false until onEnterTransitionDidFinish reaches this node.
    _isTransitionFinished = false;
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->onEnter();
    // Resumed and marked running last: the callback, the components and the children's onEnter all
    // run while this node's _running is still unset on a first entry.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback)
        _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback)
        _onExitTransitionDidStartCallback();
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Mirrors the check in onEnter, so a node that never entered does not lower the count.
    if (_running)
        --__attachedNodeCount;
    if (_onExitCallback)
        _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    // Paused and marked not running before the children leave, so a child's onExit already finds
    // its parent stopped.
    pause();
    _running = false;
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->onExit();
}

// Stops actions and scheduled callbacks through the whole subtree; the child lists themselves stay
// as they are.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->cleanup();
}

} // namespace kite2d
