// The per-frame vectors built from the native client's step lags, and the
// swap interval read from the debug box.
#include "app/profiler/ProfilerStepVectors.h"

#include <gtest/gtest.h>

using namespace vortelune::profiler;

// Each duration is the lag minus the one just before it, not minus the highest so far: after 8 the
// lag 7 gives 0, and the 9 that follows gives 9 - 7 = 2.
TEST(ProfilerStepVectors, DurationsAreLagDifferencesAndALagBelowThePreviousLastsZero) {
    const uint32_t input[4] = {3, 5, 5, 12};
    const uint32_t frame[10] = {1, 2, 4, 8, 7, 9, 0, 20, 21, 30}; // 7 after 8, 0 after 9: out of order
    const ProfilerStepVectors v = MakeProfilerStepVectors(input, frame);
    // Four input durations, ten frame durations, then one closing 0.
    EXPECT_EQ(v.legacy, (std::vector<uint32_t>{3, 2, 0, 7, 1, 1, 2, 4, 0, 2, 0, 20, 1, 9, 0}));
    std::vector<uint32_t> steps(33, 0);
    const uint32_t inputDur[4] = {3, 2, 0, 7};
    const uint32_t frameDur[10] = {1, 1, 2, 4, 0, 2, 0, 20, 1, 9};
    for (int i = 0; i < 4; ++i)
        steps[1 + i] = inputDur[i];
    for (int i = 0; i < 10; ++i)
        steps[7 + i] = frameDur[i];
    EXPECT_EQ(v.steps, steps) << "columns 1-4 and 7-16, the rest 0";
}

TEST(ProfilerStepVectors, TheSwapIntervalIsTheLeadingDigitsClampedToAByte) {
    // Nothing is skipped before the digits, so " 1" gives 0, while "2x" stops at the x. The twenty
    // nines exceed 64 bits and must still clamp to 255 instead of wrapping.
    const struct {
        const char* text;
        int interval;
    } cases[] = {
        {"1", 1},  {"0", 0},     {"abc", 0},   {"", 0},       {"2x", 2},
        {" 1", 0}, {"255", 255}, {"256", 255}, {"1000", 255}, {"99999999999999999999", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSwapIntervalText(c.text), c.interval) << '"' << c.text << '"';
}
