// The async task pool: per-type workers in queue order, completion callbacks
// on the kite thread in the same order, types that do not wait for each
// other, and a shutdown that finishes the running task and drops the rest.

#include "kite/base/AsyncTaskPool.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"

#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace kite2d;
using Type = AsyncTaskPool::TaskType;

namespace {

// A one-shot gate a task can wait on (bounded).
class Gate {
public:
    // The flag changes under the mutex, so a waiter cannot check it, miss the notification and
    // then sleep. It is never reset: a wait that begins after open() returns at once.
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _cv.notify_all();
    }
    // Returns the flag itself: true once opened, false when the limit passes first. The predicate
    // also covers spurious wakeups.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _cv.wait_for(lock, limit, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// Runs the kite queue until `done` or ten seconds pass.
template <class Done> bool pumpUntil(KiteThreadTaskQueue& queue, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Posted callbacks run inside this call, on the calling thread, so `done` may read what
        // they write without a lock.
        queue.runAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    // The fixture shares ownership of the queue, so it outlives the pools made in the test bodies
    // and can still be run after a pool is destroyed.
    KiteTaskQueueHandle kiteQueue = std::make_shared<KiteThreadTaskQueue>();
};

TEST_F(AsyncTaskPoolTest, TasksOfOneTypeRunInOrderOnOneWorkerAndCallbacksFollowOnTheKiteThread) {
    AsyncTaskPool pool(kiteQueue);
    // Guards taskOrder and workers, which the worker writes. The two callback vectors need no
    // lock, as they are filled on the test thread from within pumpUntil.
    std::mutex mutex;
    std::vector<int> taskOrder;
    std::vector<std::thread::id> workers;
    std::vector<intptr_t> callbacks;
    std::vector<bool> callbacksOnKite;
    const std::thread::id kite = std::this_thread::get_id();
    for (intptr_t i = 1; i <= 2; ++i) {
        // The task copies i because the loop variable has moved on, or is gone, by the time the
        // worker runs it. The callback gets its number through the param pointer instead, so the
        // two tasks deliver 10 and 20.
        ASSERT_TRUE(pool.enqueue(
            Type::TASK_IO,
            [&](void* param) {
                callbacks.push_back(reinterpret_cast<intptr_t>(param));
                callbacksOnKite.push_back(std::this_thread::get_id() == kite);
            },
            reinterpret_cast<void*>(i * 10),
            [&, i] {
                std::lock_guard<std::mutex> lock(mutex);
                taskOrder.push_back(static_cast<int>(i));
                workers.push_back(std::this_thread::get_id());
            }));
    }
    ASSERT_TRUE(pumpUntil(*kiteQueue, [&] { return callbacks.size() == 2; }));
    EXPECT_EQ(taskOrder, (std::vector<int>{1, 2}));
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_EQ(workers[0], workers[1]);
    EXPECT_NE(workers[0], kite);
    EXPECT_EQ(callbacks, (std::vector<intptr_t>{10, 20}));
    EXPECT_EQ(callbacksOnKite, (std::vector<bool>{true, true}));
}

TEST_F(AsyncTaskPoolTest, ATypeDoesNotWaitForAnother) {
    AsyncTaskPool pool(kiteQueue);
    Gate release, ioRan;
    // This task holds its worker until release opens, which happens only after the IO task has
    // been seen to run. With a single worker for both types, ioRan would stay shut until one of
    // the waits timed out.
    pool.enqueue(Type::TASK_NETWORK, nullptr, nullptr, [&] { release.wait(); });
    pool.enqueue(Type::TASK_IO, nullptr, nullptr, [&] { ioRan.open(); });
    EXPECT_TRUE(ioRan.wait()) << "the IO task ran while the network task was blocked";
    release.open();
}

TEST_F(AsyncTaskPoolTest, ShutdownFinishesTheRunningTaskAndDropsTheQueuedOnes) {
    // Held by pointer so that the test picks the moment of destruction with reset().
    auto pool = std::make_unique<AsyncTaskPool>(kiteQueue);
    Gate started, release;
    std::atomic<int> ran{0};
    std::vector<int> callbacks;
    pool->enqueue(
        Type::TASK_IO, [&](void*) { callbacks.push_back(1); }, nullptr,
        [&] {
            started.open();
            release.wait();
            ran.fetch_add(1);
        });
    // The first task must be running, not just queued, before the shutdown begins; otherwise it
    // could be dropped with the others.
    ASSERT_TRUE(started.wait());
    // Each of these would add 10, so a total of exactly 1 proves that none ran, while 11 would
    // mean that one slipped through.
    for (int i = 2; i <= 4; ++i)
        pool->enqueue(
            Type::TASK_IO, [&, i](void*) { callbacks.push_back(i); }, nullptr, [&] { ran.fetch_add(10); });
    // Another thread has to open the gate, because reset() blocks this one until the task ends.
    // The 50 ms delay lets the shutdown begin while the task is still held; opening at once could
    // let the worker move on to the queued tasks.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.open();
    });
    pool.reset(); // returns only after the running task ended
    releaser.join();
    EXPECT_EQ(ran.load(), 1);
    // The callback waits in the queue, which the pool's destruction leaves intact, and runs only
    // here.
    kiteQueue->runAll();
    EXPECT_EQ(callbacks, std::vector<int>{1}) << "the running task's callback is still posted";
}

TEST_F(AsyncTaskPoolTest, QueueingAfterStopIsRefusedQuietly) {
    AsyncTaskPool pool(kiteQueue);
    pool.stopTasks(Type::TASK_OTHER);
    bool ran = false;
    EXPECT_FALSE(pool.enqueue(Type::TASK_OTHER, nullptr, nullptr, [&] { ran = true; }));
    // TASK_MAX_TYPE is refused as a type. The next call names a type that was not stopped, so
    // there the empty function alone causes the refusal.
    EXPECT_FALSE(pool.enqueue(Type::TASK_MAX_TYPE, nullptr, nullptr, [] {}));
    EXPECT_FALSE(pool.enqueue(Type::TASK_IO, nullptr, nullptr, std::function<void()>()));
    EXPECT_FALSE(ran);
}

TEST(AsyncTaskPoolSingletonTest, BindsToTheDirectorsQueueAndStartsAfreshAfterDestroy) {
    kitetest::FakeDirectorServices services;
    // The fake services go in before the Director and the pool are first asked for, since the pool
    // binds to the Director's queue.
    services.install();
    Director* director = Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    EXPECT_EQ(AsyncTaskPool::getInstance(), pool);
    std::atomic<bool> done{false};
    // A plain bool is enough: the callback sets it from within mainLoop, on this thread. The
    // task's own flag is set on the worker and is therefore atomic.
    bool called = false;
    pool->enqueue(
        Type::TASK_IO, [&](void*) { called = true; }, nullptr, [&] { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!called && std::chrono::steady_clock::now() < deadline) {
        director->mainLoop(); // undrawn frames run the kite queue
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(called);
    AsyncTaskPool::destroyInstance();
    // The new pointer is not compared with the old one, as the allocator may hand out the same
    // address again. A task whose callback arrives shows that the new pool works.
    AsyncTaskPool* fresh = AsyncTaskPool::getInstance();
    ASSERT_NE(fresh, nullptr);
    bool again = false;
    fresh->enqueue(
        Type::TASK_IO, [&](void*) { again = true; }, nullptr, [] {});
    // At 1 ms or more per turn, 10000 turns allow at least ten seconds.
    for (int i = 0; i < 10000 && !again; ++i) {
        director->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(again);
    // The Director's reset destroys the pool before its scheduler goes.
}

} // namespace
