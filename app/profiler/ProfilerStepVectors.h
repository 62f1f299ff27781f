#pragma once
// What the scene hands the profiler once per presented frame, built from the
// native client's step lags, and the swap interval typed into the debug box.
// Pure functions, any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace vortelune::profiler {

constexpr int kInputSteps = 4; // INPUT_EVENT_STEP 1 to 4
constexpr int kFrameSteps = 10; // VIDEO_DECODE_EVENT_STEP 1 to 10

struct ProfilerStepVectors {
    std::vector<uint32_t> legacy; // 15: input steps, frame steps, 0
    std::vector<uint32_t> steps; // 33: columns 1-4 input, 7-16 frame steps
};

// Durations from cumulative lags: step n lasts lag n - lag n-1 (lag 0 is
// 0). A lag below the one before it (a step recorded out of order, or not
// at all) lasts 0 ms, not a wrapped 4-billion-ms duration.
ProfilerStepVectors MakeProfilerStepVectors(const uint32_t (&inputLags)[kInputSteps],
                                            const uint32_t (&frameLags)[kFrameSteps]);

// The swap-interval box's text: the leading decimal digits (none gives 0),
// clamped to 255 rather than wrapped to a byte.
int ParseSwapIntervalText(const std::string& text);

} // namespace vortelune::profiler
