/*
 * Turns each series of cumulative lags into durations and writes them to a compact and a
 * column-indexed vector; a separate parser reads a small decimal number.
 */
#include "app/profiler/ProfilerStepVectors.h"

#include "app/profiler/ProfilerGraphPixels.h"
#include "app/profiler/ProfilerHistory.h"

namespace vortelune::profiler {

namespace {

template <int N> void Durations(const uint32_t (&lags)[N], uint32_t* out) {
    uint32_t previous = 0;
    for (int i = 0; i < N; ++i) {
        // Lags 5, 3, 9 give 5, 0, 6: the step after a low lag counts from that lag, not from the
        // highest so far.
        out[i] = lags[i] >= previous ? lags[i] - previous : 0;
        previous = lags[i];
    }
}

} // namespace

ProfilerStepVectors MakeProfilerStepVectors(const uint32_t (&inputLags)[kInputSteps],
                                            const uint32_t (&frameLags)[kFrameSteps]) {
    uint32_t input[kInputSteps];
    uint32_t frame[kFrameSteps];
    Durations(inputLags, input);
    Durations(frameLags, frame);
    ProfilerStepVectors v;
    v.legacy.assign(kLegacyValues, 0);
    // Columns 0, 5, 6 and those from 17 on stay 0; the unchecked writes below reach index 16.
    v.steps.assign(kHistoryColumns, 0);
    for (int i = 0; i < kInputSteps; ++i) {
        v.legacy[i] = input[i];
        v.steps[1 + i] = input[i];
    }
    for (int i = 0; i < kFrameSteps; ++i) {
        v.legacy[kInputSteps + i] = frame[i];
        v.steps[7 + i] = frame[i];
    }
    return v;
}

int ParseSwapIntervalText(const std::string& text) {
    constexpr int kMaxSwapInterval = 255;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value peaks at 2559 and long text cannot overflow it.
        if (value > kMaxSwapInterval)
            return kMaxSwapInterval;
    }
    return value;
}

} // namespace vortelune::profiler
