// kite2d::AffineTransform: a 2-D affine transform (a, b, c, d, tx, ty) mapping
// (x, y) to (a x + c y + tx, b x + d y + ty), with its free functions and the
// conversions to and from a Mat4.
//
// Composition follows the row-vector convention [x y 1] * [[a b 0] [c d 0]
// [tx ty 1]]: AffineTransformConcat(t1, t2) applies t1 first, and Translate,
// Scale and Rotate put the new step before t (in t's local frame). That is
// the opposite order of TransformConcat(m1, m2) = m1 * m2 on Mat4, which
// applies m2 first. Angles are radians. Plain values and pure functions: any
// thread. A singular transform is not guarded by AffineTransformInvert.
#pragma once

#include "kite/math/Mat4.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

namespace kite2d {

struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

AffineTransform __KTAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
inline AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return __KTAffineTransformMake(a, b, c, d, tx, ty);
}
AffineTransform AffineTransformMakeIdentity();

// (a x + c y + tx, b x + d y + ty), summed in double precision and rounded to
// float once per component.
Vec2 __KTPointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
inline Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    return __KTPointApplyAffineTransform(point, t);
}
// (a w + c h, b w + d h) in double precision: no translation.
Size __KTSizeApplyAffineTransform(const Size& size, const AffineTransform& t);
inline Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t) {
    return __KTSizeApplyAffineTransform(size, t);
}
// The axis-aligned bounding box of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// All six fields exactly equal.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
// Infinite or NaN fields when a d = b c.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// (x, y, 0, 1) through m; returns (x', y').
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);
// The axis-aligned bounding box of the four corners through m.
Rect RectApplyTransform(const Rect& rect, const Mat4& m);
// t1 * t2 (t2 applies first).
Mat4 TransformConcat(const Mat4& t1, const Mat4& t2);

// Writes 16 floats: the transform as a Mat4 acting on the z = 0 plane.
void CGAffineToGL(const AffineTransform& t, float* m);
// Reads m[0], m[1], m[4], m[5], m[12], m[13]; the rest of m is ignored.
void GLToCGAffine(const float* m, AffineTransform* t);

} // namespace kite2d
