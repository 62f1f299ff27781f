/*
 * Builds up and takes down a node's ties to the Director's services, and holds its tag, name, user
 * data and user object. The constructor takes references to the scheduler, action manager and
 * event dispatcher, so the destructor can still sign off from them before giving them back.
 */
#include "kite/2d/Node.h"

#include "kite/2d/NodeComponentContainer.h"
#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Scheduler.h"
#include "kite/base/StringUtils.h"
#include "osa/KiteThread.h"

#include <new>

namespace kite2d {

uint32_t Node::s_globalOrderOfArrival = 0;
int Node::__attachedNodeCount = 0;

Node::Node() : _director(Director::getInstance()) {
    if (_director == nullptr)
        return;
    _scheduler = _director->getScheduler();
    if (_scheduler)
        _scheduler->retain();
    _actionManager = _director->getActionManager();
    retainActionManager();
    _eventDispatcher = _director->getEventDispatcher();
    if (_eventDispatcher)
        _eventDispatcher->retain();
}

Node::~Node() {
    if (_userObject)
        _userObject->release();
    _userObject = nullptr;
    releaseGLProgramState();

    // A child that something else still holds outlives this node, so its parent pointer must be
    // cleared first.
    for (Node* child : _children)
        if (child)
            child->_parent = nullptr;

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // Done while the reference to the action manager is still held.
    stopAllActions();
    releaseActionManager();
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
        _scheduler = nullptr;
    }

    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }

    delete[] _additionalTransform;
    _additionalTransform = nullptr;

    // Swapped out first, so code run by a child's destructor finds an empty list.
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children)
        if (child)
            child->release();
}

Node* Node::create(const char* name) {
    Node* node = new (std::nothrow) Node();
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    node->setName(name ? name : "");
    return node;
}

int Node::getAttachedNodeCount() { return __attachedNodeCount; }

std::string Node::getDescription() const { return StringUtils::format("<Node | Tag = %d", _tag); }

void Node::setTag(int tag) {
    assertOnKiteThread();
    _tag = tag;
}

void Node::setName(const std::string& name) {
    assertOnKiteThread();
    _name = name;
    _hashOfName = std::hash<std::string>()(_name);
}

void Node::setUserData(void* userData) {
    assertOnKiteThread();
    _userData = userData;
}

void Node::setUserObject(Ref* userObject) {
    // Retained before the old one is released: setting the same object again with a count of 1
    // goes to 2 and back, where the other order would free it.
    if (userObject)
        userObject->retain();
    if (_userObject)
        _userObject->release();
    _userObject = userObject;
}

Scene* Node::getScene() const {
    // A node without a parent gets null, even a Scene asked for its own scene. Otherwise the
    // topmost ancestor decides, and the cast gives null when it is not a Scene.
    if (_parent == nullptr)
        return nullptr;
    const Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

bool Node::isDirectorDrawingFrame() const { return _director != nullptr && _director->isDrawingFrame(); }

} // namespace kite2d
