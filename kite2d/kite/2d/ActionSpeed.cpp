/*
 * Wraps an interval action and passes on its start, stop and steps, changing only the time that
 * goes by. It keeps no duration or elapsed time of its own, so isDone() asks the inner action.
 */
#include "kite/2d/ActionSpeed.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionInterval.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* result = new (std::nothrow) Speed();
    return autoreleasedOrNull(result, result && result->initWithAction(action, speed));
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (action == nullptr) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    setInnerAction(action);
    _speed = speed;
    return true;
}

void Speed::setInnerAction(ActionInterval* action) {
    if (action == _innerAction)
        return;
    // The new action is retained before the old one goes, in case the old one holds the last
    // reference to it.
    if (action != nullptr)
        action->retain();
    if (_innerAction != nullptr)
        _innerAction->release();
    _innerAction = action;
}

Speed::~Speed() {
    if (_innerAction != nullptr)
        _innerAction->release();
}

Speed* Speed::clone() const { return _innerAction != nullptr ? Speed::create(_innerAction->clone(), _speed) : nullptr; }

// The inner action is reversed but the speed is kept, so the way back runs at the same pace.
Speed* Speed::reverse() const {
    return _innerAction != nullptr ? Speed::create(_innerAction->reverse(), _speed) : nullptr;
}

bool Speed::isDone() const {
    // Without an inner action there is nothing left to run.
    return _innerAction == nullptr || _innerAction->isDone();
}

void Speed::startWithTarget(Node* target) {
    if (target == nullptr || _innerAction == nullptr) {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction));
        return;
    }
    Action::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Speed::stop() {
    if (_innerAction != nullptr)
        _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a frame of 0.02 s advances the inner action by 0.04 s; at 0 it stands still. A
    // speed set in mid-run counts from the next step on.
    if (_innerAction != nullptr)
        _innerAction->step(dt * _speed);
}

} // namespace kite2d
