#pragma once
// The queue of tasks other threads hand to the kite thread: first in, first
// out, each task stamped with the millisecond clock when it was queued.
//
// Producers hold a KiteTaskQueueHandle (a shared pointer) taken on the kite
// thread from Scheduler::getKiteThreadQueue(); they never reach the queue
// through Director::getInstance(), which belongs to the kite thread and is
// null during shutdown. The handle keeps the queue object alive after its
// scheduler is gone; from shutdown() on (the scheduler's destruction) the
// queue refuses new tasks (enqueue answers false) and has dropped the ones it
// held, unrun.
//
// The Director runs the queue on the kite thread: all of it on frames that are
// not drawn (runAll), one task at a time from the main scene's frame pacing
// (runOne). Tasks run outside the queue lock, so a task may queue more tasks;
// those wait for a later run.
//
// Each queued task adds one count to the new-task event, if one is set (a
// COSAEvent owned by the caller, the main scene). The event pointer is read
// under a read lock to signal and changed under the write lock, so once
// setNewTaskEvent(nullptr) returns no producer signals the old event.
// Producer lock order: the queue lock is released before the event lock is
// taken; the two are never held together.

#include "osa/OSATimeProvider.h"
#include "osa/WORMCritSect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>

class COSAEvent;

namespace kite2d {

class KiteThreadTaskQueue {
public:
    using Task = std::function<void()>;

    // `clock` is borrowed and must outlive the queue; null uses the accurate
    // OS clock (OSA_ReadAccurateMillisecondTimer).
    explicit KiteThreadTaskQueue(OSATimeProvider* clock = nullptr);
    // Drops what is still queued, unrun.
    ~KiteThreadTaskQueue();
    KiteThreadTaskQueue(const KiteThreadTaskQueue&) = delete;
    KiteThreadTaskQueue& operator=(const KiteThreadTaskQueue&) = delete;

    // Any thread. Queues the task (an empty one is refused) and signals the
    // new-task event once. False, with nothing queued or signalled, after
    // shutdown().
    bool enqueue(Task task);

    // Kite thread: runs `task` at once (logging the queue's length) and leaves
    // the queue alone; any other thread: enqueue(). True when it ran or was
    // queued.
    bool runNowIfKiteThread(Task task);

    // Any thread. Takes every queued task out and destroys it unrun, then
    // signals the new-task event once, as queueing does.
    void removeAll();

    // Any thread. Null stops signalling; the event is not owned.
    void setNewTaskEvent(COSAEvent* event);

    // Kite thread. Runs the tasks queued at the moment of the call, oldest
    // first, each followed by the line "Operation : <waited>ms : <n> queued".
    void runAll();

    // Kite thread. Runs the oldest task; true when more remain afterwards
    // (tasks the task itself queued count). False at once on an empty queue.
    bool runOne();

    // Drops every queued task unrun and refuses all later ones; clears the
    // event pointer. Idempotent. Any thread.
    void shutdown();
    bool isShutDown() const { return _shutDown.load(std::memory_order_acquire); }

    // Tasks queued now (an unlocked read: a task queued just after may not be
    // counted yet).
    size_t size() const { return _count.load(std::memory_order_acquire); }

private:
    struct Entry {
        Task task;
        uint32_t enqueuedAtMs;
    };

    void signalNewTask();
    void logOperation(uint32_t enqueuedAtMs, uint32_t startedAtMs) const;

    OSAAccurateTimeProvider _ownClock;
    OSATimeProvider* _clock;

    WORMCritSect _eventLock; // "SchedulerEvent": guards _newTaskEvent
    COSAEvent* _newTaskEvent = nullptr;

    mutable std::mutex _queueLock; // guards _entries and _shutDown changes
    std::deque<Entry> _entries;
    std::atomic<size_t> _count{0};
    std::atomic<bool> _shutDown{false};
};

// What producers on other threads keep: outlives the scheduler safely.
using KiteTaskQueueHandle = std::shared_ptr<KiteThreadTaskQueue>;

} // namespace kite2d
