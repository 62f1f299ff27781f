#pragma once
// kite2d::ktCardinalSplineAt: the point at t (0 to 1) of the cardinal spline
// segment from p1 to p2, p0 and p3 being its outer neighbours. Tension 0.5
// gives the Catmull-Rom spline, 1 straight lines from p1 to p2. Used by the
// spline actions and the spline drawing helpers. Pure; any thread.

#include "kite/math/Vec2.h"

namespace kite2d {

Vec2 ktCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

} // namespace kite2d
