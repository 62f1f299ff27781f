// RollingWindow selectors, resets and wide sums.
#include "osa/RollingWindow.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RollingWindowTest, EmptyWindowsReadTheirEmptyValues) {
    RollingWindow<int32_t, 10> health(4);
    struct Case {
        STATS_VALUE v;
        float want;
    };
    for (Case c : {Case{STATS_MIN_EVER, 4}, Case{STATS_MIN, 4}, Case{STATS_MAX, 0}, Case{STATS_MAX_EVER, 0},
                   Case{STATS_AVERAGE, 0}, Case{STATS_STD_DEV, 0}, Case{STATS_LAST, 0}})
        EXPECT_EQ(health.Get(c.v), c.want) << "health window, selector " << c.v;

    RollingWindow<float, 720> lag(0);
    for (STATS_VALUE v :
         {STATS_MIN_EVER, STATS_MAX_EVER, STATS_LAST, STATS_AVERAGE, STATS_STD_DEV, STATS_MIN, STATS_MAX})
        EXPECT_EQ(lag.Get(v), 0.0f) << "float window, selector " << v;
}

TEST(RollingWindowTest, WindowOfThreeKeepsTheLastThree) {
    RollingWindow<uint32_t, 3> w;
    for (uint32_t x : {1u, 2u, 3u, 4u})
        w.AddRollingSample(x);
    struct Case {
        STATS_VALUE v;
        float want;
    };
    for (Case c : {Case{STATS_AVERAGE, 3}, Case{STATS_MIN, 2}, Case{STATS_MAX, 4}, Case{STATS_MIN_EVER, 1},
                   Case{STATS_MAX_EVER, 4}, Case{STATS_LAST, 4}})
        EXPECT_EQ(w.Get(c.v), c.want) << "selector " << c.v;
    EXPECT_NEAR(w.Get(STATS_STD_DEV), 0.8165f, 1e-4f);
    EXPECT_EQ(w.GetCount(), 3u);
    EXPECT_EQ(w.GetSum(), 9u);
}

TEST(RollingWindowTest, RunLengthCountsEqualSamplesInARow) {
    RollingWindow<int32_t, 8> w;
    for (int x : {5, 5, 5})
        w.AddRollingSample(x);
    EXPECT_EQ(w.GetRunLength(), 3u);
    EXPECT_EQ(w.GetLast(), 5);
    w.AddRollingSample(6);
    EXPECT_EQ(w.GetRunLength(), 1u);
}

TEST(RollingWindowTest, ResetReadsEmptyAlthoughTheRingKeepsOldSamples) {
    RollingWindow<int32_t, 4> w(4);
    for (int x : {1, 2, 3})
        w.AddRollingSample(x);
    w.Reset();
    EXPECT_EQ(w.Get(STATS_MIN), 4.0f) << "old ring samples leaked into STATS_MIN";
    EXPECT_EQ(w.Get(STATS_MAX), 0.0f);
    EXPECT_EQ(w.Get(STATS_AVERAGE), 0.0f);
    EXPECT_EQ(w.Get(STATS_MAX_EVER), 0.0f);
    w.AddRollingSample(3);
    EXPECT_EQ(w.Get(STATS_MIN), 3.0f) << "only the new sample counts";
    EXPECT_EQ(w.Get(STATS_AVERAGE), 3.0f);
}

TEST(RollingWindowTest, LargeSamplesNeitherOverflowNorGiveNaN) {
    // Squares of 32-bit deltas overflow 32 and (summed) 64 bits.
    RollingWindow<uint32_t, 150> deltas;
    for (int i = 0; i < 300; ++i)
        deltas.AddRollingSample(0xFFFFFFF0u);
    EXPECT_FLOAT_EQ(deltas.Get(STATS_AVERAGE), static_cast<float>(0xFFFFFFF0u));
    const float sd = deltas.Get(STATS_STD_DEV);
    EXPECT_FALSE(std::isnan(sd));
    EXPECT_LT(sd, 1.0f) << "equal samples must have no spread";

    RollingWindow<uint64_t, 200> bytes;
    for (int i = 0; i < 500; ++i)
        bytes.AddRollingSample(i % 2 ? 3000000000ull : 1000000000ull);
    EXPECT_FLOAT_EQ(bytes.Get(STATS_AVERAGE), 2e9f);
    EXPECT_NEAR(bytes.Get(STATS_STD_DEV), 1e9f, 1e3f);

    // Identical float samples: rounding can make the variance slightly negative.
    RollingWindow<float, 720> lag;
    for (int i = 0; i < 2000; ++i)
        lag.AddRollingSample(16.7f);
    EXPECT_FALSE(std::isnan(lag.Get(STATS_STD_DEV)));
    EXPECT_GE(lag.Get(STATS_STD_DEV), 0.0f);
}

TEST(RollingWindowTest, UnknownSelectorLogsAndReadsZero) {
    vltest::LogCapture log;
    RollingWindow<int32_t, 8> w;
    w.AddRollingSample(3);
    EXPECT_EQ(w.Get(static_cast<STATS_VALUE>(7)), 0.0f);
    EXPECT_TRUE(log.Contains("Calamity! Illegal STATS_VALUE 7"));
}

TEST(RollingWindowTest, SignedSamplesCompareSigned) {
    RollingWindow<int32_t, 4> w;
    w.AddRollingSample(-5);
    w.AddRollingSample(2);
    EXPECT_EQ(w.Get(STATS_MIN), -5.0f);
    EXPECT_EQ(w.Get(STATS_MIN_EVER), -5.0f);
    EXPECT_EQ(w.Get(STATS_AVERAGE), -1.5f);
}

} // namespace
