/*
 * Samples circles, Béziers and splines into plain point lists, stepping an angle or a parameter in
 * equal parts and writing one point per step. Nothing is allocated or range-checked here: the
 * loops trust the caller to have sized the array from the segment count and to have ruled out a
 * zero divisor. The functions share no state, so they can be called in any order.
 */
#include "kite/2d/DrawCurves.h"

#include "kite/2d/CardinalSpline.h"
#include "kite/2d/PointArray.h"

#include <cmath>

namespace kite2d {
namespace drawcurves {

namespace {
constexpr float kTwoPi = 6.2831855f;
} // namespace

void circle(Vec2* out, const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
            float scaleY) {
    const float step = kTwoPi / segments;
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = step * i + angle;
        out[i] = Vec2(radius * cosf(a) * scaleX + center.x, radius * sinf(a) * scaleY + center.y);
    }
    out[segments + 1] = center;
}

void quadBezier(Vec2* out, const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float s = 1.0f - t;
        out[i] = origin * (s * s) + control * (2.0f * s * t) + destination * (t * t);
        t += 1.0f / segments;
    }
    // Written directly because repeated additions of 1 / segments may not sum to exactly 1; this
    // way the curve ends exactly on its destination.
    out[segments] = destination;
}

void cubicBezier(Vec2* out, const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                 unsigned int segments) {
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float s = 1.0f - t;
        out[i] = origin * powf(s, 3.0f) + control1 * (3.0f * s * s * t) + control2 * (3.0f * s * t * t) +
                 destination * (t * t * t);
        t += 1.0f / segments;
    }
    out[segments] = destination;
}

void cardinalSpline(Vec2* out, const PointArray& config, float tension, unsigned int segments) {
    const ssize_t count = config.count();
    const float deltaT = 1.0f / static_cast<float>(count);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / segments;
        ssize_t p;
        float lt;
        // At the end the division below would give p = count, one past the last control point.
        if (dt == 1.0f) {
            p = count - 1;
            lt = 1.0f;
        } else {
            // With 4 control points deltaT is 0.25, so dt = 0.625 gives p = 2 and lt = 0.5,
            // halfway from point 2 to point 3.
            p = static_cast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // The array clamps the indexes, so the ends repeat their points.
        out[i] =
            ktCardinalSplineAt(config.getControlPointAtIndex(p - 1), config.getControlPointAtIndex(p),
                               config.getControlPointAtIndex(p + 1), config.getControlPointAtIndex(p + 2), tension, lt);
    }
}

} // namespace drawcurves
} // namespace kite2d
