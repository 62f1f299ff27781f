// COSAThread start, join, StopThread logging, priority, and the kite mark.
#include "osa/KiteThread.h"
#include "osa/OSAThread.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

struct Gate {
    std::atomic<bool> release{false};
    std::atomic<bool> returned{false};
};

void GatedProc(void* arg) {
    auto* g = static_cast<Gate*>(arg);
    while (!g->release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g->returned = true;
}

TEST(ThreadTest, NeverStartedThreadStopsSilentlyAndCannotBeJoined) {
    vltest::LogCapture log;
    COSAThread t;
    EXPECT_FALSE(t.Started());
    EXPECT_FALSE(t.WaitTerminate(0xFFFFFFFFu)) << "WaitTerminate of a never-created thread";
    EXPECT_TRUE(t.TerminateThread());
    COSAThread::StopThread(t);
    EXPECT_TRUE(log.Lines().empty()) << "StopThread of an idle thread logged: " << log.Lines().front();
}

TEST(ThreadTest, WaitTerminateReturnsOnlyAfterTheProcedureReturned) {
    Gate g;
    COSAThread t;
    ASSERT_TRUE(t.CreateThread(GatedProc, &g, "Gated"));
    EXPECT_TRUE(t.Started());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g.release = true;
    });
    EXPECT_TRUE(t.WaitTerminate(0xFFFFFFFFu));
    EXPECT_TRUE(g.returned.load()) << "joined before the procedure returned";
    EXPECT_FALSE(t.Started());
    releaser.join();
    t.CleanUp();
}

TEST(ThreadTest, StopThreadJoinsLogsTwiceAndAllowsARestart) {
    vltest::LogCapture log;
    Gate g;
    COSAThread t;
    ASSERT_TRUE(t.CreateThread(GatedProc, &g, "Gated"));
    g.release = true;
    COSAThread::StopThread(t);
    EXPECT_TRUE(g.returned.load());
    EXPECT_FALSE(t.Started());
    EXPECT_EQ(log.Count("Requested thread terminate: 0x"), 1u);
    EXPECT_EQ(log.Count("thread terminated: '0x"), 1u);
    EXPECT_TRUE(log.Contains("ms")) << "elapsed time missing";

    log.Clear();
    COSAThread::StopThread(t); // already stopped
    EXPECT_TRUE(log.Lines().empty()) << "second StopThread logged";

    Gate g2;
    g2.release = true;
    ASSERT_TRUE(t.CreateThread(GatedProc, &g2, "Again")) << "object could not start a second thread";
    COSAThread::StopThread(t);
    EXPECT_TRUE(g2.returned.load());
}

TEST(ThreadTest, ADetachedThreadEndsOnItsOwnAfterItsHandleIsGone) {
    Gate g;
    {
        COSAThread t;
        EXPECT_FALSE(t.Detach()) << "nothing to detach";
        ASSERT_TRUE(t.CreateThread(GatedProc, &g, "Detached"));
        EXPECT_TRUE(t.Detach());
        EXPECT_FALSE(t.Started());
        EXPECT_FALSE(t.Detach()) << "detached twice";
        EXPECT_FALSE(t.WaitTerminate(0xFFFFFFFFu)) << "a detached thread cannot be joined";
    }
    g.release = true;
    for (int i = 0; i < 5000 && !g.returned.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(g.returned.load());
}

void SignalMaskProc(void* arg) {
    sigset_t set;
    pthread_sigmask(SIG_BLOCK, nullptr, &set);
    *static_cast<bool*>(arg) =
        sigismember(&set, SIGPIPE) == 1 && sigismember(&set, SIGINT) == 1 && sigismember(&set, SIGCHLD) == 1;
}

TEST(ThreadTest, ThreadsStartWithTheirSignalsBlocked) {
    bool blocked = false;
    COSAThread t;
    ASSERT_TRUE(t.CreateThread(SignalMaskProc, &blocked, "Signals"));
    COSAThread::StopThread(t);
    EXPECT_TRUE(blocked) << "SIGPIPE/SIGINT/SIGCHLD not blocked in the new thread";
}

struct NiceProbe {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> release{false};
};

void NiceProbeProc(void* arg) {
    auto* p = static_cast<NiceProbe*>(arg);
    p->tid = static_cast<pid_t>(syscall(SYS_gettid));
    while (!p->release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ThreadTest, SetPriorityReturnsThePreviousOneAndActsOnTheThreadItNames) {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    const int callerNiceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    NiceProbe probe;
    COSAThread t;
    ASSERT_TRUE(t.CreateThread(NiceProbeProc, &probe, "Nice"));
    EXPECT_EQ(t.SetPriority(COSAThread::PRIORITY_HIGH), COSAThread::PRIORITY_NORMAL);
    while (probe.tid.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(t.SetPriority(COSAThread::PRIORITY_HIGH), COSAThread::PRIORITY_HIGH);

    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(self)), callerNiceBefore)
        << "SetPriority changed the calling thread instead of the thread it names";
    // Raising priority needs CAP_SYS_NICE; the refused raise is ignored.
    errno = 0;
    const int threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(probe.tid.load()));
    EXPECT_EQ(t.SetPriority(COSAThread::PRIORITY_LOW), COSAThread::PRIORITY_HIGH);
    probe.release = true;
    COSAThread::StopThread(t);
    if (threadNice != -20)
        GTEST_SKIP() << "no permission to raise thread priority here (nice " << threadNice << ")";
    EXPECT_EQ(threadNice, -20);
}

TEST(ThreadTest, PriorityChosenBeforeStartIsAppliedByTheNewThread) {
    NiceProbe probe;
    COSAThread t;
    t.SetPriority(COSAThread::PRIORITY_HIGH);
    ASSERT_TRUE(t.CreateThread(NiceProbeProc, &probe, "Nice"));
    while (probe.tid.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(probe.tid.load()));
    probe.release = true;
    COSAThread::StopThread(t);
    if (threadNice != -20)
        GTEST_SKIP() << "no permission to raise thread priority here (nice " << threadNice << ")";
    EXPECT_EQ(threadNice, -20);
}

TEST(KiteThreadTest, OnlyTheMarkedThreadIsTheKiteThread) {
    auto onOtherThread = [] {
        bool r = true;
        std::thread([&] { r = IsThisKiteThread(); }).join();
        return r;
    };
    EXPECT_FALSE(IsThisKiteThread()) << "kite thread before any mark";
    EXPECT_FALSE(onOtherThread());
    MarkAsKiteThread();
    EXPECT_TRUE(IsThisKiteThread());
    EXPECT_FALSE(onOtherThread()) << "another thread claims to be the kite thread";

    // A new scene marks the thread again while other threads ask (under
    // ThreadSanitizer the mark must not race the question).
    std::atomic<bool> done{false};
    int claimed = 0;
    std::thread asker([&] {
        for (int i = 0; i < 20000 && !done.load(); ++i)
            claimed += IsThisKiteThread() ? 1 : 0;
    });
    for (int i = 0; i < 2000; ++i)
        MarkAsKiteThread();
    done.store(true);
    asker.join();
    EXPECT_EQ(claimed, 0) << "another thread claimed to be the kite thread while it was marked again";
    EXPECT_TRUE(IsThisKiteThread());
}

} // namespace
