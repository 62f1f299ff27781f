// COSAEvent is a counting event: each SetEvent lets exactly one wait through.
#include "osa/OSAEvent.h"
#include "osa/OSALinux.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Checks how signals and waits pair up on one event and what the deadline helper computes. The
// wait argument picks the mode: 0 polls, 0xFFFFFFFF waits without end, and other values are
// milliseconds. Each event test makes its own event, so no count carries over from one test to the
// next. The signals come from the test's own thread, and the threaded tests join their waiters
// before the final checks. The last test uses no event and compares the helper's result with
// CLOCK_MONOTONIC.
TEST(EventTest, PollConsumesOnlyWhatWasSignalled) {
    COSAEvent ev;
    ASSERT_TRUE(ev.IsValid());
    EXPECT_FALSE(ev.WaitEvent(0)) << "poll of an unsignalled event succeeded";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ev.SetEvent());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ev.WaitEvent(0)) << "count " << i << " of 3 was lost";
    EXPECT_FALSE(ev.WaitEvent(0)) << "a fourth wait got through after three signals";
}

TEST(EventTest, TimedWaitReturnsFalseAfterItsTime) {
    COSAEvent ev;
    auto start = Clock::now();
    EXPECT_FALSE(ev.WaitEvent(50));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The cast to milliseconds cuts off the fraction, so 49.9 ms counts as 49; the limit leaves
    // room for that.
    EXPECT_GE(elapsed, 49) << "timed wait gave up early";
}

TEST(EventTest, InfiniteWaitReturnsWhenSignalledFromAnotherThread) {
    COSAEvent ev;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        EXPECT_TRUE(ev.WaitEvent(0xFFFFFFFFu));
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load()) << "infinite wait returned without a signal";
    ev.SetEvent();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(EventTest, EachSignalReleasesExactlyOneOfManyWaiters) {
    COSAEvent ev;
    constexpr int kWaiters = 6, kSignals = 4;
    std::atomic<int> passed{0}, timedOut{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            // The time limit lets the two waiters without a signal finish, so the joins below
            // return. Signals sent before a waiter arrives stay counted, so the threads need no
            // common start.
            if (ev.WaitEvent(400))
                ++passed;
            else
                ++timedOut;
        });
    for (int i = 0; i < kSignals; ++i)
        ev.SetEvent();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(passed.load(), kSignals) << "signals and successful waits must match one to one";
    EXPECT_EQ(timedOut.load(), kWaiters - kSignals);
    EXPECT_FALSE(ev.WaitEvent(0)) << "a count was left over";
}

TEST(EventTest, DeadlineIsNormalisedAndInTheFuture) {
    struct Case {
        unsigned ms;
    };
    for (Case c : {Case{0}, Case{1}, Case{999}, Case{1000}, Case{1500}, Case{86400000}}) {
        timespec now{}, deadline{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        osa_linux_calculate_timespec_timeout(c.ms, &deadline);
        EXPECT_GE(deadline.tv_nsec, 0);
        EXPECT_LT(deadline.tv_nsec, 1000000000L) << "nanoseconds not normalised for " << c.ms << " ms";
        // The nanosecond part may be negative. From 10.7 s to 12.2 s it gives 2 * 1000 - 500 =
        // 1500.
        long long diffMs =
            (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
        EXPECT_GE(diffMs, static_cast<long long>(c.ms) - 1) << "deadline for " << c.ms << " ms";
        EXPECT_LE(diffMs, static_cast<long long>(c.ms) + 100) << "deadline for " << c.ms << " ms";
    }
}

} // namespace
