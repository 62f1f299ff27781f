#pragma once
// Timers run by the Scheduler: one per (target, key) or (target, selector),
// owned by the target's timer array. Kite thread only.
//
// A new timer does not fire in the update after it was scheduled: that
// update starts its clock. It then fires once `delay` has passed (if
// positive, with the delay as argument), then every `interval` (with the
// interval as argument, several times in one long frame), repeat + 1 times in
// all. A long stall is caught up at most MAX_CATCH_UP_FIRINGS times in one
// update; the remaining whole intervals are skipped, keeping the phase.

#include "kite/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kite2d {

class Scheduler;

using ktSchedulerFunc = std::function<void(float)>;

// A repeat count meaning "forever".
constexpr unsigned int KT_REPEAT_FOREVER = UINT32_MAX - 1;

class Timer : public Ref {
public:
    // Firings in one update after a stall (a 5 s hitch must not fire a 60 Hz
    // timer 300 times in one frame); normal frames stay well below it.
    static constexpr unsigned int MAX_CATCH_UP_FIRINGS = 16;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    void setAborted() { _aborted = true; }
    bool isAborted() const { return _aborted; }

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    // -1 before the first update.
    float getElapsed() const { return _elapsed; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }
    unsigned int getRepeat() const { return _repeat; }

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    void update(float dt);

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr; // not retained
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

// Calls (target->*selector)(dt). The target is not retained.
class TimerTargetSelector : public Timer {
public:
    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds, unsigned int repeat,
                          float delay);
    ScheduleSelector getSelector() const { return _selector; }
    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    ScheduleSelector _selector = nullptr;
};

// Calls callback(dt). The target is only an address.
class TimerTargetCallback : public Timer {
public:
    bool initWithCallback(Scheduler* scheduler, const ktSchedulerFunc& callback, void* target, const std::string& key,
                          float seconds, unsigned int repeat, float delay);
    const ktSchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    ktSchedulerFunc _callback;
    std::string _key;
};

} // namespace kite2d
