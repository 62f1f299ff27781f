/*
 * Keeps the ring arithmetic of the step history. Record advances latestRow and overwrites old rows
 * once the ring has come round, while viewEnd moves separately, so recording does not scroll the
 * view. ResetLive or Adopt has to size the arrays before Row can be used.
 */
#include "app/profiler/ProfilerHistory.h"

#include <algorithm>

namespace vortelune::profiler {

void ProfilerHistory::ResetLive(uint32_t rows) {
    columns.assign(static_cast<size_t>(rows) * kHistoryColumns, 0);
    stamps.assign(rows, 0);
    rowCount = rows;
    latestRow = 0;
    viewEnd = 0;
    wrapped = false;
}

void ProfilerHistory::Adopt(std::vector<uint32_t> historyColumns, std::vector<uint32_t> timeStamps) {
    columns = std::move(historyColumns);
    stamps = std::move(timeStamps);
    rowCount = static_cast<uint32_t>(columns.size() / kHistoryColumns);
    stamps.resize(rowCount, 0);
    latestRow = rowCount > 0 ? rowCount - 1 : 0;
    viewEnd = latestRow;
    wrapped = true;
}

uint32_t ProfilerHistory::Record(const uint32_t* values, size_t count, uint32_t stamp) {
    if (rowCount == 0)
        return 0;
    // After ResetLive the first step goes to row 1, and row 0 stays zero until the ring comes
    // round: with 1800 rows, latestRow 1799 gives row 0 and sets wrapped.
    const uint32_t row = (latestRow + 1) % rowCount;
    if (row == 0)
        wrapped = true;
    uint32_t* out = Row(row);
    const size_t copied = std::min<size_t>(count, kHistoryColumns);
    std::copy(values, values + copied, out);
    std::fill(out + copied, out + kHistoryColumns, 0u);
    stamps[row] = stamp;
    latestRow = row;
    return row;
}

namespace {

// v wrapped once into 0..n-1 (v is within -n..2n-1 for every caller).
uint32_t WrapOnce(int64_t v, uint32_t n) {
    if (v < 0)
        v += n;
    else if (v >= static_cast<int64_t>(n))
        v -= n;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, n > 0 ? n - 1 : 0));
}

} // namespace

// With 1800 rows, view end 100 and column 0 give 100 + 0 - 319 = -219, which wraps to row 1581.
uint32_t ProfilerHistory::ScrubbedRow(int scrubColumn) const {
    return WrapOnce(static_cast<int64_t>(viewEnd) + scrubColumn - static_cast<int64_t>(kGraphColumns - 1), rowCount);
}

void ProfilerHistory::MoveViewEnd(int steps, bool loaded) {
    if (rowCount == 0)
        return;
    int64_t end = static_cast<int64_t>(viewEnd) + steps;
    // A loaded session has a real first and last row, so the view stops there instead of wrapping.
    // The lower bound of 320 keeps FirstShownRow from going below row 0; with 321 rows the view
    // end can only be 320.
    if (loaded) {
        if (end < kGraphColumns)
            end = kGraphColumns;
        if (end >= rowCount)
            end = static_cast<int64_t>(rowCount) - 1;
        viewEnd = static_cast<uint32_t>(std::max<int64_t>(end, 0));
        return;
    }
    viewEnd = WrapOnce(end, rowCount);
}

uint32_t ProfilerHistory::FirstShownRow() const {
    return WrapOnce(static_cast<int64_t>(viewEnd) - kGraphColumns, rowCount);
}

// latestRow is an index, so 99 means 100 rows, raised here to 321; the rows added are still zero
// from ResetLive.
uint32_t ProfilerHistory::RowsToSave() const {
    const uint32_t recorded = wrapped ? rowCount : latestRow + 1;
    return std::min(std::max(recorded, kMinFileRows), rowCount);
}

} // namespace vortelune::profiler
