// The process-wide held-key set: presses and releases reported on one
// thread, copies taken on another, the change callback and the bounds of
// the key codes.
#include "client/input/KeyState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
// Counts in g_calls every time, and also in the caller's own counter when one was registered as
// data.
void CountCall(void* data) {
    ++g_calls;
    if (data)
        static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

class KeyState : public ::testing::Test {
protected:
    void SetUp() override {
        // Removed before the clear, because clearing held keys calls back. The counter is reset
        // last, so each test starts at zero.
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
        g_calls = 0;
    }
    void TearDown() override {
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
    }
    static KeyStateSet Poll() {
        KeyStateSet keys;
        pollEventKeystates(keys);
        return keys;
    }
};

// A poll sees only what is held at that moment, so a quick tap is lost to it. The two calls are
// the only sign of the tap.
TEST_F(KeyState, PressAndReleaseBetweenPollsLeaveNoTraceButCallTwice) {
    std::atomic<int> mine{0};
    setKeyChangeCallback(CountCall, &mine);
    notifyKeyPressed(QVK_SPACE);
    notifyKeyReleased(QVK_SPACE);
    EXPECT_FALSE(Poll().any());
    EXPECT_EQ(mine.load(), 2);
}

TEST_F(KeyState, CodesMapOntoTwoWordsAndOutOfRangeCodesAreIgnored) {
    setKeyChangeCallback(CountCall, nullptr);
    // A code lands in word code / 64 at bit code % 64: 64 is word 1 bit 0, 127 is word 1 bit 63,
    // and 0 is word 0 bit 0.
    notifyKeyPressed(static_cast<eQVKeyCode>(64));
    KeyStateSet keys = Poll();
    EXPECT_EQ(keys.word(0), 0u);
    EXPECT_EQ(keys.word(1), 1u);

    notifyKeyPressed(static_cast<eQVKeyCode>(127));
    notifyKeyPressed(static_cast<eQVKeyCode>(0));
    keys = Poll();
    EXPECT_EQ(keys.word(0), 1u);
    EXPECT_EQ(keys.word(1), (uint64_t(1) << 63) | 1u);
    EXPECT_EQ(g_calls.load(), 3);

    // 128 is the first code past the two words. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    for (int code : {128, 129, 1000, -1, -64, -2147483647 - 1, 2147483647}) {
        notifyKeyPressed(static_cast<eQVKeyCode>(code));
        notifyKeyReleased(static_cast<eQVKeyCode>(code));
    }
    EXPECT_EQ(Poll(), keys);
    EXPECT_EQ(g_calls.load(), 3) << "ignored codes change nothing, so nobody is woken";
}

TEST_F(KeyState, ClearCallsBackOnlyWhenSomethingWasHeld) {
    setKeyChangeCallback(CountCall, nullptr);
    ClearEventKeystates();
    EXPECT_EQ(g_calls.load(), 0);

    notifyKeyPressed(QVK_A);
    notifyKeyPressed(QVK_PRTSCR);
    ClearEventKeystates();
    // Two presses and one clear: the clear calls once, however many keys it drops.
    EXPECT_EQ(g_calls.load(), 3);
    EXPECT_FALSE(Poll().any());
}

TEST_F(KeyState, KeysPressedWithoutACallbackAreStillRecorded) {
    notifyKeyPressed(QVK_LEFT);
    KeyStateSet keys = Poll();
    EXPECT_TRUE(keys.test(QVK_LEFT));
    EXPECT_FALSE(keys.test(QVK_RIGHT));
    EXPECT_EQ(g_calls.load(), 0);
    notifyKeyReleased(QVK_LEFT);
    EXPECT_FALSE(Poll().test(QVK_LEFT));
}

// A reporting thread and a polling thread at once (the ThreadSanitizer pass
// checks the locking). Each copy must be a state the reporter really had:
// it holds key 5 and key 100 together, pressing both before releasing both.
TEST_F(KeyState, ReportingAndPollingThreadsTogether) {
    std::atomic<int> wakes{0};
    setKeyChangeCallback(CountCall, &wakes);
    std::atomic<bool> done{false};
    const int kRounds = 20000;
    std::thread reporter([&] {
        for (int i = 0; i < kRounds; ++i) {
            notifyKeyPressed(static_cast<eQVKeyCode>(5));
            notifyKeyPressed(static_cast<eQVKeyCode>(100));
            // The code runs from 10 to 89, so this extra traffic never touches the two keys being
            // checked.
            notifyKeyPressed(static_cast<eQVKeyCode>(10 + i % 80)); // never 5 or 100
            notifyKeyReleased(static_cast<eQVKeyCode>(10 + i % 80));
            notifyKeyReleased(static_cast<eQVKeyCode>(100));
            notifyKeyReleased(static_cast<eQVKeyCode>(5));
            // Every key has been released by now, so this clear takes part in the locking but adds
            // no call to the count.
            if (i % 1000 == 0)
                ClearEventKeystates();
        }
        done = true;
    });
    int polls = 0, impossible = 0;
    // The deadline ends only the polling loop; the join below still waits for the reporter.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // Key 5 lies in word 0 and key 100 in word 1, so a copy that took its words at different
        // moments could show 100 without 5.
        KeyStateSet keys = Poll();
        ++polls;
        // 100 is pressed after 5 and released before it.
        if (keys.test(static_cast<eQVKeyCode>(100)) && !keys.test(static_cast<eQVKeyCode>(5)))
            ++impossible;
    }
    reporter.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(impossible, 0) << "of " << polls << " copies";
    EXPECT_FALSE(Poll().any());
    // Three presses and three releases a round give 20000 * 6 = 120000 calls.
    EXPECT_GE(wakes.load(), kRounds * 6);
}

} // namespace
