#include "kite/base/KiteThreadTaskQueue.h"

#include "log/QVLog.h"
#include "osa/KiteThread.h"
#include "osa/OSAEvent.h"

#include <utility>

namespace kite2d {

namespace {
// The operation lines are written only while the logger lets NONE through,
// which the destinations of this system never do.
constexpr int kOperationLogLevel = NONE;
} // namespace

KiteThreadTaskQueue::KiteThreadTaskQueue(OSATimeProvider* clock)
    : _clock(clock ? clock : &_ownClock), _eventLock("SchedulerEvent") {}

KiteThreadTaskQueue::~KiteThreadTaskQueue() { shutdown(); }

bool KiteThreadTaskQueue::enqueue(Task task) {
    if (!task)
        return false;
    // Stamped before any lock is taken, so lock waits count as queue time.
    const uint32_t stamp = _clock->GetTimeMS();
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_shutDown.load(std::memory_order_relaxed))
            return false;
        _entries.push_back(Entry{std::move(task), stamp});
        _count.store(_entries.size(), std::memory_order_release);
    }
    signalNewTask();
    return true;
}

bool KiteThreadTaskQueue::runNowIfKiteThread(Task task) {
    if (!task)
        return false;
    if (!IsThisKiteThread())
        return enqueue(std::move(task));
    QVLogLine(kOperationLogLevel, "Operation :   0ms : %d queued", static_cast<int>(size()));
    task();
    return true;
}

void KiteThreadTaskQueue::removeAll() {
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        dropped.swap(_entries);
        _count.store(0, std::memory_order_release);
    }
    // Destroyed here, outside the lock: a task's captures may queue work as
    // they go.
    dropped.clear();
    signalNewTask();
}

void KiteThreadTaskQueue::setNewTaskEvent(COSAEvent* event) {
    WORMCritSectScopeWrite scope(_eventLock);
    _newTaskEvent = event;
}

void KiteThreadTaskQueue::runAll() {
    if (_count.load(std::memory_order_acquire) == 0)
        return;
    std::deque<Entry> batch;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        batch.swap(_entries);
        _count.store(0, std::memory_order_release);
    }
    for (Entry& entry : batch) {
        const uint32_t started = _clock->GetTimeMS();
        entry.task();
        logOperation(entry.enqueuedAtMs, started);
    }
}

bool KiteThreadTaskQueue::runOne() {
    if (_count.load(std::memory_order_acquire) == 0)
        return false;
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_entries.empty())
            return false;
        entry = std::move(_entries.front());
        _entries.pop_front();
        _count.store(_entries.size(), std::memory_order_release);
    }
    const uint32_t started = _clock->GetTimeMS();
    entry.task();
    logOperation(entry.enqueuedAtMs, started);
    return _count.load(std::memory_order_acquire) != 0;
}

void KiteThreadTaskQueue::shutdown() {
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        _shutDown.store(true, std::memory_order_release);
        dropped.swap(_entries);
        _count.store(0, std::memory_order_release);
    }
    dropped.clear();
    setNewTaskEvent(nullptr);
}

void KiteThreadTaskQueue::signalNewTask() {
    WORMCritSectScopeRead scope(_eventLock);
    if (_newTaskEvent != nullptr)
        _newTaskEvent->SetEvent();
}

void KiteThreadTaskQueue::logOperation(uint32_t enqueuedAtMs, uint32_t startedAtMs) const {
    // A 32-bit difference: right across the clock's wrap.
    const int waited = static_cast<int>(static_cast<int32_t>(startedAtMs - enqueuedAtMs));
    QVLogLine(kOperationLogLevel, "Operation : %3dms : %d queued", waited, static_cast<int>(size()));
}

} // namespace kite2d
