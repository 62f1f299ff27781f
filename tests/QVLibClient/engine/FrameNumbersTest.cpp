/*
 * Pins the arithmetic of frame numbers, which run from 1 to 65535 and then return to 1, with 0
 * skipped.
 */
#include "engine/FrameNumbers.h"

#include <gtest/gtest.h>

namespace {

// Numbers repeat after 65535 values, so a lower `to` is read as a wrap: 65534 to 2 passes 65535, 1
// and 2 and gives 3, and 100 to 99 gives 65534, never -1.
TEST(FrameNumbers, Difference) {
    struct Row {
        unsigned short from, to;
        int64_t expected;
    } rows[] = {
        {10, 15, 5},   {15, 15, 0},       {65535, 1, 1},    {65534, 2, 3},
        {65535, 0, 0}, {1, 65535, 65534}, {100, 99, 65534}, {2, 1, 65534},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetFrameDifference(r.from, r.to), r.expected) << "from " << r.from << " to " << r.to;
}

// The gap must exceed 20000: 65535 to 45534 is 20001 and counts, 45535 does not.
TEST(FrameNumbers, ProbablyWrapped) {
    struct Row {
        unsigned short current, incoming;
        bool expected;
    } rows[] = {
        {20000, 0, false},     {20001, 0, true}, {19999, 0, false},     {40000, 19999, true},
        {40000, 20000, false}, {65535, 1, true}, {65535, 45535, false}, {65535, 45534, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FrameNumberProbablyWrapped(r.current, r.incoming), r.expected)
            << "current " << r.current << " incoming " << r.incoming;
}

TEST(FrameNumbers, NextWrapsFrom65535ToOneAndNeverGivesZero) {
    struct Row {
        unsigned short frame, next;
    } rows[] = {{0, 1}, {1, 2}, {65534, 65535}, {65535, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(NextFrameNumber(r.frame), r.next) << "after " << r.frame;
    // Starting at 65000, 70000 steps cross the wrap twice.
    unsigned short f = 65000;
    for (int i = 0; i < 70000; ++i) {
        f = NextFrameNumber(f);
        ASSERT_NE(f, 0) << "step " << i;
    }
    // After a wrap the difference counts the steps taken.
    EXPECT_EQ(GetFrameDifference(65530, NextFrameNumber(65535)), 6);
}

} // namespace
