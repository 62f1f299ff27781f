// The node's actions, forwarded to its action manager. Until the action
// manager's class is part of the engine no manager exists (the Director's
// seam answers null), so a node has none and these calls do nothing.
#include "kite/2d/Node.h"

#include "osa/KiteThread.h"

namespace kite2d {

void Node::retainActionManager() {}

void Node::releaseActionManager() { _actionManager = nullptr; }

void Node::setActionManager(ActionManager* actionManager) {
    assertOnKiteThread();
    (void)actionManager;
}

Action* Node::runAction(Action* action) { return action; }

void Node::stopAllActions() {}

void Node::stopAction(Action* /*action*/) {}

void Node::stopActionByTag(int /*tag*/) {}

void Node::stopAllActionsByTag(int /*tag*/) {}

void Node::stopActionsByFlags(unsigned int /*flags*/) {}

Action* Node::getActionByTag(int /*tag*/) { return nullptr; }

ptrdiff_t Node::getNumberOfRunningActions() const { return 0; }

ptrdiff_t Node::getNumberOfRunningActionsByTag(int /*tag*/) const { return 0; }

void Node::pauseActions() {}

void Node::resumeActions() {}

} // namespace kite2d
