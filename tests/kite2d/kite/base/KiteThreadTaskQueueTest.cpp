// The kite-thread task queue: tasks from other threads run on the kite
// thread in queue order, whole-queue and one-at-a-time runs, the wake event's
// counts, the operation log lines, and a handle that outlives its scheduler.

#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Scheduler.h"

#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "osa/KiteThread.h"
#include "osa/OSAEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace kite2d;

namespace {

// Makes the test's own thread the kite thread, so a test can queue from other threads and run the
// tasks itself at a chosen moment.
class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MarkAsKiteThread(); }

    // Time moves only through Advance, so logged waits are exact. The scheduler keeps this clock's
    // address; declaring the clock first means it is destroyed after the scheduler.
    vltest::ManualTimeProvider clock{5000};
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>(&clock);
    std::vector<int> ran;

    // Counts left on the event (consumed).
    static int drain(COSAEvent& event) {
        // A zero timeout returns at once, and each successful wait uses up one count. The cap ends
        // the loop if the event never runs dry.
        int counts = 0;
        while (counts < 1000000 && event.WaitEvent(0))
            ++counts;
        return counts;
    }
};

TEST_F(TaskQueueTest, TasksFromAnotherThreadRunInOrderOnTheKiteThreadWithTheirWaitLogged) {
    vltest::LogCapture log(NONE);
    const std::thread::id kiteThread = std::this_thread::get_id();
    std::vector<bool> onKiteThread;
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i) {
            // The task takes i by value because it runs after the loop has ended; the references
            // stay valid since the test outlives the producer.
            ASSERT_TRUE(scheduler->performFunctionInKiteThread([&, i] {
                ran.push_back(i);
                onKiteThread.push_back(std::this_thread::get_id() == kiteThread);
            }));
            clock.Advance(10);
        }
    });
    // Joining first means the producer no longer touches the clock or the queue when this thread
    // goes on.
    producer.join();
    clock.Advance(7); // queued at 5000, 5010, 5020; run at 5037
    scheduler->doKiteThreadTasks();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onKiteThread, (std::vector<bool>{true, true, true}));
    // Each wait is 5037 minus the queue time: 37, 27 and 17. The count is 0 even for the first
    // task, because the whole batch leaves the queue before any of it runs.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Operation :  37ms : 0 queued", "Operation :  27ms : 0 queued",
                                                        "Operation :  17ms : 0 queued"}))
        << log.Dump();
}

TEST_F(TaskQueueTest, RunAllLeavesTasksQueuedByTasksForTheNextRun) {
    vltest::LogCapture log(NONE);
    scheduler->performFunctionInKiteThread([&] {
        ran.push_back(1);
        scheduler->performFunctionInKiteThread([&] { ran.push_back(2); });
    });
    scheduler->doKiteThreadTasks();
    // The inner task went into the queue after the batch was taken. A task that keeps queuing
    // itself therefore cannot hold one run forever.
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Operation :   0ms : 1 queued"})
        << "the count is of the tasks queued meanwhile";
    scheduler->doKiteThreadTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(TaskQueueTest, RunOneReportsWhetherMoreRemain) {
    EXPECT_FALSE(scheduler->doKiteThreadTask()) << "empty queue";
    scheduler->performFunctionInKiteThread([&] { ran.push_back(1); });
    scheduler->performFunctionInKiteThread([&] { ran.push_back(2); });
    EXPECT_TRUE(scheduler->doKiteThreadTask());
    EXPECT_EQ(ran, std::vector<int>{1});
    // The result tells whether tasks remain, not whether one ran: this call runs the second task
    // and still returns false, as an empty queue does.
    EXPECT_FALSE(scheduler->doKiteThreadTask());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // A task that queues another leaves one behind.
    scheduler->performFunctionInKiteThread([&] { scheduler->performFunctionInKiteThread([&] { ran.push_back(3); }); });
    // True because the queue is checked after the task has run, when the inner task is already in
    // it.
    EXPECT_TRUE(scheduler->doKiteThreadTask());
    EXPECT_FALSE(scheduler->doKiteThreadTask());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskQueueTest, TheEventCountsOnePerQueuedTask) {
    COSAEvent event;
    scheduler->performFunctionInKiteThread([] {}); // no event yet: queued, nothing signalled
    EXPECT_EQ(scheduler->getKiteThreadQueue()->size(), 1u);
    scheduler->setNewTaskCallback(&event);
    // Setting the event does not signal for tasks queued earlier, so a waiter relying on it alone
    // would not learn of them.
    EXPECT_EQ(drain(event), 0);
    for (int i = 0; i < 5; ++i)
        scheduler->performFunctionInKiteThread([] {});
    EXPECT_EQ(drain(event), 5);
    scheduler->setNewTaskCallback(nullptr);
    scheduler->performFunctionInKiteThread([] {});
    EXPECT_EQ(drain(event), 0);
    // One before the event was set, five with it and one after it was cleared. Draining the event
    // takes no task off the queue.
    EXPECT_EQ(scheduler->getKiteThreadQueue()->size(), 7u);
}

TEST_F(TaskQueueTest, RemoveAllDropsTasksUnrunAndSignalsOnce) {
    COSAEvent event;
    // Each queued task holds a copy of this pointer, so a use count back at 1 proves that the
    // tasks were destroyed.
    auto witness = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i)
        scheduler->performFunctionInKiteThread([&, witness] { ran.push_back(1); });
    scheduler->setNewTaskCallback(&event);
    scheduler->removeAllFunctionsToBePerformedInKiteThread();
    EXPECT_EQ(witness.use_count(), 1) << "the dropped tasks were destroyed";
    // The tasks were queued before the event was set, so this one count comes from the removal
    // itself.
    EXPECT_EQ(drain(event), 1);
    scheduler->doKiteThreadTasks();
    EXPECT_EQ(ran, std::vector<int>{});
    // The event is a local that dies before the fixture's scheduler, so the scheduler must let go
    // of its address first.
    scheduler->setNewTaskCallback(nullptr);
}

TEST_F(TaskQueueTest, ASAPRunsAtOnceOnTheKiteThreadAndQueuesElsewhere) {
    vltest::LogCapture log(NONE);
    scheduler->performFunctionInKiteThread([&] { ran.push_back(1); });
    scheduler->ASAPOnKiteThread([&] { ran.push_back(2); });
    // The direct call overtakes the task queued before it, so ASAP gives no ordering against
    // queued work.
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Operation :   0ms : 1 queued"});
    // This thread is not the kite thread, so the call queues its task behind the waiting one,
    // giving 2, 1, 3 in the end.
    std::thread other([&] { scheduler->ASAPOnKiteThread([&] { ran.push_back(3); }); });
    other.join();
    EXPECT_EQ(ran, std::vector<int>{2});
    scheduler->doKiteThreadTasks();
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 3}));
}

TEST_F(TaskQueueTest, AHandleOutlivesTheSchedulerAndIsRefusedAfterShutdown) {
    auto witness = std::make_shared<int>(0);
    // The handle shares ownership of the queue, so the queue object stays valid after the
    // scheduler is gone.
    KiteTaskQueueHandle handle = scheduler->getKiteThreadQueue();
    COSAEvent event;
    scheduler->setNewTaskCallback(&event);
    ASSERT_TRUE(handle->enqueue([&, witness] { ran.push_back(1); }));
    EXPECT_EQ(drain(event), 1);
    scheduler.reset(); // the Director's scheduler goes away with a task queued
    EXPECT_EQ(witness.use_count(), 1) << "the queued task was dropped unrun";
    EXPECT_TRUE(handle->isShutDown());
    EXPECT_FALSE(handle->enqueue([&, witness] { ran.push_back(2); }));
    EXPECT_EQ(witness.use_count(), 1);
    // The event was emptied before the reset, so this covers the shutdown too: unlike removing all
    // functions, it drops tasks without a signal.
    EXPECT_EQ(drain(event), 0) << "no signal after shutdown";
    handle->runAll();
    EXPECT_FALSE(handle->runOne());
    EXPECT_EQ(ran, std::vector<int>{});
}

TEST_F(TaskQueueTest, EmptyTasksAreRefused) {
    // Calling an empty std::function throws std::bad_function_call, so it is turned away here
    // rather than failing later on the kite thread.
    EXPECT_FALSE(scheduler->performFunctionInKiteThread(std::function<void()>()));
    EXPECT_EQ(scheduler->getKiteThreadQueue()->size(), 0u);
}

TEST_F(TaskQueueTest, ManyProducersWhileTheKiteThreadRunsOneAtATime) {
    // Producers race the consumer; every task runs once, each producer's in
    // its own order (ThreadSanitizer checks the locking).
    constexpr int kProducers = 4;
    constexpr int kTasks = 2000;
    COSAEvent event;
    scheduler->setNewTaskCallback(&event);
    // Needs no lock: producers only build tasks that refer to it, and the tasks run on this
    // thread. It is sized up front, so its elements do not move.
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<int> done{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            KiteTaskQueueHandle handle = scheduler->getKiteThreadQueue();
            for (int i = 0; i < kTasks; ++i)
                handle->enqueue([&, p, i] { seen[p].push_back(i); });
            done.fetch_add(1);
        });
    }
    auto executed = [&] {
        size_t n = 0;
        for (const auto& s : seen)
            n += s.size();
        return n;
    };
    int signals = 0;
    // A lost task makes the test fail after 20 seconds instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int pass = 0; executed() < size_t{kProducers * kTasks} && std::chrono::steady_clock::now() < deadline;
         ++pass) {
        // Takes at most one count per pass while a run may execute many tasks, so counts pile up
        // and are collected by the drain after the loop.
        if (event.WaitEvent(10))
            ++signals;
        // Every third pass empties the queue and the others take one task, so both ways of running
        // meet the producers.
        if (pass % 3 == 0)
            scheduler->doKiteThreadTasks();
        else
            scheduler->doKiteThreadTask();
    }
    for (auto& t : producers)
        t.join();
    scheduler->doKiteThreadTasks();
    signals += drain(event);
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kTasks)) << "producer " << p;
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
    // 4 producers times 2000 tasks is 8000 signals, none merged or lost. Order is checked within
    // each producer only, as their tasks may interleave.
    EXPECT_EQ(signals, kProducers * kTasks);
    scheduler->setNewTaskCallback(nullptr);
}

} // namespace
