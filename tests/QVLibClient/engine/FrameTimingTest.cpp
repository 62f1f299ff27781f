// Frame timing: the old-frame rule of the step table, packet arrival steps
// and burstiness, the sync-offset review and the once-a-second video
// efficiency, on a clock the test moves.
#include "engine/QVFrameTiming.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Shows frame `frame` with draw begin at t and swap at t + drawToSwap.
void ShowFrame(FrameTimingTracker& tracker, uint16_t frame, uint32_t t, uint32_t drawToSwap) {
    tracker.RecordEventTime(frame, FIRST_PACKET_ARRIVAL, t - 20);
    tracker.RecordEventTime(frame, FRAME_DECODED, t - 10);
    tracker.RecordEventTime(frame, GL_DRAW_BEGIN, t);
    tracker.RecordEventTime(frame, GL_BUFFER_SWAP, t + drawToSwap);
}

TEST(FrameTimingTracker, OldFrameRuleAroundTheLastDisplayedFrame) {
    FrameTimingTracker tracker;
    // Nothing shown yet: the last displayed frame is 0, so frame 0 is old.
    EXPECT_FALSE(tracker.RecordEventTime(0, FRAME_DECODED, 100));
    EXPECT_TRUE(tracker.RecordEventTime(1, FRAME_DECODED, 100));

    ShowFrame(tracker, 5000, 1000, 3);
    ASSERT_EQ(tracker.GetLastDisplayedFrame(), 5000u);
    struct Case {
        uint16_t frame;
        bool recorded;
    };
    const Case cases[] = {{4001, false}, {4500, false}, {5000, false}, {4000, true},
                          {1, true},     {5001, true},  {65000, true}};
    for (const Case& c : cases)
        EXPECT_EQ(tracker.RecordEventTime(c.frame, FRAME_DECODED, 2000), c.recorded) << "frame " << c.frame;

    // After frame 100, frames 0..100 are old and 65000 (a wrap) is recorded.
    FrameTimingTracker wrapped;
    ShowFrame(wrapped, 100, 1000, 3);
    EXPECT_FALSE(wrapped.RecordEventTime(0, FRAME_DECODED, 2000));
    EXPECT_FALSE(wrapped.RecordEventTime(100, FRAME_DECODED, 2000));
    EXPECT_TRUE(wrapped.RecordEventTime(65000, FRAME_DECODED, 2000));
}

TEST(FrameTimingTracker, SecondSwapOfAFrameCountsInTheRateOnly) {
    enginetest::FakeClock clock;
    clock.Set(10000);
    FrameTimingTracker tracker;
    tracker.SetTimeProvider(&clock);
    for (int i = 0; i < 4; ++i)
        ShowFrame(tracker, static_cast<uint16_t>(10 + i), 10000 + 16 * i, 4);
    // Frame 13 swapped again: rejected as old but counted as displayed.
    EXPECT_FALSE(tracker.RecordEventTime(13, GL_BUFFER_SWAP, 10070));
    // 4 swaps plus the repeat in the first second, closed by a later one.
    EXPECT_FALSE(tracker.RecordEventTime(12, GL_BUFFER_SWAP, 11100));
    EXPECT_EQ(tracker.GetFPS(STATS_LAST), 5.0f);
    // The draw-to-swap window got 4 samples, not the repeats: the review
    // needs five and returns fine unchanged.
    EXPECT_EQ(tracker.ReviewSyncTimings(16, 7), 7u);
}

TEST(FrameTimingTracker, PacketArrivalStepsAndBurstiness) {
    FrameTimingTracker tracker;
    EXPECT_EQ(tracker.GetBurstiness(), 0u);
    EXPECT_TRUE(tracker.RecordFramePacketArrival(1, 1000, 1002));
    EXPECT_EQ(tracker.GetBurstiness(), 0u) << "one frame gives no arrival delta";
    // A second packet moves LAST_PACKET_QUEUED and adds no delta.
    EXPECT_FALSE(tracker.RecordFramePacketArrival(1, 1005, 1009));
    EXPECT_EQ(tracker.GetLag(1, LAST_PACKET_QUEUED), 9u);
    // After FRAME_READY_TO_SUBMIT a late packet changes nothing.
    tracker.RecordEventTime(1, FRAME_READY_TO_SUBMIT, 1010);
    EXPECT_FALSE(tracker.RecordFramePacketArrival(1, 1020, 1030));
    EXPECT_EQ(tracker.GetLag(1, LAST_PACKET_QUEUED), 9u);

    const uint32_t deltas[] = {16, 17, 16, 33, 16};
    uint32_t t = 1000;
    uint16_t frame = 2;
    for (uint32_t d : deltas) {
        t += d;
        EXPECT_TRUE(tracker.RecordFramePacketArrival(frame++, t, t + 1));
    }
    EXPECT_EQ(tracker.GetBurstiness(), 17u);
}

TEST(FrameTimingTracker, ReviewSyncTimingsStepsTowardsFourMilliseconds) {
    struct Case {
        const char* name;
        std::vector<uint32_t> drawToSwap;
        uint32_t interval;
        uint32_t fine;
        uint32_t expected;
    };
    const Case cases[] = {
        {"all 4 or 5, none above max", {4, 5, 4, 5, 5}, 16, 5, 5},
        {"all 6: one step up", {6, 6, 6, 6, 6}, 16, 5, 6},
        {"bottom too high, capped at max", {9, 9, 9, 9, 9}, 16, 12, 12},
        {"one sample 3: one step down", {4, 3, 5, 4, 4}, 16, 5, 4},
        {"fine 0 and one sample 3 wraps to max - 1", {4, 3, 5, 4, 4}, 16, 0, 11},
        {"lo 4 with a sample 13", {4, 13, 5, 4, 4}, 16, 5, 4},
        {"lo 4 with a sample 13 and fine 0", {4, 13, 5, 4, 4}, 16, 0, 12},
        {"no frame period", {3, 3, 3, 3, 3}, 0, 5, 5},
        {"a 1 ms period", {3, 3, 3, 3, 3}, 1, 5, 5},
    };
    for (const Case& c : cases) {
        FrameTimingTracker tracker;
        uint32_t t = 1000;
        uint16_t frame = 1;
        for (uint32_t d : c.drawToSwap) {
            ShowFrame(tracker, frame++, t, d);
            t += 16;
        }
        EXPECT_EQ(tracker.ReviewSyncTimings(c.interval, c.fine), c.expected) << c.name;
    }
    FrameTimingTracker fewer;
    ShowFrame(fewer, 1, 1000, 3);
    EXPECT_EQ(fewer.ReviewSyncTimings(16, 5), 5u) << "fewer than five samples";
}

TEST(FrameTimingTracker, FastDisplayRateWarns) {
    enginetest::CaptureLog log;
    FrameTimingTracker tracker;
    tracker.ReviewSyncTimings(4, 0);
    EXPECT_EQ(log.Count("Frame rate seems to be reporting 250Hz+. I worry.", "WARNING"), 1);
}

class VideoEfficiency : public ::testing::Test {
protected:
    enginetest::FakeClock clock;
    VideoEfficiencyStats stats{&clock, 60.0};

    // `given` decoder frames (numbers from next) and `shown` displays
    // spread over one second.
    void Second(int given, int shown) {
        const uint32_t start = clock.GetTimeMS();
        for (int i = 0; i < given; ++i) {
            clock.Set(start + static_cast<uint32_t>(i * 1000 / (given + 1)));
            stats.DecoderFrameArrived(next);
            next = next == 65535 ? 1 : static_cast<uint16_t>(next + 1);
        }
        for (int i = 0; i < shown; ++i)
            stats.NewFrameDisplayed();
        clock.Set(start + 1000);
    }
    uint16_t next = 1;
};

TEST_F(VideoEfficiency, ShownAgainstGivenPerSecond) {
    // The first interval starts at the first call; frame numbers start at 1.
    Second(60, 30);
    Second(30, 30);
    Second(0, 0);
    EXPECT_FLOAT_EQ(stats.Get(STATS_LAST), 0.0f);
    EXPECT_FLOAT_EQ(stats.Get(STATS_MAX), 1.0f);
    EXPECT_FLOAT_EQ(stats.Get(STATS_MIN), 0.0f);
    // 0.5 + 1.0 + 0 over three seconds.
    EXPECT_FLOAT_EQ(stats.Get(STATS_AVERAGE), 0.5f);
}

TEST_F(VideoEfficiency, SilentSecondsAddZerosWhenTheNextCallComes) {
    Second(30, 30);
    clock.Advance(2000);
    EXPECT_FLOAT_EQ(stats.Get(STATS_AVERAGE), 1.0f / 3.0f) << "1.0 then two zeros";
}

TEST_F(VideoEfficiency, StreamStartingHighAndWrappingScoresOne) {
    // 65530..65535 then 1..4: ten frames given, ten shown.
    next = 65530;
    Second(10, 10);
    EXPECT_FLOAT_EQ(stats.Get(STATS_LAST), 1.0f) << "counted from the frame before the first one given";
}

TEST_F(VideoEfficiency, FrameNumberWrapAndZeroDisplayRate) {
    next = 65500;
    stats.DecoderFrameArrived(65499);
    clock.Advance(1000);
    stats.Get(STATS_LAST); // closes the first second
    Second(60, 60); // 65500 .. 65535, 1 .. 24
    EXPECT_FLOAT_EQ(stats.Get(STATS_LAST), 1.0f);
    stats.SetDisplayFrameRate(0.0);
    Second(10, 10);
    EXPECT_FLOAT_EQ(stats.Get(STATS_LAST), 0.0f) << "a zero display rate scores 0, not NaN";
}

} // namespace
