/*
 * Checks that the two clock functions agree with each other and with system_clock. One gives
 * seconds as a double, the other whole milliseconds, so seconds are multiplied by 1000 before
 * comparing.
 */
#include "kite/base/TimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

TEST(TimeUtils, BothReadTheWallClock) {
    for (int i = 0; i < 100; ++i) {
        double before = kite2d::utils::gettime();
        std::int64_t ms = kite2d::utils::getTimeInMilliseconds();
        double after = kite2d::utils::gettime();
        // The extra 1.0 allows for the fraction lost when time is cut to whole milliseconds.
        ASSERT_GE(static_cast<double>(ms) + 1.0, std::floor(before * 1000.0)) << "ms " << ms << " before " << before;
        ASSERT_LE(static_cast<double>(ms), after * 1000.0) << "ms " << ms << " after " << after;
    }
    auto sys =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_NEAR(static_cast<double>(kite2d::utils::getTimeInMilliseconds()), static_cast<double>(sys), 1000.0);
}

} // namespace
