// CLockedQueue hand-over between threads, on a manual clock where timing
// matters, and CSimpleLockedQueue.
#include "osa/LockedQueue.h"
#include "osa/SimpleLockedQueue.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs CLockedQueue with heap-allocated items between threads and on different clocks. Ownership
// moves with the pointer: AddItem gives an item to the queue, GetAll gives it back to the caller,
// and the queue deletes what it still holds when it is destroyed. ManualTimeProvider records the
// waits it is asked for, which lets a test check their length or learn that a consumer is waiting.
// Left frozen, it exposes a lost wake-up; with auto-advance, timed waits end without real
// sleeping. CSimpleLockedQueue is tested last, with plain values.
struct Item {
    explicit Item(int v, std::atomic<int>* d = nullptr) : value(v), deleted(d) {}
    ~Item() {
        // Most tests pass no counter; only the destruction test counts deletions.
        if (deleted)
            ++*deleted;
    }
    // The queue logs this number as the item's type, which is why Item(5) appears as "engine item:
    // 5".
    int GetType() const { return value; }
    int value;
    std::atomic<int>* deleted;
};

// Takes over the items: it copies out the numbers, deletes each item and empties the list so that
// no dangling pointers remain. A second call on the same list returns nothing.
std::vector<int> Values(std::list<Item*>& items) {
    std::vector<int> v;
    for (Item* i : items) {
        v.push_back(i->value);
        delete i;
    }
    items.clear();
    return v;
}

TEST(LockedQueueTest, GetAllZeroOnEmptyQueueReturnsAtOnce) {
    vltest::ManualTimeProvider clock;
    // The queue keeps using the clock it is given, so the clock is declared first and is destroyed
    // last.
    CLockedQueue<Item> q(&clock);
    EXPECT_TRUE(q.GetAll(0).empty());
    EXPECT_TRUE(clock.Waits().empty()) << "GetAll(0) waited";
}

TEST(LockedQueueTest, EmptyQueueReturnsNothingAfterItsTimeOut) {
    // Real clock: the wait is bounded below by the time-out.
    CLockedQueue<Item> q;
    auto start = Clock::now();
    auto items = q.GetAll(100);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_TRUE(items.empty());
    EXPECT_GE(ms, 99) << "GetAll(100) gave up early";

    // Manual clock: the consumer announces exactly the wait it was given.
    vltest::ManualTimeProvider fake;
    // With auto-advance a wait moves the clock on by its own length, so the 100 ms pass at once.
    // The list must hold a single 100; waiting in slices would record several entries.
    fake.SetAutoAdvanceOnWait(true);
    CLockedQueue<Item> q2(&fake);
    EXPECT_TRUE(q2.GetAll(100).empty());
    EXPECT_EQ(fake.Waits(), std::vector<uint32_t>{100});
}

TEST(LockedQueueTest, AddItemWakesAWaitingConsumerAtOnce) {
    // The manual clock never moves, so a consumer that missed the wake-up
    // would wait the whole minute and trip the test's time-out.
    vltest::ManualTimeProvider clock;
    CLockedQueue<Item> q(&clock);
    std::thread producer([&] {
        // Holds the item back until the consumer has begun its wait. If it were added earlier,
        // GetAll would find it at once and no wake-up would be tested.
        while (clock.Waits().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        q.AddItem(new Item(42));
    });
    auto items = q.GetAll(60000);
    producer.join();
    EXPECT_EQ(Values(items), std::vector<int>{42});
}

TEST(LockedQueueTest, EndlessWaitReturnsWithTheFirstItem) {
    CLockedQueue<Item> q;
    std::atomic<bool> started{false};
    std::thread producer([&] {
        while (!started.load())
            std::this_thread::yield();
        // Gives the consumer time to reach its wait. If it is slower than that, it finds the item
        // already queued and the test still passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.AddItem(new Item(3));
    });
    started = true;
    auto items = q.GetAll(0xFFFFFFFFu); // must neither return empty at once nor miss the item
    producer.join();
    EXPECT_EQ(Values(items), std::vector<int>{3});
}

TEST(LockedQueueTest, NoWakeUpIsLostUnderAStreamOfItems) {
    vltest::ManualTimeProvider clock; // frozen: a lost wake-up hangs for a minute
    CLockedQueue<Item> q(&clock);
    constexpr int kItems = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) {
            q.AddItem(new Item(i));
            // Yielding now and then varies how the two threads interleave, so items arrive both
            // before and during waits.
            if (i % 7 == 0)
                std::this_thread::yield();
        }
    });
    std::vector<int> got;
    // One GetAll may return a single item or a whole batch, so the loop counts items and not
    // calls.
    while (got.size() < static_cast<size_t>(kItems)) {
        auto items = q.GetAll(60000);
        auto v = Values(items);
        got.insert(got.end(), v.begin(), v.end());
    }
    producer.join();
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(got[i], i) << "items out of order";
}

TEST(LockedQueueTest, ItemsFromTwoProducersKeepEachProducersOrder) {
    CLockedQueue<Item> q;
    auto produce = [&](int base) {
        for (int i = 0; i < 500; ++i)
            q.AddItem(new Item(base + i));
    };
    std::thread a(produce, 0), b(produce, 10000);
    a.join();
    b.join();
    auto items = q.GetAll(0);
    auto v = Values(items);
    ASSERT_EQ(v.size(), 1000u);
    // Each starts one below its producer's first value, 0 and 10000. The two streams may mix
    // freely; only the order within each is checked.
    int lastA = -1, lastB = 9999;
    for (int x : v) {
        int& last = x < 10000 ? lastA : lastB;
        EXPECT_GT(x, last) << "a producer's items came out of order";
        last = x;
    }
}

TEST(LockedQueueTest, DelayedItemShortensTheWaitAndArrivesWhenDue) {
    vltest::ManualTimeProvider clock(5000);
    clock.SetAutoAdvanceOnWait(true);
    CLockedQueue<Item> q(&clock);
    // The second argument is a point on the clock, not a delay: 5030 is 30 ms after the start at
    // 5000. GetAll then waits the shorter of 100 and 30.
    q.AddDelayedItem(new Item(7), 5030);
    auto items = q.GetAll(100);
    EXPECT_EQ(Values(items), std::vector<int>{7});
    ASSERT_FALSE(clock.Waits().empty());
    EXPECT_EQ(clock.Waits().front(), 30u) << "sleep not shortened to the due time";
}

TEST(LockedQueueTest, DelayedItemsJoinTheBackInDueOrder) {
    vltest::ManualTimeProvider clock(100);
    CLockedQueue<Item> q(&clock);
    // Added out of order on purpose. At 130 the item due at 120 comes first, and those due exactly
    // at 130 are released as well, in the order they were added.
    q.AddDelayedItem(new Item(3), 130);
    q.AddDelayedItem(new Item(2), 120);
    q.AddDelayedItem(new Item(4), 130); // equal due time: after 3
    q.AddItem(new Item(1));
    auto first = q.GetAll(0);
    EXPECT_EQ(Values(first), std::vector<int>{1});
    clock.Set(130);
    auto rest = q.GetAll(0);
    EXPECT_EQ(Values(rest), (std::vector<int>{2, 3, 4}));
}

TEST(LockedQueueTest, WaitsAndDueTimesWorkAcrossTheClockWrap) {
    vltest::ManualTimeProvider clock(0xFFFFFFF0u);
    clock.SetAutoAdvanceOnWait(true);
    CLockedQueue<Item> q(&clock);
    // Deadline 0xFFFFFFF0 + 100 wraps to 0x54: the wait must still happen.
    EXPECT_TRUE(q.GetAll(100).empty());
    EXPECT_EQ(clock.Waits(), std::vector<uint32_t>{100});

    // The wait above moved the clock past the wrap, so it is put back in front of it.
    clock.Set(0xFFFFFFF0u);
    q.AddDelayedItem(new Item(9), 0x10u); // due 32 ms later, after the wrap
    // Compared as plain unsigned numbers, 0x10 is less than 0xFFFFFFF0 and the item would look
    // overdue. The signed difference of +32 shows that it is still to come.
    auto early = q.GetAll(0);
    EXPECT_TRUE(early.empty()) << "an item due after the wrap was released before it";
    auto items = q.GetAll(100);
    EXPECT_EQ(Values(items), std::vector<int>{9});
    EXPECT_EQ(clock.Waits().back(), 32u);
}

TEST(LockedQueueTest, SecondConcurrentWaiterIsRefused) {
    vltest::LogCapture log;
    vltest::ManualTimeProvider clock;
    CLockedQueue<Item> q(&clock);
    std::thread first([&] {
        auto items = q.GetAll(60000);
        Values(items);
    });
    // The first thread must already be waiting, or the call below could become the accepted waiter
    // itself.
    while (clock.Waits().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(q.GetAll(50).empty());
    EXPECT_TRUE(log.Contains("Trying to do a delayed GetAll() and something's already waiting! "
                             "Cannot have another waiting thread."));
    q.AddItem(new Item(1)); // lets the first waiter go
    first.join();
}

TEST(LockedQueueTest, DestroyingTheQueueDeletesWhatItHolds) {
    std::atomic<int> deleted{0};
    {
        vltest::ManualTimeProvider clock;
        CLockedQueue<Item> q(&clock);
        q.AddItem(new Item(1, &deleted));
        q.AddItem(new Item(2, &deleted));
        // This item is not yet due when the queue goes, and it must be deleted like the two that
        // are ready.
        q.AddDelayedItem(new Item(3, &deleted), clock.GetTimeMS() + 1000);
    }
    EXPECT_EQ(deleted.load(), 3);
}

TEST(LockedQueueTest, AddItemLogsTheItemTypeAtItsTopicLevel) {
    vltest::LogCapture log;
    CLockedQueue<Item> q;
    q.AddItem(new Item(5));
    EXPECT_FALSE(log.Contains("AddItem")) << "topic level 0 must be dropped";
    // The level is a global setting, so it goes back to NONE right after the call and before the
    // checks; otherwise later tests would log at this level too.
    LOG_THREAD_BLOCKERS = TRACE;
    q.AddItem(new Item(5));
    LOG_THREAD_BLOCKERS = NONE;
    EXPECT_TRUE(log.Contains("AddItem engine item: 5 to queue now."));
    EXPECT_TRUE(log.Contains("AddItem: item added to queue"));
    auto items = q.GetAll(0);
    Values(items);
}

TEST(SimpleLockedQueueTest, CopyKeepsOrderAndClearEmpties) {
    CSimpleLockedQueue<unsigned short> q;
    for (unsigned short v : {3, 1, 2})
        q.AddItem(v);
    // The copy has its own list, so the Clear below must not reach it.
    CSimpleLockedQueue<unsigned short> copy(q);
    EXPECT_EQ(copy.GetItems(), (std::list<unsigned short>{3, 1, 2}));
    q.Clear();
    EXPECT_TRUE(q.GetItems().empty());
    EXPECT_EQ(copy.GetItems().size(), 3u) << "clearing the original changed the copy";
}

} // namespace
