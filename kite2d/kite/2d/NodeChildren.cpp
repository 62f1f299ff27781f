// The child list: adding, removing, ordering and looking up children.
#include "kite/2d/Node.h"

#include "kite/base/EventDispatcher.h"
#include "kite/base/Log.h"
#include "osa/KiteThread.h"

#include <algorithm>

namespace kite2d {

namespace {

// z order in the high half, order of arrival in the low half; computed on
// unsigned values so a negative z order shifts without undefined behaviour.
int64_t sortKey(int localZOrder, uint32_t arrival) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(localZOrder)) << 32) | arrival);
}

// Why the child cannot be added to parent, or null when it can. A node that
// is already in a tree would end up with two parents and a dangling child
// entry; an ancestor would make the tree a cycle that visits forever.
const char* refusalToAdd(const Node* parent, const Node* child) {
    if (child == nullptr)
        return "the child is null";
    if (child->getParent() == parent)
        return "the node is already a child of this node";
    if (child->getParent() != nullptr)
        return "the node already has another parent";
    for (const Node* p = parent; p != nullptr; p = p->getParent())
        if (p == child)
            return "the node is this node or one of its ancestors";
    return nullptr;
}

bool refuseToAdd(const Node* parent, const Node* child) {
    const char* why = refusalToAdd(parent, child);
    if (why == nullptr)
        return false;
    log("Node::addChild: refused, %s", why);
    return true;
}

} // namespace

void Node::addChild(Node* child) {
    if (refuseToAdd(this, child))
        return;
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder) {
    if (refuseToAdd(this, child))
        return;
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assertOnKiteThread();
    if (refuseToAdd(this, child))
        return;
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    assertOnKiteThread();
    if (refuseToAdd(this, child))
        return;
    // Copied: `name` may be the child's own name, which setName replaces.
    const std::string childName = name.empty() ? child->getName() : name;
    addChildHelper(child, localZOrder, INVALID_TAG, childName, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (_children.empty())
        _children.reserve(4);
    assertOnKiteThread();
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.push_back(child);
    child->retain();
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->updateOrderOfArrival();

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

void Node::insertChild(Node* child, int localZOrder) {
    assertOnKiteThread();
    if (child == nullptr)
        return;
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.push_back(child);
    child->retain();
    child->_setLocalZOrder(localZOrder);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child && child->_tag == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children)
        if (child && child->_hashOfName == hash && child->_name == name)
            return child;
    return nullptr;
}

void Node::setParent(Node* parent) {
    assertOnKiteThread();
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    assertOnKiteThread();
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty())
        return;
    assertOnKiteThread();
    auto it = std::find(_children.begin(), _children.end(), child);
    if (child == nullptr || it == _children.end())
        return;
    detachChild(child, it - _children.begin(), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    assertOnKiteThread();
    // By index: an exiting child may change this list.
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child == nullptr)
            continue;
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
    }
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children)
        if (child)
            child->release();
}

void Node::detachChild(Node* child, ptrdiff_t index, bool doCleanup) {
    assertOnKiteThread();
    // Held across the calls below: the child's exit may remove it (and
    // release it) on its own.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);

    // The exit calls may have moved or removed the entry.
    if (index < 0 || static_cast<size_t>(index) >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        index = it == _children.end() ? -1 : it - _children.begin();
    }
    if (index >= 0) {
        _children.erase(_children.begin() + index);
        child->release();
    }
    child->release();
}

void Node::_setLocalZOrder(int localZOrder) {
    _localZOrderAndArrival = sortKey(localZOrder, static_cast<uint32_t>(_localZOrderAndArrival));
    _localZOrder = localZOrder;
}

void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == getLocalZOrder())
        return;
    _setLocalZOrder(localZOrder);
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::updateOrderOfArrival() { _localZOrderAndArrival = sortKey(_localZOrder, ++s_globalOrderOfArrival); }

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr)
        return;
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    // Keys are unique for children added here (every arrival is new), so a
    // stable sort orders them exactly as an unstable one would; it also keeps
    // the order of entries that never got an arrival number.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return (a ? a->_localZOrderAndArrival : 0) < (b ? b->_localZOrderAndArrival : 0);
    });
    _reorderChildDirty = false;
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

} // namespace kite2d
