// CritSect, CritSectScope and WORMCritSect under several threads.
#include "osa/CritSect.h"
#include "osa/WORMCritSect.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Spins (bounded by `timeout`) until pred holds; false on time-out.
template <class Pred> bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto until = Clock::now() + timeout;
    // The condition is tested before the time, so one that already holds succeeds without
    // sleeping. It runs repeatedly on the calling thread, which is why callers read atomics in it.
    while (!pred()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(CritSectTest, ScopesExcludeEachOtherAcrossThreads) {
    CritSect lock("TestLock");
    long counter = 0; // deliberately not atomic: the lock is what protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // The scope lives for one pass, so the lock is taken and released 20000 times per
                // thread and the threads really compete. Four threads make 80000.
                CritSectScope scope(&lock);
                ++counter;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counter, 80000) << "increments lost under CritSectScope";
}

TEST(CritSectTest, ScopeReleasedEarlyDoesNotUnlockAgainAtItsEnd) {
    CritSect lock("TestLock");
    {
        CritSectScope scope(&lock);
        // The scope has to remember that it no longer holds the lock. If its destructor unlocked
        // regardless, it would release the lock taken directly on the next line and let the other
        // thread in.
        scope._Unlock();
        lock.Lock(); // held by this thread from here on
    } // the scope ends: it must not release the lock taken above
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        CritSectScope s(&lock);
        otherGotIt = true;
    });
    // Gives the other thread time to get in wrongly. A slow start also leaves the flag false, so a
    // correct lock cannot fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherGotIt.load()) << "the ended scope unlocked a lock it no longer held";
    // Must come before the join, since the other thread is still blocked on this lock and could
    // not end.
    lock.Unlock();
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(CritSectTest, ScopeCanRetakeAfterEarlyRelease) {
    CritSect lock("TestLock");
    CritSectScope scope(&lock);
    scope._Unlock();
    scope._Lock();
    scope._Lock(); // already held: no second lock (a default mutex would deadlock)
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        CritSectScope s(&lock);
        otherGotIt = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIt.load());
    // One release is enough, because the second _Lock above took nothing.
    scope._Unlock();
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(WORMCritSectTest, ManyReadersHoldTheLockTogether) {
    WORMCritSect lock("Readers");
    constexpr int kReaders = 6;
    std::atomic<int> inside{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&] {
            WORMCritSectScopeRead read(lock);
            ++inside;
            // Each reader stays inside until told to leave, so the count reaches 6 only if all of
            // them hold the lock at once. The wait is bounded, so the threads can be joined even
            // when that fails.
            WaitUntil([&] { return release.load(); });
        });
    EXPECT_TRUE(WaitUntil([&] { return inside.load() == kReaders; }))
        << "only " << inside.load() << " of " << kReaders << " readers got in together";
    release = true;
    for (auto& r : readers)
        r.join();
}

TEST(WORMCritSectTest, ReadScopesNestOnOneThread) {
    WORMCritSect lock("Nested");
    {
        WORMCritSectScopeRead outer(lock);
        // The same thread enters again while its first read scope is open, so a read must not wait
        // for other reads to end.
        WORMCritSectScopeRead inner(lock);
    }
    WORMCritSectScopeWrite write(lock); // returns only if both read scopes ended
    SUCCEED();
}

TEST(WORMCritSectTest, WriterWaitsForReadersThenExcludesNewReaders) {
    WORMCritSect lock("Writer");
    std::atomic<int> step{0};
    std::atomic<bool> writerIn{false}, writerDone{false}, lateReaderIn{false};

    // Held by pointer so that reset() can end the read scope in the middle of the test, while the
    // writer is waiting.
    auto reader = std::make_unique<WORMCritSectScopeRead>(lock);
    std::thread writer([&] {
        WORMCritSectScopeWrite write(lock);
        writerIn = true;
        // Keeps the write lock until the main thread sets step to 1. That happens 30 ms after the
        // late reader is started, which gives it time to try.
        WaitUntil([&] { return step.load() == 1; });
        EXPECT_FALSE(lateReaderIn.load()) << "a reader got in while the writer held the lock";
        // Set while the write scope is still open. A reader admitted after the scope ends must
        // therefore see true, and one let in too soon may see false.
        writerDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(writerIn.load()) << "writer entered while a read scope was open";
    reader.reset();
    ASSERT_TRUE(WaitUntil([&] { return writerIn.load(); })) << "writer never entered after the reader left";

    std::thread lateReader([&] {
        WORMCritSectScopeRead read(lock);
        lateReaderIn = true;
        EXPECT_TRUE(writerDone.load()) << "reader entered before the writer ended";
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    step = 1;
    writer.join();
    lateReader.join();
    EXPECT_TRUE(lateReaderIn.load());
}

TEST(WORMCritSectTest, MixedReadersAndWritersKeepDataConsistent) {
    WORMCritSect lock("Mixed");
    long a = 0, b = 0; // a writer keeps a == b; readers must never see them differ
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                WORMCritSectScopeWrite write(lock);
                // Between these two lines a is one ahead of b. A reader admitted at that moment
                // would see them differ and count a torn read.
                ++a;
                ++b;
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                WORMCritSectScopeRead read(lock);
                // Several readers can be here at once under the shared lock, so torn has to be
                // atomic, while a and b are only read.
                if (a != b)
                    ++torn;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(torn.load(), 0);
    // Two writers with 5000 passes each make 10000; a lower sum would mean that they overlapped
    // and lost increments.
    EXPECT_EQ(a, 10000);
}

} // namespace
