#pragma once
// How the opacity and colour actions turn an interpolated float into a byte:
// truncation toward zero, then the low 8 bits, so eased progress outside
// [0, 1] and tints past 255 wrap around. Values no int holds (NaN, huge
// overshoots) are pinned first instead of being undefined. Internal to the
// action classes.

#include <climits>
#include <cmath>
#include <cstdint>

namespace kite2d {

inline int truncatedToInt(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

inline uint8_t lowByteOfTruncated(float value) { return static_cast<uint8_t>(truncatedToInt(value) & 0xff); }

} // namespace kite2d
