#include "kite/2d/CardinalSpline.h"

namespace kite2d {

Vec2 ktCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1.0f - tension) * 0.5f;
    // The Hermite weights with tangents s × (p2 − p0) and s × (p3 − p1).
    const float b1 = s * ((2.0f * t2 - t3) - t);
    const float b2 = s * (t2 - t3) + ((2.0f * t3 - 3.0f * t2) + 1.0f);
    const float b3 = s * ((t3 - 2.0f * t2) + t) + (3.0f * t2 - 2.0f * t3);
    const float b4 = s * (t3 - t2);
    const float x = ((p0.x * b1 + p1.x * b2) + p2.x * b3) + p3.x * b4;
    const float y = ((p0.y * b1 + p1.y * b2) + p2.y * b3) + p3.y * b4;
    return Vec2(x, y);
}

} // namespace kite2d
