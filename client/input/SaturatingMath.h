#pragma once
// Conversions of the pointer and mouse paths that never overflow: a float
// is limited to the target range before it becomes an integer (a float
// beyond int's range converts with undefined behaviour), NaN reads 0, and
// sums stop at the ends of int32. Internal to the input target; pure.

#include <cmath>
#include <cstdint>
#include <limits>

namespace inputmath {

// v truncated toward zero and limited to lo..hi; NaN gives 0 (or the end
// nearer to it when 0 is outside lo..hi).
inline int32_t TruncateClamped(double v, int32_t lo, int32_t hi) {
    if (std::isnan(v))
        v = 0.0;
    if (v <= static_cast<double>(lo))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<int32_t>(std::trunc(v));
}

inline int32_t SaturatingAdd(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// A normalised position (0..1) onto -32768..32767: v * 65535 - 32768.
inline int32_t NormalisedToAxis(double v) { return TruncateClamped(v * 65535.0 - 32768.0, -32768, 32767); }

} // namespace inputmath
