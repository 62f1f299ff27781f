/*
 * Keeps a second list of children beside the ordinary one and mirrors the node's life cycle,
 * colour, opacity, camera mask and z order onto it. Adding files a child, marks the list dirty and
 * brings a child of a running node up to date at once; the sort is put off until the next visit.
 * The visit merges both sorted lists around the node's own draw. Most overrides call the Node
 * version first and then walk the protected list, so the children see the state the base call has
 * just set. Hooks may change the list, which is why the life-cycle walks hold a copy.
 */
#include "kite/2d/ProtectedNode.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"

#include <algorithm>
#include <new>

namespace kite2d {

ProtectedNode* ProtectedNode::create() {
    ProtectedNode* node = new (std::nothrow) ProtectedNode();
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Inside a destructor the virtual call stops at this class, so an override of the removal in a
// derived class does not run. The list member still exists here, so each child can lose its parent
// pointer before its reference is dropped.
ProtectedNode::~ProtectedNode() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::addProtectedChild(Node* child) {
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    // The null test has to come before this call, because the child's own z order and tag are read
    // to fill in the arguments.
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    // A second parent would leave the child in two lists, each holding it
    // and each clearing its parent on the way out.
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    if (child->getParent() != nullptr) {
        log("ProtectedNode::addProtectedChild: the child already has a parent");
        return;
    }

    if (_protectedChildren.empty())
        _protectedChildren.reserve(4);
    // The child goes to the end of the list whatever its z order; the flag makes the next visit
    // sort it into place.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);

    // The z order first, while the child has no parent that would re-file it.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    // The newest arrival number puts the child after protected siblings with an equal z order.
    child->updateOrderOfArrival();

    // A child added while the node's transition is still under way gets only onEnter here; the
    // node's own onEnterTransitionDidFinish passes on the second call later.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    // The newcomer has not yet seen the node's colour or opacity, so a cascading node works them
    // out again with the child already in the list.
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

void ProtectedNode::insertProtectedChild(Node* child, int localZOrder) {
    if (child == nullptr)
        return;
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren)
        if (child && child->getTag() == tag)
            return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty())
        return;
    // A negative index means the child is not in this list, so an ordinary child or a stranger is
    // left untouched, with no hooks run.
    const ptrdiff_t index = _protectedChildren.getIndex(child);
    if (index < 0)
        return;
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // The parent is cleared while the list still holds its reference. Erasing first could free the
    // child, and this call would then touch a dead object.
    child->setParent(nullptr);
    // The hooks above may have moved it in the list.
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // Every child keeps its reference until the walk is over, whatever the
    // hooks do to the list.
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        // The local copy still retains the child here, even if a hook has already taken it out of
        // the member list.
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (child == nullptr)
        return;
    _reorderProtectedChildDirty = true;
    // A new arrival number is taken even if the z order stays the same. With A and B both at 0,
    // reordering A to 0 gives B, A after the next sort.
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty)
        return;
    // The flag spares the sort on frames where nothing was added or reordered. Code that changes
    // the protected order must set it, or the visit walks the old order.
    std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(),
                     [](const Node* a, const Node* b) { return a->getSortKey() < b->getSortKey(); });
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) {
        _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    }

    // Both lists must be in ascending order before the loops below, which stop at the first child
    // whose z order is not negative.
    sortAllChildren();
    sortAllProtectedChildren();

    // By index: a draw or a child's visit may change either list.
    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    // Both i and j live on past their loops, and the later loops resume from them. With ordinary
    // children at -1 and 2 and protected ones at -1 and 0, the order is ordinary -1, protected -1,
    // the node, protected 0, ordinary 2.
    ptrdiff_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }

    // Only the node's own draw depends on the camera test; the children are visited either way and
    // decide for themselves.
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j)
        if (Node* child = _protectedChildren.at(j))
            child->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->visit(renderer, _modelViewTransform, flags);

    // Balances the push above. A return added between the two would leave an extra matrix on the
    // stack.
    if (_director)
        _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// The life-cycle walks go over a copy (each child retained): a child's hook
// may add or remove protected siblings.

void ProtectedNode::onEnter() {
    Node::onEnter();
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children)
        child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children)
        child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children)
        child->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    Node::onExit();
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children)
        child->onExit();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    Vector<Node*> children = _protectedChildren;
    for (Node* child : children)
        child->cleanup();
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    // The node's own mask changes in any case; applyChildren decides only whether the protected
    // subtrees follow.
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren)
        for (Node* child : _protectedChildren)
            child->setCameraMask(mask, true);
}

void ProtectedNode::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren)
        child->setGlobalZOrder(globalZOrder);
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The base call comes first because the loop hands on _displayedOpacity, the node's resulting
    // value, and not the parentOpacity argument.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    // Full opacity, 255, is then passed down as the parent value, so the protected children no
    // longer carry the node's dimming. White does the same for colour below.
    Node::disableCascadeOpacity();
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace kite2d
