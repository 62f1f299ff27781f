/*
 * Turns action progress into a number for a callback. startWithTarget fixes the span between the
 * two ends and update interpolates over it, so the start has to come first: until then the span is
 * 0 and an update would report the end value.
 */
#include "kite/2d/ActionFloat.h"

#include "kite/2d/ActionCreate.h"

#include <new>
#include <utility>

namespace kite2d {

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    auto* action = new (std::nothrow) ActionFloat();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, from, to, std::move(callback)));
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    ActionInterval::initWithDuration(duration);
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

ActionFloat* ActionFloat::clone() const { return ActionFloat::create(_duration, _from, _to, _callback); }

ActionFloat* ActionFloat::reverse() const { return ActionFloat::create(_duration, _to, _from, _callback); }

void ActionFloat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void ActionFloat::update(float t) {
    // Counting back from the end gives _to itself at t = 1; from 10 to 20, t = 0.25 gives 20 - 10
    // * 0.75 = 12.5.
    if (_callback)
        _callback(_to - _delta * (1.0f - t));
}

} // namespace kite2d
