#include "kite/base/AsyncTaskPool.h"

#include "kite/base/Director.h"
#include "log/QVLog.h"

#include <system_error>
#include <utility>

namespace kite2d {

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (s_asyncTaskPool == nullptr)
        s_asyncTaskPool = new AsyncTaskPool(kiteQueueOfCurrentDirector());
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance() {
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::AsyncTaskPool(KiteTaskQueueHandle completionQueue)
    : _threadTasks{{completionQueue, "AsyncTaskIO"},
                   {completionQueue, "AsyncTaskNetwork"},
                   {completionQueue, "AsyncTaskOther"}} {}

AsyncTaskPool::~AsyncTaskPool() {
    for (int type = static_cast<int>(TaskType::TASK_MAX_TYPE) - 1; type >= 0; --type)
        _threadTasks[type].stop();
}

bool AsyncTaskPool::enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE) || !task)
        return false;
    return _threadTasks[index].enqueue(std::move(callback), callbackParam, std::move(task));
}

void AsyncTaskPool::stopTasks(TaskType type) {
    const int index = static_cast<int>(type);
    if (index >= 0 && index < static_cast<int>(TaskType::TASK_MAX_TYPE))
        _threadTasks[index].stop();
}

AsyncTaskPool::ThreadTasks::ThreadTasks(const KiteTaskQueueHandle& completionQueue, const char* name)
    : _name(name), _completionQueue(completionQueue) {
    if (!_thread.CreateThread(&ThreadTasks::run, this, name))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                std::string("AsyncTaskPool: cannot start ") + name);
}

AsyncTaskPool::ThreadTasks::~ThreadTasks() { stop(); }

bool AsyncTaskPool::ThreadTasks::enqueue(TaskCallBack callback, void* callbackParam, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop)
            return false;
        _tasks.push_back(std::move(task));
        _callbacks.push_back(Completion{std::move(callback), callbackParam});
    }
    _condition.notify_one();
    return true;
}

void AsyncTaskPool::ThreadTasks::stop() {
    if (_joined)
        return;
    std::deque<std::function<void()>> droppedTasks;
    std::deque<Completion> droppedCallbacks;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        droppedTasks.swap(_tasks);
        droppedCallbacks.swap(_callbacks);
    }
    _condition.notify_all();
    // The running task finishes and posts its callback first.
    COSAThread::StopThread(_thread);
    _joined = true;
}

void AsyncTaskPool::ThreadTasks::run(void* self) { static_cast<ThreadTasks*>(self)->loop(); }

void AsyncTaskPool::ThreadTasks::loop() {
    QVLogRegisterThread(_name);
    for (;;) {
        std::function<void()> task;
        Completion completion;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty())
                return;
            task = std::move(_tasks.front());
            _tasks.pop_front();
            completion = std::move(_callbacks.front());
            _callbacks.pop_front();
        }
        task();
        if (completion.callback && _completionQueue) {
            _completionQueue->enqueue(
                [callback = std::move(completion.callback), param = completion.param] { callback(param); });
        }
    }
}

} // namespace kite2d
