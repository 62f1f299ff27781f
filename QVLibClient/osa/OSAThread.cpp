/*
 * Runs a procedure on a pthread and lets the owner join it, detach it or change its priority.
 * CreateThread hands a heap record to the stub, which takes over its contents, frees it, publishes
 * its kernel id and then calls the procedure. The created and running flags are changed by the
 * handle's methods and not by the new thread, so Started stays true after the procedure has
 * returned, until the owner joins or detaches. The priority state is shared by both sides under
 * its own mutex.
 */
#include "osa/OSAThread.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "osa/OSALinux.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Shared by the handle and its running thread, so a thread that outlives
// its COSAThread object (an owner that forgot StopThread) touches no freed
// memory.
struct COSAThreadPriorityState {
    // Guards priority and tid: SetPriority on the owner's thread and the
    // new thread's start both apply the priority, whichever comes second.
    std::mutex mutex;
    COSAThread::PRIORITY priority = COSAThread::PRIORITY_NORMAL;
    pid_t tid = 0; // kernel id of the running thread, 0 when none
};

// created says that there is a thread to wait for, running that it has not been joined yet. A
// successful WaitTerminate clears only running, which is how a second call knows to return true
// without joining.
struct COSAThreadImpl {
    std::atomic<bool> created{false};
    std::atomic<bool> running{false};
    pthread_t handle{};
    std::shared_ptr<COSAThreadPriorityState> prio = std::make_shared<COSAThreadPriorityState>();
};

namespace {
// Carries the start arguments to the new thread, which owns and deletes the record; if
// pthread_create fails, CreateThread deletes it instead.
struct ThreadStartRecord {
    COSAThread::Procedure procedure;
    void* argument;
    std::shared_ptr<COSAThreadPriorityState> prio;
    char name[16];
};

int NiceOf(COSAThread::PRIORITY p) {
    switch (p) {
    case COSAThread::PRIORITY_HIGH: return -20;
    case COSAThread::PRIORITY_NORMAL: return 0;
    case COSAThread::PRIORITY_LOW: return 0;
    }
    return 0;
}

// On Linux a nice value belongs to one thread, named by its kernel id.
void ApplyNice(pid_t tid, COSAThread::PRIORITY p) {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOf(p));
}

void* ThreadProcStubLinux(void* arg) {
    osa_linux_disable_signals();
    auto* record = static_cast<ThreadStartRecord*>(arg);
    COSAThread::Procedure procedure = record->procedure;
    void* argument = record->argument;
    std::shared_ptr<COSAThreadPriorityState> prio = std::move(record->prio);
    if (record->name[0])
        pthread_setname_np(pthread_self(), record->name);
    delete record;
    {
        std::lock_guard<std::mutex> g(prio->mutex);
        prio->tid = static_cast<pid_t>(syscall(SYS_gettid));
        // A Linux thread starts with its creator's nice value. With PRIORITY_NORMAL that inherited
        // value is kept, not set to 0.
        if (prio->priority != COSAThread::PRIORITY_NORMAL)
            ApplyNice(prio->tid, prio->priority);
    }
    procedure(argument);
    {
        // The id is withdrawn before the thread ends, since the kernel may reuse it and a later
        // SetPriority would then change some other thread.
        std::lock_guard<std::mutex> g(prio->mutex);
        prio->tid = 0;
    }
    prio.reset(); // pthread_exit does not run this frame's destructors
    pthread_exit(nullptr);
}
} // namespace

COSAThread::COSAThread() : m_impl(new COSAThreadImpl) {}

COSAThread::~COSAThread() { delete m_impl; }

bool COSAThread::CreateThread(Procedure procedure, void* argument, const char* name) {
    if (!m_impl || !procedure)
        return false;
    auto* record = new ThreadStartRecord{procedure, argument, m_impl->prio, {0}};
    // The record's name starts zero-filled and at most 15 bytes are copied, so it stays
    // terminated; Linux refuses thread names longer than that.
    if (name)
        std::strncpy(record->name, name, sizeof record->name - 1);
    int rc = pthread_create(&m_impl->handle, nullptr, ThreadProcStubLinux, record);
    if (rc != 0) {
        delete record;
        m_impl->created = false;
        m_impl->running = false;
        return false;
    }
    m_impl->created = true;
    m_impl->running = true;
    return true;
}

bool COSAThread::Started() const { return m_impl && m_impl->running; }

bool COSAThread::WaitTerminate(uint32_t milliseconds) {
    (void)milliseconds;
    if (!m_impl || !m_impl->created)
        return false;
    // Joined already: joining a second time would be undefined.
    if (!m_impl->running)
        return true;
    // A failed join leaves both flags set, so Started stays true and TerminateThread returns false
    // without forgetting the thread.
    if (pthread_join(m_impl->handle, nullptr) != 0)
        return false;
    m_impl->running = false;
    return true;
}

bool COSAThread::TerminateThread() {
    if (!m_impl)
        return false;
    if (!m_impl->created)
        return true;
    if (!WaitTerminate(0xFFFFFFFFu))
        return false;
    CleanUp();
    return true;
}

void COSAThread::CleanUp() {
    if (!m_impl)
        return;
    m_impl->created = false;
    m_impl->running = false;
}

bool COSAThread::Detach() {
    if (!m_impl || !m_impl->created || !m_impl->running)
        return false;
    // A detached thread must not be joined, so success clears the flags and a later WaitTerminate
    // returns false before it reaches pthread_join.
    if (pthread_detach(m_impl->handle) != 0)
        return false;
    CleanUp();
    return true;
}

COSAThread::PRIORITY COSAThread::SetPriority(PRIORITY priority) {
    if (!m_impl)
        return PRIORITY_NORMAL;
    COSAThreadPriorityState& p = *m_impl->prio;
    std::lock_guard<std::mutex> g(p.mutex);
    PRIORITY previous = p.priority;
    p.priority = priority;
    // With no thread running the value is only stored; the stub reads it under this same mutex
    // when it starts.
    if (p.tid != 0)
        ApplyNice(p.tid, priority);
    return previous;
}

COSAThread::PRIORITY COSAThread::GetPriority() const {
    if (!m_impl)
        return PRIORITY_NORMAL;
    std::lock_guard<std::mutex> g(m_impl->prio->mutex);
    return m_impl->prio->priority;
}

void COSAThread::StopThread(COSAThread& thread) {
    if (!thread.Started())
        return;
    uint32_t start = OSA_ReadAccurateMillisecondTimer();
    const void* self = &thread;
    QVLogLine(IMPORTANT, "Requested thread terminate: %p", self);
    thread.WaitTerminate(0xFFFFFFFFu);
    thread.CleanUp();
    // Unsigned subtraction stays right when the timer wraps during the join: from 4294967290 to 10
    // gives 16 ms.
    int32_t took = static_cast<int32_t>(OSA_ReadAccurateMillisecondTimer() - start);
    QVLogLine(IMPORTANT, "thread terminated: '%p' took %dms", self, took);
}
