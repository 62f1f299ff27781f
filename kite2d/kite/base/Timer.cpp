/*
 * Accumulates frame time and turns it into firings: update decides when, the subclass's trigger
 * makes the call, and cancel asks the scheduler to unschedule the timer once its repeats are used
 * up. Setup must come before the first update.
 */
#include "kite/base/Timer.h"

#include "kite/base/Scheduler.h"

#include <cmath>

namespace kite2d {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == KT_REPEAT_FOREVER;
}

void Timer::update(float dt) {
    // An exact compare works because -1 is assigned, never computed. This update's dt is dropped.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay)
            return;
        // With delay 0.5, interval 1 and 1.75 elapsed, this fires with 0.5, leaves 1.25, and the
        // loop below fires once more and keeps 0.25.
        trigger(_delay);
        _elapsed -= _delay;
        _timesExecuted += 1;
        _useDelay = false;
        // Greater-than gives repeat + 1 firings: with repeat 0 the first one already ends the
        // timer.
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
    }

    // An interval of 0 fires once per frame with the frame's time.
    const float interval = _interval > 0.0f ? _interval : _elapsed;
    unsigned int firings = 0;
    // _aborted is tested again each round because a trigger may set it. The interval was read
    // before the loop, so setInterval from a trigger counts from the next update.
    while (_elapsed >= interval && !_aborted) {
        if (firings == MAX_CATCH_UP_FIRINGS) {
            // Skip the rest of a stall rather than fire thousands of times.
            _elapsed = std::fmod(_elapsed, interval);
            break;
        }
        trigger(interval);
        _elapsed -= interval;
        _timesExecuted += 1;
        firings += 1;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            break;
        }
        // Ends the interval 0 case, where the subtraction leaves 0 and 0 >= interval could hold
        // again.
        if (_elapsed <= 0.0f)
            break;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target != nullptr && _selector != nullptr)
        (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() { _scheduler->unschedule(_selector, _target); }

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const ktSchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    // Calling an empty std::function would throw.
    if (_callback)
        _callback(dt);
}

void TimerTargetCallback::cancel() { _scheduler->unschedule(_key, _target); }

} // namespace kite2d
