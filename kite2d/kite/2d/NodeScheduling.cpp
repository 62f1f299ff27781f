// The node's timers and per-frame update, its event dispatcher, and pausing:
// forwarded to the node's services with the node as target.
#include "kite/2d/Node.h"

#include "kite/base/EventDispatcher.h"
#include "kite/base/Scheduler.h"
#include "osa/KiteThread.h"

namespace kite2d {

// What a node registers while it is not running waits for its onEnter.

void Node::schedule(ScheduleSelector selector) { schedule(selector, 0.0f, KT_REPEAT_FOREVER, 0.0f); }

void Node::schedule(ScheduleSelector selector, float interval) { schedule(selector, interval, KT_REPEAT_FOREVER, 0.0f); }

// Without a scheduler the request is dropped, not queued. The last argument is read from _running
// at the moment of the call, so a node that is not running registers its timer as paused.
void Node::schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay) {
    if (_scheduler)
        _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

// A single run is expressed as interval 0 with a repeat count of 0.
void Node::scheduleOnce(ScheduleSelector selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, key);
}

// Uses the scheduler overload without repeat and delay. The key, together with this node as
// target, is what unschedule and isScheduled later look the callback up by.
void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    if (_scheduler)
        _scheduler->schedule(callback, this, interval, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (_scheduler)
        _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (_scheduler)
        _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::scheduleUpdateWithPriorityScript(int /*handler*/, int priority) {
    // The existing update registration goes first, so the one made next carries the new priority.
    unscheduleUpdate();
    scheduleUpdateWithPriority(priority);
}

void Node::unscheduleUpdate() {
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
}

void Node::unschedule(ScheduleSelector selector) {
    // A null selector is ignored here and never reaches the scheduler.
    if (selector == nullptr || _scheduler == nullptr)
        return;
    _scheduler->unschedule(selector, this);
}

void Node::unschedule(const std::string& key) {
    if (_scheduler)
        _scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(ScheduleSelector selector) const {
    return _scheduler != nullptr && _scheduler->isScheduled(selector, this);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler != nullptr && _scheduler->isScheduled(key, this);
}

void Node::setScheduler(Scheduler* scheduler) {
    assertOnKiteThread();
    if (scheduler == _scheduler)
        return;
    // Timers are not carried over: those on the old scheduler are dropped, and the caller has to
    // schedule again on the new one.
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    // The new scheduler is retained before the old one is released, so this node's reference
    // exists before that release can run a destructor. Null is accepted and leaves the node
    // without a scheduler.
    if (scheduler)
        scheduler->retain();
    if (_scheduler)
        _scheduler->release();
    _scheduler = scheduler;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    assertOnKiteThread();
    if (dispatcher == _eventDispatcher)
        return;
    // Listeners have to leave the old dispatcher while the pointer to it is still held; they are
    // not registered with the new one.
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

void Node::pause() {
    if (_scheduler)
        _scheduler->pauseTarget(this);
    // Runs even when the node has no scheduler or dispatcher, since each service is guarded
    // separately.
    pauseActions();
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    if (_scheduler)
        _scheduler->resumeTarget(this);
    resumeActions();
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this, false);
}

} // namespace kite2d
