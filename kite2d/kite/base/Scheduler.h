#pragma once
// kite2d::Scheduler: calls game code from the frame loop. Per-frame updates
// run once a frame in priority order (negative, then 0 in order of
// registration, then positive); timers run at intervals. Both are bound to a
// target, any object address, and a target has at most one per-frame update
// and any number of timers. The Director owns one scheduler and calls
// update(delta time) each unpaused frame.
//
// Callbacks may schedule and unschedule anything, themselves included, while
// update runs: removed update entries are unlinked at once and deleted after
// the frame, a running timer that is removed is kept alive until its step
// ends, and a target whose last timer goes while its timers run is freed when
// the loop moves on.
//
// The scheduler also carries the kite-thread task queue (see
// KiteThreadTaskQueue.h); update() does not run it, the Director does.
//
// Kite thread only, except the task-queue producer calls
// (performFunctionInKiteThread and friends), which any thread may make.
// Scheduling with a null target, an empty key or an empty callback is a
// caller bug; unscheduling with them does nothing. Allocation failure in the
// target tables ends the process (exit status -1).

#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Ref.h"
#include "kite/base/Timer.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kite2d {

struct _listEntry;
struct _hashUpdateEntry;
struct _hashSelectorEntry;

class Scheduler : public Ref {
public:
    // The action manager runs first, before any game update.
    static constexpr int PRIORITY_SYSTEM = INT32_MIN;
    // The lowest priority meant for game code.
    static constexpr int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

    // `taskClock` stamps and times kite-thread tasks; borrowed, null for the
    // accurate OS clock.
    explicit Scheduler(OSATimeProvider* taskClock = nullptr);
    // Unschedules everything, then shuts the task queue down (queued tasks are
    // dropped unrun; handles held elsewhere refuse new ones).
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: per-frame updates, then every unpaused target's timers, all
    // with dt × time scale (seconds).
    void update(float dt);

    // Timers. interval in seconds (0: every frame, with that frame's time);
    // the timer fires repeat + 1 times (repeat KT_REPEAT_FOREVER: forever),
    // the first time after `delay` when it is positive. A new target takes
    // `paused` as its pause state; an existing one keeps its own. Scheduling
    // an existing key (or selector) of the target only changes its interval.
    void schedule(const ktSchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const ktSchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(ScheduleSelector selector, Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(ScheduleSelector selector, const Ref* target) const;

    // Per-frame update. Again with the same priority: nothing changes (the old
    // callback and pause state stay); with another priority the old one is
    // replaced.
    void schedulePerFrame(const ktSchedulerFunc& callback, void* target, int priority, bool paused);
    // target->update(dt) every frame.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    // All timers and the per-frame update of the target.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    // Every timer, and the per-frame updates whose priority is >= minPriority.
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    std::set<void*> pauseAllTargets();
    // Pauses every timer target and every per-frame update with priority >=
    // minPriority; returns the targets it paused.
    std::set<void*> pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const std::set<void*>& targets);

    // ---- kite-thread task queue (any thread unless stated)

    // The handle producers on other threads keep (taken on the kite thread).
    KiteTaskQueueHandle getKiteThreadQueue() const { return _kiteQueue; }
    // Queue a task for the kite thread; false once the queue is shut down.
    bool scheduleFunctionInKiteThread(const std::function<void()>& task) { return _kiteQueue->enqueue(task); }
    bool performFunctionInKiteThread(const std::function<void()>& task) { return _kiteQueue->enqueue(task); }
    // On the kite thread runs the task at once; elsewhere queues it.
    bool ASAPOnKiteThread(const std::function<void()>& task) { return _kiteQueue->runNowIfKiteThread(task); }
    void removeAllFunctionsToBePerformedInKiteThread() { _kiteQueue->removeAll(); }
    // The event signalled once per queued task (null stops it); not owned.
    void setNewTaskCallback(COSAEvent* event) { _kiteQueue->setNewTaskEvent(event); }
    // Kite thread: run the whole queue as it stands / the oldest task.
    void doKiteThreadTasks() { _kiteQueue->runAll(); }
    bool doKiteThreadTask() { return _kiteQueue->runOne(); }

private:
    friend class Timer;

    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    void priorityIn(_listEntry** list, const ktSchedulerFunc& callback, void* target, int priority, bool paused);
    void appendIn(_listEntry** list, const ktSchedulerFunc& callback, void* target, bool paused);
    void scheduleTimer(Timer* timer, void* target, bool paused);
    void unscheduleTimerAt(_hashSelectorEntry* element, int64_t index);
    _hashSelectorEntry* findTimerEntry(const void* target) const;
    _hashUpdateEntry* findUpdateEntry(const void* target) const;

    float _timeScale = 1.0f;
    _listEntry* _updatesNegList = nullptr; // priority < 0, ascending
    _listEntry* _updates0List = nullptr; // priority 0, registration order
    _listEntry* _updatesPosList = nullptr; // priority > 0, ascending
    _hashUpdateEntry* _hashForUpdates = nullptr;
    std::vector<_listEntry*> _updateDeleteVector; // unscheduled during update
    _hashSelectorEntry* _hashForTimers = nullptr;
    _hashSelectorEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    KiteTaskQueueHandle _kiteQueue;
};

} // namespace kite2d
