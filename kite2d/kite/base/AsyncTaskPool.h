#pragma once
// kite2d::AsyncTaskPool: slow work off the kite thread. One worker thread per
// task type, each with its own first-in first-out queue. The worker runs a
// task, then posts its completion callback to the kite-thread task queue, so
// callbacks always run on the kite thread (in a later frame, in the order the
// workers finished).
//
// Shutdown (destroyInstance, the destructor) drops queued tasks and their
// callbacks, waits for each worker to finish the task it is running (whose
// callback is still posted) and refuses later tasks (enqueue answers false).
//
// Threads: enqueue from any thread; getInstance/destroyInstance on the kite
// thread (the pool binds to the Director scheduler's task queue when it is
// made). A worker thread that cannot be started throws std::system_error out
// of the constructor.

#include "kite/base/KiteThreadTaskQueue.h"
#include "osa/OSAThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kite2d {

class AsyncTaskPool {
public:
    enum class TaskType { TASK_IO = 0, TASK_NETWORK = 1, TASK_OTHER = 2, TASK_MAX_TYPE = 3 };
    using TaskCallBack = std::function<void(void*)>;

    // Made on first use, bound to the current Director's scheduler; after the
    // Director is gone callbacks are dropped.
    static AsyncTaskPool* getInstance();
    // Shuts the pool down (types 2, 1, 0 in that order) and frees it; the next
    // getInstance starts a fresh one.
    static void destroyInstance();

    // A pool posting its callbacks to `completionQueue` (null: callbacks are
    // dropped). Starts the three workers.
    explicit AsyncTaskPool(KiteTaskQueueHandle completionQueue);
    ~AsyncTaskPool();
    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Queues `task` for the worker of `type`; `callback(callbackParam)` then
    // runs on the kite thread (an empty callback posts nothing). False once
    // that type is shutting down, or for an invalid type or an empty task.
    bool enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task);

    // Stops one type's worker the same way shutdown does.
    void stopTasks(TaskType type);

private:
    class ThreadTasks {
    public:
        ThreadTasks(const KiteTaskQueueHandle& completionQueue, const char* name);
        ~ThreadTasks();
        bool enqueue(TaskCallBack callback, void* callbackParam, std::function<void()> task);
        void stop();

    private:
        struct Completion {
            TaskCallBack callback;
            void* param;
        };
        static void run(void* self);
        void loop();

        COSAThread _thread;
        std::string _name;
        KiteTaskQueueHandle _completionQueue;
        std::deque<std::function<void()>> _tasks;
        std::deque<Completion> _callbacks; // the n-th belongs to the n-th task
        std::mutex _queueMutex; // guards both queues and _stop
        std::condition_variable _condition;
        bool _stop = false;
        bool _joined = false; // owner thread only
    };

    static AsyncTaskPool* s_asyncTaskPool;
    ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];
};

} // namespace kite2d
