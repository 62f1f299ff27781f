// The limiter of lines that repeat at a packet's rate: one line a second,
// the count of the held-back ones in the next line, the clock's wrap, lines
// under the threshold, separate call sites, and many threads at once.
#include "log/QVLogRepeatLimit.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vltest::LogCapture;
using vltest::ManualTimeProvider;

TEST(RepeatLimit, OneLineAnIntervalAndTheNextSaysHowManyWereHeldBack) {
    struct Step {
        uint32_t advanceMs; // before the call
        const char* written; // the message logged by the call, null: none
    };
    // Each call logs "packet <n>", n counting the calls from 1.
    const Step steps[] = {
        {0, "packet 1"},
        {10, nullptr},
        {500, nullptr},
        {489, nullptr}, // 999 ms after the first
        {1, "packet 5 (and 3 more like it in the last 1.0 s)"},
        {999, nullptr},
        {1, "packet 7 (and 1 more like it in the last 1.0 s)"},
        {5000, "packet 8"}, // nothing held back: the plain line
        {2500, "packet 9"},
        {0, nullptr},
        {3250, "packet 11 (and 1 more like it in the last 3.2 s)"},
    };
    LogCapture log;
    ManualTimeProvider clock(1000);
    QVLogRepeatLimit limit(1000, &clock);
    int n = 0;
    for (const Step& step : steps) {
        clock.Advance(step.advanceMs);
        log.Clear();
        limit.Line(ERROR, "packet %d", ++n);
        const std::vector<std::string> lines = log.Messages();
        if (step.written == nullptr) {
            EXPECT_TRUE(lines.empty()) << "call " << n << " logged '" << lines.front() << "'";
        } else {
            ASSERT_EQ(lines.size(), 1u) << "call " << n << " expected '" << step.written << "'";
            EXPECT_EQ(lines[0], step.written) << "call " << n;
            EXPECT_NE(log.Lines()[0].find(" ERROR : QVLog : "), std::string::npos) << log.Lines()[0];
        }
    }
    EXPECT_EQ(limit.HeldBack(), 0u);
}

TEST(RepeatLimit, TheIntervalHoldsAcrossTheClocksWrap) {
    LogCapture log;
    ManualTimeProvider clock(0xFFFFFF00u);
    QVLogRepeatLimit limit(1000, &clock);
    limit.Line(WARNING, "first");
    clock.Advance(0x200); // 512 ms later, past the wrap
    limit.Line(WARNING, "held");
    clock.Advance(488);
    limit.Line(WARNING, "second");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"first", "second (and 1 more like it in the last 1.0 s)"}));
}

TEST(RepeatLimit, LinesUnderTheThresholdAreNeitherLoggedNorCounted) {
    LogCapture log(WARNING);
    ManualTimeProvider clock;
    QVLogRepeatLimit limit(1000, &clock);
    limit.Line(WARNING, "shown");
    limit.Line(INFO, "below");
    limit.Line(INFO, "below");
    EXPECT_EQ(limit.HeldBack(), 0u);
    limit.Line(WARNING, "counted");
    EXPECT_EQ(limit.HeldBack(), 1u);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"shown"});
}

// The macro's limiters live as long as the process, on the real clock: a
// second's wait first, so that a repetition of this test in the same
// process starts with both sites free.
TEST(RepeatLimit, EachCallSiteOfTheMacroHasItsOwnLimit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
        QVLOG_LINE_LIMITED(ERROR, "site one %d", i);
        QVLOG_LINE_LIMITED(CRITICAL, "site two %d", i);
    }
    if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(900)) {
        // (A repetition's first lines carry the count held back before.)
        const std::vector<std::string> lines = log.Messages();
        ASSERT_EQ(lines.size(), 2u) << log.Dump();
        EXPECT_EQ(lines[0].rfind("site one 0", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("site two 0", 0), 0u) << lines[1];
    } else {
        // A machine too loaded for fifty calls in a second: a later line of
        // each site may come, with its count.
        EXPECT_EQ(log.Count("site one"), log.Count("site two")) << log.Dump();
    }
}

// Four threads on one limiter with the clock standing still: one line, and
// every other call counted; the next line once the clock moves says so.
TEST(RepeatLimit, ThreadsRacingForOneSlotWriteOnceAndCountTheRest) {
    constexpr int kThreads = 4, kCalls = 5000;
    LogCapture log;
    ManualTimeProvider clock;
    QVLogRepeatLimit limit(1000, &clock);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&limit] {
            for (int i = 0; i < kCalls; ++i)
                limit.Line(ERROR, "no decoder");
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(log.Count("no decoder"), 1u) << log.Dump();
    EXPECT_EQ(limit.HeldBack(), static_cast<uint32_t>(kThreads * kCalls - 1));
    clock.Advance(1500);
    limit.Line(ERROR, "no decoder");
    EXPECT_EQ(log.Messages().back(), "no decoder (and 19999 more like it in the last 1.5 s)");
}

} // namespace
