/*
 * Moves points, sizes and rectangles through 2-D affine transforms and builds, combines and
 * inverts such transforms. The functions share no state; each returns a new value or fills the
 * caller's output. Rectangles go corner by corner through the matching point function, and
 * boundingBox then puts an upright box round the results. The last two functions carry the six
 * fields into and out of a 4x4 matrix stored column by column.
 */
#include "kite/math/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite2d {

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

namespace {

// Bounding box of four points.
Rect boundingBox(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    const float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    const float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    const float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    const float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    // Taking the minimum and maximum on both axes keeps width and height from going negative, even
    // when the transform mirrors or turns the corners.
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

AffineTransform __KTAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

AffineTransform AffineTransformMakeIdentity() { return AffineTransform::IDENTITY; }

Vec2 __KTPointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y + t.tx),
                static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y + t.ty));
}

// Components can come out negative, since no absolute value is taken: a quarter turn (0, 1, -1, 0)
// makes 10 x 20 into (-20, 10).
Size __KTSizeApplyAffineTransform(const Size& size, const AffineTransform& t) {
    const double w = size.width;
    const double h = size.height;
    return Size(static_cast<float>(static_cast<double>(t.a) * w + static_cast<double>(t.c) * h),
                static_cast<float>(static_cast<double>(t.b) * w + static_cast<double>(t.d) * h));
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    // A turn can make any corner the extreme one, so two corners are not enough. The same quarter
    // turn takes a 10 x 20 rect at the origin to x -20, y 0, width 20, height 10.
    return boundingBox(
        __KTPointApplyAffineTransform(Vec2(left, bottom), t), __KTPointApplyAffineTransform(Vec2(right, bottom), t),
        __KTPointApplyAffineTransform(Vec2(left, top), t), __KTPointApplyAffineTransform(Vec2(right, top), t));
}

// The offset passes through t's linear part: under a scale of 2, a shift of 5 adds 10 to tx.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return __KTAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    return __KTAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

// Equals AffineTransformConcat of the rotation (cos, sin, -sin, cos, 0, 0) with t, so the
// translation is unchanged.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    return __KTAffineTransformMake(t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx,
                                   t.ty);
}

// Order matters: a shift of 5 followed by a scale of 2 gives tx 10, the reverse gives 5.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return __KTAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
                                   t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                   t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    // Holds the reciprocal of the determinant. For scale 2 and tx 10 it is 0.25, giving scale 0.5
    // and tx -5.
    const float determinant = 1.0f / (t.a * t.d - t.b * t.c);
    return __KTAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c, determinant * t.a,
                                   determinant * (t.c * t.ty - t.d * t.tx), determinant * (t.b * t.tx - t.a * t.ty));
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m) {
    Vec3 v;
    // The point is taken with w = 1, so translation applies; nothing here divides by a resulting
    // w.
    m.transformVector(point.x, point.y, 0.0f, 1.0f, &v);
    return Vec2(v.x, v.y);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return boundingBox(PointApplyTransform(Vec2(left, bottom), m), PointApplyTransform(Vec2(right, bottom), m),
                       PointApplyTransform(Vec2(left, top), m), PointApplyTransform(Vec2(right, top), m));
}

Mat4 TransformConcat(const Mat4& t1, const Mat4& t2) { return t1 * t2; }

void CGAffineToGL(const AffineTransform& t, float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    // Keeps z unchanged, as the transform has no z part.
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

// Undoes CGAffineToGL exactly; for other matrices the z and w parts are lost.
void GLToCGAffine(const float* m, AffineTransform* t) {
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

} // namespace kite2d
