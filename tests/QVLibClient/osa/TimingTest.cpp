// FPS counters, timing trackers and frame timers, on a manual clock.
#include "osa/FPSStats.h"
#include "osa/FrameTimers.h"
#include "log/QVLogTopics.h"
#include "osa/TimingTracker.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using vltest::LogCapture;
using vltest::ManualTimeProvider;

TEST(FPSStatsTest, EventsCloseSecondsAndSilentSecondsCloseWithZero) {
    FPSStats fps;
    const uint32_t t0 = 50000;
    for (int i = 0; i < 30; ++i)
        fps.FrameArrived(t0 + static_cast<uint32_t>(i) * 30);
    EXPECT_EQ(fps.Get(STATS_MIN_EVER), 0.0f) << "no second closed yet";
    EXPECT_EQ(fps.Get(STATS_AVERAGE), 0.0f);

    fps.FrameArrived(t0 + 1500);
    EXPECT_EQ(fps.Get(STATS_LAST), 30.0f);
    EXPECT_EQ(fps.Get(STATS_AVERAGE), 30.0f);

    fps.FrameArrived(t0 + 1500 + 3100);
    // Closed now: 30, then 1, 0, 0.
    struct Case {
        STATS_VALUE v;
        float want;
    };
    for (Case c : {Case{STATS_LAST, 0}, Case{STATS_MIN_EVER, 0}, Case{STATS_MAX_EVER, 30}, Case{STATS_MIN, 0},
                   Case{STATS_MAX, 30}, Case{STATS_AVERAGE, 31.0f / 4}})
        EXPECT_FLOAT_EQ(fps.Get(c.v), c.want) << "selector " << c.v;
    EXPECT_EQ(fps.GetRepeatCount(), 2u) << "two silent seconds in a row";
}

TEST(FPSStatsTest, RingKeepsTenSecondsAndReadsTheProvider) {
    ManualTimeProvider clock(7000);
    FPSStats fps;
    fps.SetTimeProvider(&clock);
    // Seconds with 1..12 events: the ring keeps the last ten (3..12).
    for (int sec = 1; sec <= 12; ++sec) {
        for (int i = 0; i < sec; ++i) {
            fps.FrameArrived(); // 0: reads the clock
            clock.Advance(static_cast<uint32_t>(1000 / sec) - 1);
        }
        clock.Set(7000 + static_cast<uint32_t>(sec) * 1000);
    }
    fps.FrameArrived();
    EXPECT_FLOAT_EQ(fps.Get(STATS_AVERAGE), 7.5f) << "mean of 3..12";
    EXPECT_EQ(fps.Get(STATS_MIN), 3.0f);
    EXPECT_EQ(fps.Get(STATS_MAX), 12.0f);
    EXPECT_EQ(fps.Get(STATS_MIN_EVER), 1.0f);
}

TEST(FPSStatsTest, EarlierSampleIsWarnedAndCountedAtTheSecondStart) {
    LogCapture log;
    FPSStats fps;
    fps.FrameArrived(10000);
    fps.FrameArrived(9000);
    EXPECT_TRUE(log.Contains("FPSStats supplied sample with lower time than update time."));
    fps.FrameArrived(11000);
    EXPECT_EQ(fps.Get(STATS_LAST), 2.0f) << "the early sample belongs to the open second";
}

TEST(FPSStatsTest, CountsAcrossTheClockWrapAndSurvivesLongGaps) {
    FPSStats fps;
    fps.FrameArrived(0xFFFFFF00u);
    fps.FrameArrived(0xFFFFFF80u);
    fps.FrameArrived(0x00000300u); // 1024 ms later, after the wrap
    EXPECT_EQ(fps.Get(STATS_LAST), 2.0f);
    fps.FrameArrived(0x00000300u + 2000000000u); // weeks of silence: bounded work
    EXPECT_EQ(fps.Get(STATS_LAST), 0.0f);
    EXPECT_EQ(fps.Get(STATS_MAX), 0.0f) << "the ring is all silent seconds now";
    EXPECT_EQ(fps.GetRepeatCount(), 1999999u);
}

TEST(FPSStatsTest, UnsupportedSelectorsAreRefused) {
    LogCapture log;
    FPSStats fps;
    for (int v : {4, 7}) {
        EXPECT_EQ(fps.Get(static_cast<STATS_VALUE>(v)), 0.0f);
        EXPECT_TRUE(log.Contains("FPSGet: Asked for unsupported stat type: " + std::to_string(v)));
    }
}

TEST(TimingTrackerTest, StepsLagsAndClearing) {
    TimingTracker t("Test", 6);
    t.recordEventTimeInternal(7, 5, 1200);
    EXPECT_TRUE(t.entryTimeExists(7, 5));
    EXPECT_FALSE(t.entryTimeExists(7, 0));
    EXPECT_EQ(t.getLagInternal(7, 5), 0u) << "no lag before step 0 is recorded";
    t.recordEventTimeInternal(7, 0, 1000);
    EXPECT_EQ(t.getLagInternal(7, 5), 200u);
    EXPECT_EQ(t.getEarliestTime(7), 1000u);
    EXPECT_EQ(t.getEventTime(8, 0), 0u);
    EXPECT_EQ(t.getEventTime(7, 6), 0u) << "step beyond the vector";
    t.recordEventTimeInternal(7, 9, 5); // out of range: ignored
    t.clearEventTime(7);
    EXPECT_FALSE(t.entryTimeExists(7, 5));
    EXPECT_EQ(t.getEventTime(7, 0), 0u);
}

TEST(TimingTrackerTest, LagAcrossTheWrapAndBackwardsLag) {
    LogCapture log;
    TimingTracker t("Test", 3);
    t.recordEventTimeInternal(1, 0, 0xFFFFFFF0u);
    t.recordEventTimeInternal(1, 2, 0x10u);
    EXPECT_EQ(t.getLagInternal(1, 2), 32u) << "lag across the clock wrap";
    EXPECT_FALSE(log.Contains("less than the start time"));
    t.recordEventTimeInternal(2, 0, 5000);
    t.recordEventTimeInternal(2, 1, 4990);
    EXPECT_EQ(t.getLagInternal(2, 1), 0u);
    EXPECT_TRUE(log.Contains("Timing 2 end time (4990) is less than the start time (5000). Hope the clock wrapped."));
}

TEST(TimingTrackerTest, RotationKeepsBetweenOneAndTwoThousandEntries) {
    TimingTracker t("Test", 2);
    for (uint32_t e = 1; e <= 1000; ++e)
        t.recordEventTimeInternal(e, 0, e);
    t.recordEventTimeInternal(1001, 0, 1001); // rotates
    for (uint32_t e : {1u, 500u, 1000u, 1001u})
        EXPECT_EQ(t.getEventTime(e, 0), e) << "entry " << e << " after one rotation";
    t.recordEventTimeInternal(3, 1, 33); // updated where it lives (previous table)
    EXPECT_EQ(t.getLagInternal(3, 1), 30u);
    for (uint32_t e = 1002; e <= 2000; ++e)
        t.recordEventTimeInternal(e, 0, e);
    EXPECT_EQ(t.getEventTime(3, 1), 33u) << "the current table holds 1000 entries: not rotated yet";
    t.recordEventTimeInternal(2001, 0, 2001); // second rotation
    EXPECT_EQ(t.getEventTime(3, 0), 0u) << "entry 3 must be gone after the second rotation";
    EXPECT_EQ(t.getEventTime(1500, 0), 1500u);
}

TEST(TimingTrackerTest, TimelineLine) {
    LogCapture log;
    LOG_INPUT_LAG = INFO;
    InputTimingTracker t;
    t.recordEventTime(42, MESSAGE_GENERATED, 1000);
    t.recordEventTime(42, MESSAGE_PROCESSED, 1003);
    t.recordEventTime(42, FRAME_GENERATED, 1020);
    t.recordEventTime(42, FRAME_RECEIVED, 1015); // out of order
    t.recordEventTime(42, FRAME_DISPLAYED, 1040);
    t.logEvents(INFO, 99, "Input Event Lifetime", INPUT_EVENT_STEP_NAMES);
    LOG_INPUT_LAG = NONE;
    EXPECT_EQ(t.GetLastLoggedEntry(), 42u);
    EXPECT_EQ(t.getLag(42, FRAME_DISPLAYED), 40u);
    const std::string want = "Input Event Lifetime :       42 : 1000 , MESSAGE_PROCESSED :    3          1003 , "
                             "EMULATOR_PICKUP : ----    ---- , FRAME_GENERATED :   17          1020 , "
                             "FRAME_RECEIVED : 4294967291          1015 , FRAME_DISPLAYED :   25          1040 : "
                             "Total :   40";
    EXPECT_EQ(log.Count(want), 1u) << "timeline not found; got:\n"
                                   << (log.Messages().empty() ? "" : log.Messages().back());
    EXPECT_TRUE(log.Contains("Frame order confusion. Stage'FRAME_RECEIVED' has earlier time (1015) than later "
                             "stage 'FRAME_GENERATED' (1020)"));
    EXPECT_TRUE(log.Contains("Input Event Lifetime : No items for entry '99'"));
}

TEST(TimingTrackerTest, RecordsAndReadsFromSeveralThreads) {
    TimingTracker t("Shared", 2);
    std::thread writer([&] {
        for (uint32_t e = 1; e <= 3000; ++e) {
            t.recordEventTimeInternal(e, 0, e);
            t.recordEventTimeInternal(e, 1, e + 5);
        }
    });
    uint32_t bad = 0;
    for (uint32_t e = 1; e <= 3000; ++e) {
        uint32_t lag = t.getLagInternal(e, 1);
        if (lag != 0 && lag != 5)
            ++bad;
    }
    writer.join();
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(t.getLagInternal(2999, 1), 5u);
}

TEST(FrameRcvTimerTest, MapsStreamTimestampsAcrossTheWrap) {
    struct Case {
        const char* name;
        uint16_t first, second;
        int64_t wantDelta;
    };
    const Case cases[] = {
        {"wrap", 0xFFF0, 0x0010, 0x20},
        {"into the upper half", 0x7FFF, 0x9000, 0x1001},
        {"straggler from before a wrap", 0x7FFF, 0xC100, 0xC100 - 0x7FFF - 0x10000},
        {"repeat", 0x1234, 0x1234, 0},
    };
    for (const Case& c : cases) {
        ManualTimeProvider clock(100000);
        CQVFrameRcvTimer timer;
        timer.SetTimeProvider(&clock);
        const uint32_t a = timer.CalculateFrameTimestamp(c.first);
        EXPECT_EQ(a, 100000u) << c.name << ": first result is the clock";
        const uint32_t b = timer.CalculateFrameTimestamp(c.second);
        EXPECT_EQ(static_cast<int64_t>(static_cast<int32_t>(b - a)), c.wantDelta) << c.name;
    }
}

TEST(FrameRcvTimerTest, KeepsCountingThroughSeveralWraps) {
    ManualTimeProvider clock(5000);
    CQVFrameRcvTimer timer;
    timer.SetTimeProvider(&clock);
    const uint32_t start = timer.CalculateFrameTimestamp(0);
    uint32_t stream = 0;
    for (int i = 1; i <= 1000; ++i) { // 1000 steps of 500 ms: about 7.6 wraps
        stream += 500;
        const uint32_t got = timer.CalculateFrameTimestamp(static_cast<uint16_t>(stream));
        ASSERT_EQ(got - start, stream) << "step " << i;
    }
}

TEST(FrameGenTimerTest, VideoStepsByTheFramePeriodAndResyncsOnDrift) {
    ManualTimeProvider clock(1000);
    CQVFrameGenTimerVideo timer;
    timer.SetTimeProvider(&clock);
    timer.SetFrameRate(60, 1);
    EXPECT_FLOAT_EQ(timer.GetFramePeriodMS(), 1000.0f / 60.0f);
    EXPECT_EQ(timer.CalculateFrameTimestamp(), 0u);
    std::vector<uint16_t> got;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(17);
        got.push_back(timer.CalculateFrameTimestamp());
    }
    EXPECT_EQ(got, (std::vector<uint16_t>{16, 33, 50})) << "16.67 ms steps with the fraction carried";
    clock.Advance(500); // stall: the clock wins
    EXPECT_EQ(timer.CalculateFrameTimestamp(), 551u);

    CQVFrameGenTimerVideo noRate;
    noRate.SetTimeProvider(&clock);
    noRate.SetFrameRate(0, 1);
    EXPECT_EQ(noRate.GetFramePeriodMS(), 0.0f);
    noRate.CalculateFrameTimestamp();
    clock.Advance(40);
    EXPECT_EQ(noRate.CalculateFrameTimestamp(), 40u) << "without a rate the clock is used";
}

TEST(FrameGenTimerTest, AudioStepsBySamples) {
    ManualTimeProvider clock(0);
    CQVFrameGenTimerAudio timer;
    timer.SetTimeProvider(&clock);
    timer.SetFrequency(48000);
    EXPECT_EQ(timer.CalculateFrameTimestamp(480), 0u);
    clock.Advance(10);
    EXPECT_EQ(timer.CalculateFrameTimestamp(480), 10u);
    clock.Advance(10);
    EXPECT_EQ(timer.CalculateFrameTimestamp(480), 20u);
    timer.SetFrequency(0);
    EXPECT_EQ(timer.GetMSPerSample(), 0.0f);
}

} // namespace
