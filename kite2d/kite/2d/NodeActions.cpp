// The node's actions, forwarded to its action manager with the node as the
// target. A node without a manager (made before any Director) runs nothing.
#include "kite/2d/ActionManager.h"
#include "kite/2d/Node.h"

#include "osa/KiteThread.h"

namespace kite2d {

// Pairs with releaseActionManager, so the node holds one counted reference for as long as
// _actionManager is set.
void Node::retainActionManager() {
    if (_actionManager)
        _actionManager->retain();
}

void Node::releaseActionManager() {
    if (_actionManager)
        _actionManager->release();
    // Cleared so that later calls through this node find no manager and do nothing, rather than
    // reach one it no longer holds.
    _actionManager = nullptr;
}

// Setting the current manager again returns early, so running actions carry on; a null manager is
// accepted and leaves the node without one. The stop must come before the swap, while
// _actionManager still points to the old manager.
void Node::setActionManager(ActionManager* actionManager) {
    assertOnKiteThread();
    if (actionManager == _actionManager)
        return;
    // The node's actions stay with the old manager's records no longer.
    stopAllActions();
    // Retained before the old manager is released, in case that release drops another reference to
    // the new one.
    if (actionManager)
        actionManager->retain();
    releaseActionManager();
    _actionManager = actionManager;
}

Action* Node::runAction(Action* action) {
    // The last argument is the paused state: with _running false it is true, and the action waits
    // for resumeActions.
    if (_actionManager)
        _actionManager->addAction(action, this, !_running);
    // Handed back even without a manager, so a non-null result does not prove that the action
    // started.
    return action;
}

void Node::stopAllActions() {
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
}

// Unlike the tag and flag variants, this passes no target: the action alone identifies what to
// remove.
void Node::stopAction(Action* action) {
    if (_actionManager)
        _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (_actionManager)
        _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (_actionManager)
        _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
    if (_actionManager && flags != 0)
        _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag) { return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr; }

// 0 also stands for a node without a manager.
ptrdiff_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

ptrdiff_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return _actionManager ? static_cast<ptrdiff_t>(_actionManager->getNumberOfRunningActionsInTargetByTag(this, tag))
                          : 0;
}

void Node::pauseActions() {
    if (_actionManager)
        _actionManager->pauseTarget(this);
}

void Node::resumeActions() {
    if (_actionManager)
        _actionManager->resumeTarget(this);
}

} // namespace kite2d
