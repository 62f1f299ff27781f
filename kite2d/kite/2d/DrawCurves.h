#pragma once
// The points DrawNode and DrawPrimitives draw their circles and curves
// through, computed in single precision the same way for both. Each writes
// into a caller's array of the size it names; callers refuse 0 segments and
// empty control-point arrays before calling.

#include "kite/math/Vec2.h"

namespace kite2d {

class PointArray;

namespace drawcurves {

// segments + 2 points: the rim from `angle` (radians) round, point
// `segments` repeating point 0, then the centre.
void circle(Vec2* out, const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
            float scaleY);
// segments + 1 points; the last is the destination.
void quadBezier(Vec2* out, const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void cubicBezier(Vec2* out, const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                 unsigned int segments);
// segments + 1 points through a non-empty array of control points. The
// step between control points is 1 / their count (not count - 1), so the
// last piece is only reached at the very end.
void cardinalSpline(Vec2* out, const PointArray& config, float tension, unsigned int segments);

} // namespace drawcurves
} // namespace kite2d
