/*
 * Runs the clock behind timed actions: step sums the frame times, divides by the duration and
 * hands the clamped share to the subclass's update, while isDone reads the same sum. DelayTime
 * adds only an empty update to that clock. ExtraAction stands outside it, with an empty step of
 * its own.
 */
#include "kite/2d/ActionInterval.h"

#include "kite/2d/ActionCreate.h"

#include <cfloat>
#include <new>

namespace kite2d {

bool ActionInterval::initWithDuration(float d) {
    // Zero, negative and not-a-number values all become FLT_EPSILON, which keeps the divisor in
    // step positive.
    _duration = d > FLT_EPSILON ? d : FLT_EPSILON;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed + FLT_EPSILON >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Repeat and RepeatForever start the same object again and again, so no time may survive from
    // the run before.
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        // With duration 2 and steps of 0.5 the progress runs 0, 0.25, 0.5, 0.75, 1.
        _elapsed += dt;
    }
    const float quotient = _elapsed / _duration;
    float progress;
    if (quotient > 0.0f && quotient < 1.0f)
        progress = quotient;
    else if (quotient <= 0.0f)
        progress = 0.0f;
    else
        progress = 1.0f; // at or past the end, or not a number
    update(progress);
}

DelayTime* DelayTime::create(float d) {
    auto* action = new (std::nothrow) DelayTime();
    return autoreleasedOrNull(action, action && action->initWithDuration(d));
}

void DelayTime::update(float /*time*/) {}

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }

DelayTime* DelayTime::reverse() const { return DelayTime::create(_duration); }

ExtraAction* ExtraAction::create() {
    auto* action = new (std::nothrow) ExtraAction();
    return autoreleasedOrNull(action, action != nullptr);
}

ExtraAction* ExtraAction::clone() const { return ExtraAction::create(); }

ExtraAction* ExtraAction::reverse() const { return ExtraAction::create(); }

void ExtraAction::step(float /*dt*/) {}

void ExtraAction::update(float /*time*/) {}

} // namespace kite2d
