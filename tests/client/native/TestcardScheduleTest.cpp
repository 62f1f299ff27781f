// The test card's schedule: due times on a fixed grid from the start, late
// frames drawn once, the wrap of the clock, and a clock that jumps.
#include "client/native/TestcardSchedule.h"

#include <gtest/gtest.h>

namespace {

using VorteluneConnection::TestcardSchedule;

TEST(TestcardSchedule, DueTimesFollowTheRateFromTheStart) {
    TestcardSchedule s(1000, 30.0f);
    EXPECT_EQ(s.Next(), 1033u);
    EXPECT_FALSE(s.IsDue(1032));
    EXPECT_EQ(s.WaitMs(1020), 13u);
    EXPECT_TRUE(s.IsDue(1033));
    EXPECT_EQ(s.WaitMs(1033), 0u);
    s.FrameDrawn(1033);
    EXPECT_EQ(s.Next(), 1066u); // 2 x 33.33, not 33 + 33
    s.FrameDrawn(1066);
    EXPECT_EQ(s.Next(), 1100u); // the grid does not drift
    EXPECT_EQ(s.Count(), 3u);
}

TEST(TestcardSchedule, ALateFrameIsDrawnOnceAndTheScheduleSkipsAhead) {
    TestcardSchedule s(0, 10.0f); // every 100 ms
    ASSERT_TRUE(s.IsDue(1050));
    s.FrameDrawn(1050); // 10 frames were due; one is drawn
    EXPECT_EQ(s.Next(), 1100u);
    EXPECT_EQ(s.Count(), 11u);
    EXPECT_FALSE(s.IsDue(1099));
    // Exactly on a due time: that one counts as past.
    ASSERT_TRUE(s.IsDue(1300));
    s.FrameDrawn(1300);
    EXPECT_EQ(s.Next(), 1400u);
}

TEST(TestcardSchedule, AcrossTheClockWrap) {
    const uint32_t start = 0xFFFFFFF0u;
    TestcardSchedule s(start, 50.0f); // every 20 ms
    EXPECT_EQ(s.Next(), 4u);
    EXPECT_FALSE(s.IsDue(0xFFFFFFFFu));
    EXPECT_EQ(s.WaitMs(0xFFFFFFFFu), 5u);
    EXPECT_TRUE(s.IsDue(4));
    s.FrameDrawn(10);
    EXPECT_EQ(s.Next(), 24u);
}

TEST(TestcardSchedule, AClockThatJumpsBackRestartsTheGrid) {
    TestcardSchedule s(50000000, 25.0f);
    // Now far before the due time: a jump, not a long wait.
    EXPECT_TRUE(s.IsDue(1000));
    s.FrameDrawn(1000);
    EXPECT_EQ(s.Next(), 1040u);
    EXPECT_FALSE(s.IsDue(1039));
}

TEST(TestcardSchedule, SlowAndFastRates) {
    TestcardSchedule slow(0, 0.5f);
    EXPECT_EQ(slow.Next(), 2000u);
    TestcardSchedule fast(0, 1000.0f);
    EXPECT_EQ(fast.Next(), 1u);
    fast.FrameDrawn(1);
    EXPECT_EQ(fast.Next(), 2u);
}

} // namespace
