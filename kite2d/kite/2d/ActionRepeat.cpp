/*
 * Plays an inner action several times over, or endlessly. Repeat is itself a timed action: its own
 * progress is cut into equal slices, one per repetition, and it drives the inner update directly,
 * leaving the inner clock unused. RepeatForever does the reverse, passing its step to the inner
 * action and restarting that when it reports done. Both retain the inner action and start it on
 * their own target.
 */
#include "kite/2d/ActionRepeat.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionInstant.h"
#include "kite/base/Log.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace kite2d {

// ---- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new (std::nothrow) Repeat();
    return autoreleasedOrNull(repeat, repeat && repeat->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (action == nullptr)
        return false;
    // Three times an action of 2 seconds gives 6 seconds. A product of 0 is raised to FLT_EPSILON,
    // so the later divisions by _duration hold.
    initWithDuration(static_cast<float>(times) * action->getDuration());
    _times = times;
    setInnerAction(action);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
    if (action == _innerAction)
        return;
    // The new action is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (action != nullptr)
        action->retain();
    if (_innerAction != nullptr)
        _innerAction->release();
    _innerAction = action;
}

Repeat::~Repeat() {
    if (_innerAction != nullptr)
        _innerAction->release();
}

Repeat* Repeat::clone() const {
    return _innerAction != nullptr ? Repeat::create(_innerAction->clone(), _times) : nullptr;
}

Repeat* Repeat::reverse() const {
    // An inner action without a reverse, such as MoveTo, hands null to initWithAction, which
    // refuses it.
    return _innerAction != nullptr ? Repeat::create(_innerAction->reverse(), _times) : nullptr;
}

// Counts finished repetitions instead of reading the clock, so the action cannot end before the
// last one has been played out.
bool Repeat::isDone() const { return _total == _times; }

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // _nextDt is the progress at which the running repetition ends, here the end of the first
    // slice.
    _nextDt = _innerAction != nullptr ? _innerAction->getDuration() / _duration : 0.0f;
    ActionInterval::startWithTarget(target);
    if (_innerAction != nullptr)
        _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerAction != nullptr)
        _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (_innerAction == nullptr)
        return;
    // The share of the Repeat's duration one repetition takes.
    const float slice = _innerAction->getDuration() / _duration;
    if (t >= _nextDt) {
        // One long step may cross several deadlines, and each repetition is still brought to its
        // end. With 3 repetitions, a jump from t 0.3 to 0.75 passes 1/3 and 2/3, finishing two;
        // the third then continues at (0.75 - 2/3) / (1/3) = 0.25.
        while (t >= _nextDt && _total < _times) {
            _innerAction->update(1.0f);
            ++_total;
            _innerAction->stop();
            // Restarting makes the inner action read the target again, so a repeated MoveBy goes
            // on from where the last one ended.
            _innerAction->startWithTarget(_target);
            // Computed from the count rather than by adding slices, so rounding errors do not pile
            // up.
            _nextDt = static_cast<float>(_total + 1) * slice;
        }
        // The last repetition always ends on its end value.
        if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
            _innerAction->update(1.0f);
            ++_total;
        }
        // An instant action has nothing to rewind or continue.
        if (!_actionInstant) {
            if (_total == _times) {
                // The loop has started the inner action once more after its final repetition; this
                // ends that extra start.
                _innerAction->stop();
            } else {
                // The time already spent in the repetition now running, as
                // that repetition's own progress (the same measure as
                // between deadlines), so a step that crosses a deadline
                // carries its overshoot into the next repetition.
                _innerAction->update((t - (_nextDt - slice)) / slice);
            }
        }
    } else {
        // No deadline reached: with 3 repetitions, t 0.5 gives 1.5, so the second one is halfway.
        _innerAction->update(fmodf(t * static_cast<float>(_times), 1.0f));
    }
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new (std::nothrow) RepeatForever();
    return autoreleasedOrNull(repeat, repeat && repeat->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (action == nullptr) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    setInnerAction(action);
    return true;
}

void RepeatForever::setInnerAction(ActionInterval* action) {
    if (action == _innerAction)
        return;
    if (action != nullptr)
        action->retain();
    if (_innerAction != nullptr)
        _innerAction->release();
    _innerAction = action;
}

RepeatForever::~RepeatForever() {
    if (_innerAction != nullptr)
        _innerAction->release();
}

RepeatForever* RepeatForever::clone() const {
    return _innerAction != nullptr ? RepeatForever::create(_innerAction->clone()) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    return _innerAction != nullptr ? RepeatForever::create(_innerAction->reverse()) : nullptr;
}

bool RepeatForever::isDone() const { return false; }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_innerAction != nullptr)
        _innerAction->startWithTarget(target);
}

// Replaces the inherited step, so neither this object's own clock nor its duration plays a part.
void RepeatForever::step(float dt) {
    if (_innerAction == nullptr)
        return;
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        const float duration = _innerAction->getDuration();
        // The overshoot goes into the next round to keep the rhythm: duration 1 and elapsed 1.3
        // restart at 0.3. As isDone allows FLT_EPSILON, this can be slightly negative, which step
        // turns into progress 0.
        float diff = _innerAction->getElapsed() - duration;
        // After a very long frame only the remainder counts: duration 0.5 and elapsed 1.7 leave
        // 1.2, cut to 0.2. Unlike in Repeat, the full rounds in between are not played.
        if (diff > duration)
            diff = fmodf(diff, duration);
        _innerAction->startWithTarget(_target);
        // The first step of the restarted action only starts its clock.
        _innerAction->step(0.0f);
        _innerAction->step(diff);
    }
}

} // namespace kite2d
