#pragma once
// The profiler's step history: rows of 33 unsigned columns, one time stamp
// per row, written in a ring. Plain data with the ring arithmetic of the
// overlay (which row a step goes to, which rows a scrolled graph shows,
// which rows a saved file holds), so it is tested without any GL.
//
// Kite thread only (the overlay's owner thread); not locked.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vortelune::profiler {

// Columns of one history row (step durations, engine statistics).
constexpr uint32_t kHistoryColumns = 33;
// Rows of the live history: 30 s at 60 frames a second.
constexpr uint32_t kLiveRows = 1800;
// Columns of every graph, and so the fewest rows a saved file holds.
constexpr uint32_t kGraphColumns = 320;
constexpr uint32_t kMinFileRows = kGraphColumns + 1;

struct ProfilerHistory {
    std::vector<uint32_t> columns; // rowCount x kHistoryColumns, row after row
    std::vector<uint32_t> stamps; // ms since the overlay was set up, one per row
    uint32_t rowCount = 0;
    uint32_t latestRow = 0; // the row written last
    uint32_t viewEnd = 0; // the row the scrolled graphs end at
    // Set once recording has come round to row 0 again, so every row of the
    // ring holds a recorded step.
    bool wrapped = false;

    // rows zeroed rows, latest row and view end 0, not wrapped.
    void ResetLive(uint32_t rows = kLiveRows);
    // Takes a loaded file's arrays (rows = columns.size() / 33): latest row
    // and view end rows - 1, counted as wrapped (every row is data).
    void Adopt(std::vector<uint32_t> historyColumns, std::vector<uint32_t> timeStamps);

    uint32_t* Row(uint32_t row) { return columns.data() + static_cast<size_t>(row) * kHistoryColumns; }
    const uint32_t* Row(uint32_t row) const { return columns.data() + static_cast<size_t>(row) * kHistoryColumns; }

    // Writes the next row: the first min(count, 33) step values, the rest of
    // the row zero; stamps it and makes it the latest. Returns its index.
    // Nothing (returns 0) on an empty history.
    uint32_t Record(const uint32_t* values, size_t count, uint32_t stamp);

    // The row under the scrubber: view end + column - 319, wrapped once.
    uint32_t ScrubbedRow(int scrubColumn) const;

    // Moves the view end by steps: clamped to 320..rowCount - 1 while a
    // loaded session is viewed, else wrapped once into 0..rowCount - 1.
    void MoveViewEnd(int steps, bool loaded);
    // The row graph column 0 shows: view end - 320, wrapped once.
    uint32_t FirstShownRow() const;

    // Rows a saved file holds: every recorded row from row 0 on, the latest
    // included, the whole ring after a wrap, and never fewer than 321 (the
    // rows one screen of graphs needs), nor more than the ring has.
    uint32_t RowsToSave() const;
};

} // namespace vortelune::profiler
