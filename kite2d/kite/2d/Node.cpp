#include "kite/2d/Node.h"

#include "kite/base/EventDispatcher.h"

#include <algorithm>

namespace kite2d {

Node::Node() = default;

Node::~Node() {
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
    for (Node* child : _children)
        if (child)
            child->release();
    _children.clear();
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return (a ? a->_localZOrder : 0) < (b ? b->_localZOrder : 0);
    });
    _reorderChildDirty = false;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setLocalZOrder(int localZOrder) {
    if (_localZOrder == localZOrder)
        return;
    _localZOrder = localZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children)
            if (child)
                child->setCameraMask(mask, applyChildren);
}

void Node::onEnter() {
    for (Node* child : _children)
        if (child)
            child->onEnter();
    resume();
    _running = true;
}

void Node::onExit() {
    pause();
    _running = false;
    for (Node* child : _children)
        if (child)
            child->onExit();
}

void Node::pause() {
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher)
        return;
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

} // namespace kite2d
