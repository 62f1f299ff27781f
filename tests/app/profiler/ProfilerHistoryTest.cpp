// The history ring: where steps land, which rows the scrubber and the
// scrolled graphs show, and how many rows a saved file holds.
#include "app/profiler/ProfilerHistory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vortelune::profiler;

namespace {

// Numbers its steps from 1 on each call: step i writes i + 1 into column 0 and stamps it (i + 1) *
// 16.
void RecordSteps(ProfilerHistory& h, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t values[1] = {static_cast<uint32_t>(i + 1)};
        h.Record(values, 1, static_cast<uint32_t>(i + 1) * 16);
    }
}

} // namespace

TEST(ProfilerHistory, TheFirstStepGoesToRowOneAndRowZeroWaitsForTheWrap) {
    ProfilerHistory h;
    h.ResetLive();
    ASSERT_EQ(h.rowCount, 1800u);
    ASSERT_EQ(h.columns.size(), 1800u * 33);

    const std::vector<uint32_t> steps(40, 7); // more than a row holds
    EXPECT_EQ(h.Record(steps.data(), steps.size(), 16), 1u);
    EXPECT_EQ(h.Row(1)[32], 7u) << "33 columns taken";
    EXPECT_EQ(h.Row(2)[0], 0u) << "nothing past the row";
    EXPECT_EQ(h.stamps[1], 16u);

    RecordSteps(h, 1798); // rows 2 to 1799
    EXPECT_EQ(h.latestRow, 1799u);
    EXPECT_FALSE(h.wrapped);
    EXPECT_EQ(h.Row(0)[0], 0u);

    const uint32_t last[2] = {99, 98};
    EXPECT_EQ(h.Record(last, 2, 5), 0u) << "step 1800 overwrites the oldest row";
    EXPECT_TRUE(h.wrapped);
    EXPECT_EQ(h.Row(0)[0], 99u);
    EXPECT_EQ(h.Row(0)[2], 0u) << "a short step vector leaves the rest of the row zero";
}

// A ring that has not wrapped saves latestRow + 1 rows but never fewer than 321, so 5 steps still
// save 321 and 1000 steps save 1001. Step 1800 lands in row 0, where the latest row alone would
// suggest a nearly empty ring, so the wrap has to count as 1800 rows.
TEST(ProfilerHistory, RowsToSaveHoldEveryRecordedRowAndAtLeastOneScreen) {
    struct Case {
        int steps;
        uint32_t rows;
    } cases[] = {
        {5, 321}, // latest row 5: rows 0 to 320
        {320, 321}, // latest row 320
        {321, 322}, // latest row 321 is kept too
        {1000, 1001}, // rows 0 to 1000, the latest included
        {1799, 1800}, {1800, 1800}, // wrapped to row 0: the whole ring
        {2500, 1800},
    };
    for (const Case& c : cases) {
        ProfilerHistory h;
        h.ResetLive();
        RecordSteps(h, c.steps);
        EXPECT_EQ(h.RowsToSave(), c.rows) << c.steps << " steps, latest row " << h.latestRow;
    }
}

TEST(ProfilerHistory, TheScrubbedRowAndTheViewEndWrapOnceLiveAndClampWhenLoaded) {
    ProfilerHistory h;
    h.ResetLive();
    h.viewEnd = 10;
    EXPECT_EQ(h.ScrubbedRow(319), 10u);
    // Position 319 is the view end and position 0 lies 319 rows before it: 10 - 319 is -309, which
    // wraps to row 1491.
    EXPECT_EQ(h.ScrubbedRow(0), 1800u + 10 - 319);
    // One row before scrub position 0, here row 1490, because the graphs stop just short of the
    // view end.
    EXPECT_EQ(h.FirstShownRow(), 1800u + 10 - 320);
    // 10 - 11 gives -1, which wraps to 1799; the +2 below then passes the end, and 1801 becomes 1.
    h.MoveViewEnd(-11, false);
    EXPECT_EQ(h.viewEnd, 1799u);
    h.MoveViewEnd(+2, false);
    EXPECT_EQ(h.viewEnd, 1u);

    ProfilerHistory loaded;
    loaded.Adopt(std::vector<uint32_t>(400 * 33, 1), std::vector<uint32_t>(400, 2));
    EXPECT_EQ(loaded.rowCount, 400u);
    EXPECT_EQ(loaded.latestRow, 399u);
    loaded.MoveViewEnd(0, true);
    EXPECT_EQ(loaded.viewEnd, 399u);
    EXPECT_EQ(loaded.FirstShownRow(), 79u) << "the graphs show rows 79 to 398";
    loaded.MoveViewEnd(+5, true);
    EXPECT_EQ(loaded.viewEnd, 399u) << "never past the last row";
    // The lower limit is 320 because the first shown row is viewEnd - 320, which reaches row 0
    // there and would go negative below it.
    loaded.MoveViewEnd(-1000, true);
    EXPECT_EQ(loaded.viewEnd, 320u) << "never before one screen";
}
