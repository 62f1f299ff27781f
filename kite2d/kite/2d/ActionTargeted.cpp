/*
 * Carries an inner action that acts on a fixed node, whichever node the wrapper itself is run on.
 * The wrapper takes over the inner action's duration, so the progress it receives can be handed on
 * unchanged. Both the node and the action are retained while they are held.
 */
#include "kite/2d/ActionTargeted.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* targeted = new (std::nothrow) TargetedAction();
    return autoreleasedOrNull(targeted, targeted && targeted->initWithTarget(target, action));
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (action == nullptr) {
        // Every later step would run a null action.
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    initWithDuration(action->getDuration());
    setForcedTarget(target);
    action->retain();
    if (_action != nullptr)
        _action->release();
    _action = action;
    return true;
}

// Swaps the reference only. An inner action that is already running is not restarted, so a new
// node takes effect at the next startWithTarget().
void TargetedAction::setForcedTarget(Node* forcedTarget) {
    if (forcedTarget == _forcedTarget)
        return;
    if (forcedTarget != nullptr)
        forcedTarget->retain();
    if (_forcedTarget != nullptr)
        _forcedTarget->release();
    _forcedTarget = forcedTarget;
}

TargetedAction::~TargetedAction() {
    if (_forcedTarget != nullptr)
        _forcedTarget->release();
    if (_action != nullptr)
        _action->release();
}

TargetedAction* TargetedAction::clone() const {
    // The copy gets its own inner action but shares the forced target.
    return _action != nullptr ? TargetedAction::create(_forcedTarget, _action->clone()) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
    return _action != nullptr ? TargetedAction::create(_forcedTarget, _action->reverse()) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    // The base class is started with the node passed in, the inner action with the forced one.
    ActionInterval::startWithTarget(target);
    if (_action != nullptr)
        _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    if (_action != nullptr)
        _action->stop();
}

void TargetedAction::update(float t) {
    if (_action != nullptr)
        _action->update(t);
}

} // namespace kite2d
