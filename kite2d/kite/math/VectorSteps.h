#pragma once
// Internal to Vec2, Vec3, Vec4 and Quaternion: the per-lane clamp and the
// normalising factor they share. Not a public header.

#include <cmath>

namespace kite2d {
namespace vectorsteps {

// c limited to [lo, hi]: lo when below it, then hi when above, so hi wins
// where lo > hi and NaN stays NaN.
inline float clampLane(float c, float lo, float hi) {
    if (c < lo) {
        c = lo;
    }
    if (c > hi) {
        c = hi;
    }
    return c;
}

// The factor 1 / length that normalises a vector of lengthSquared; false
// (leave the vector as it is) when it is already of length 1 or its length
// is below `tolerance`.
inline bool normalizingFactor(float lengthSquared, float tolerance, float* factor) {
    if (lengthSquared == 1.0f) {
        return false;
    }
    const float length = std::sqrt(lengthSquared);
    if (length < tolerance) {
        return false;
    }
    *factor = 1.0f / length;
    return true;
}

} // namespace vectorsteps
} // namespace kite2d
