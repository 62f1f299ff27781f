/*
 * Builds rotations from matrices or axis and angle, then combines, inverts, interpolates and
 * applies them. The converting constructors and set overloads funnel into the two createFrom
 * functions, and the get... variants run the in-place operation on a copy. Two separate
 * interpolators exist: slerp approximates and takes the shorter arc, while squad chains three
 * calls of the trigonometric slerpForSquad, which keeps the signs it is given.
 */
#include "kite/math/Quaternion.h"
#include "kite/math/VectorSteps.h"

#include <cmath>

#include "kite/math/Mat4.h"

namespace kite2d {

const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

Quaternion::Quaternion(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

// Starting from the identity matters, because getRotation can leave its target unwritten. For the
// same reason set(m) on an existing object may keep the old rotation.
Quaternion::Quaternion(const Mat4& m) : Quaternion() { set(m); }

Quaternion::Quaternion(const Vec3& axis, float angle) : Quaternion() { set(axis, angle); }

const Quaternion& Quaternion::identity() {
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

const Quaternion& Quaternion::zero() {
    static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

bool Quaternion::isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

bool Quaternion::isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
    // A unit quaternion holds the sine and cosine of half the angle: a turn of pi about z gives
    // (0, 0, 1, 0), up to rounding.
    const float halfAngle = angle * 0.5f;
    const float sinHalfAngle = std::sin(halfAngle);
    Vec3 normal(axis);
    normal.normalize();
    dst->x = normal.x * sinHalfAngle;
    dst->y = normal.y * sinHalfAngle;
    dst->z = normal.z * sinHalfAngle;
    dst->w = std::cos(halfAngle);
}

void Quaternion::conjugate() {
    x = -x;
    y = -y;
    z = -z;
}

Quaternion Quaternion::getConjugated() const {
    Quaternion q(*this);
    q.conjugate();
    return q;
}

bool Quaternion::inverse() {
    const float n = x * x + y * y + z * z + w * w;
    // At exactly unit length the inverse is the conjugate, so the divisions can be skipped.
    if (n == 1.0f) {
        conjugate();
        return true;
    }
    if (n < MATH_EPSILON) {
        return false;
    }
    // Dividing by the squared length, not the length, makes the product with the original the
    // identity: (0, 0, 0, 2) has n = 4 and becomes w = 0.5.
    x = -x / n;
    y = -y / n;
    z = -z / n;
    w = w / n;
    return true;
}

Quaternion Quaternion::getInversed() const {
    Quaternion q(*this);
    q.inverse();
    return q;
}

void Quaternion::multiply(const Quaternion& q) { multiply(*this, q, this); }

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst) {
    // All four results are computed before the first store, because multiply(q) passes this as
    // both q1 and dst, and ry, rz and rw still need the old q1.x.
    const float rx = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    const float ry = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    const float rz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    const float rw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->x = rx;
    dst->y = ry;
    dst->z = rz;
    dst->w = rw;
}

void Quaternion::normalize() {
    float n;
    // On false nothing is scaled and n must not be read.
    if (!vectorsteps::normalizingFactor(x * x + y * y + z * z + w * w, MATH_EPSILON, &n)) {
        return;
    }
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const {
    Quaternion q(*this);
    q.normalize();
    return q;
}

void Quaternion::set(float xx, float yy, float zz, float ww) {
    x = xx;
    y = yy;
    z = zz;
    w = ww;
}

void Quaternion::set(const float* array) { set(array[0], array[1], array[2], array[3]); }

void Quaternion::set(const Mat4& m) { createFromRotationMatrix(m, this); }

void Quaternion::set(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

void Quaternion::set(const Quaternion& q) { *this = q; }

void Quaternion::setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }

float Quaternion::toAxisAngle(Vec3* axis) const {
    const Quaternion q = getNormalized();
    axis->set(q.x, q.y, q.z);
    axis->normalize();
    // acos yields 0 to pi, so the angle lies in 0 to 2 pi. (0, 0, 1, 0) gives pi about z; its
    // negation gives pi about -z, the same rotation.
    return 2.0f * std::acos(q.w);
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    const float t1 = 1.0f - t;
    // There is no sign folding here: halfway between q and -q the result is zero. The sums are
    // formed before set stores them, so dst may be an input.
    dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    if (q1 == q2) {
        *dst = q1;
        return;
    }

    // A polynomial approximation of sin(t theta) / sin(theta) with one Newton
    // step for the half angle: no trigonometry, square root or division, so
    // it is cheap enough for every animated node each frame.
    const float cosTheta = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // Fold onto the shorter arc.
    float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
    // For unit inputs this lies in 1 to 2 and equals 2 cos^2(theta / 2), with theta the folded
    // angle.
    const float halfY = 1.0f + alpha * cosTheta;

    // Splits the path at its midpoint: f1 becomes the share of the midpoint and u that of the
    // nearer end, held in f2a for q1 or f2b for q2. At t = 0.25, f1 = 0.5, f2a = 0.5 and f2b = 0.
    float f2b = t - 0.5f;
    float u = f2b >= 0.0f ? f2b : -f2b;
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // Estimates 1 / sqrt(2 halfY), the factor that brings q1 + q2 to unit length; the next line
    // refines it. For equal rotations halfY = 2, and 0.49825 becomes about 0.49999.
    float halfSecHalfTheta = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    halfSecHalfTheta *= 1.5f - halfY * halfSecHalfTheta * halfSecHalfTheta;
    const float versHalfTheta = 1.0f - halfY * halfSecHalfTheta;

    const float r0 = 4.40917102e-5f * versHalfTheta;
    // Takes the square of a share f and approximates sin(f h) / (f sin h), where h is half the
    // folded angle. At p = 1 the last term vanishes and the ratio is exactly 1.
    const auto series = [&](float p) {
        float r = -0.00158730161f + (p - 16.0f) * r0;
        r = 0.0333333351f + r * (p - 9.0f) * versHalfTheta;
        r = -0.333333343f + r * (p - 4.0f) * versHalfTheta;
        return 1.0f + r * (p - 1.0f) * versHalfTheta;
    };
    const float ratio1 = series(f1 * f1);
    const float ratio2 = series(u * u);

    f1 *= ratio1 * halfSecHalfTheta;
    f2a *= ratio2;
    f2b *= ratio2;
    // The fold's sign goes to q1 alone, so with a negative dot product the path runs from -q1, the
    // same rotation as q1, to q2.
    alpha *= f1 + f2a;
    const float beta = f1 + f2b;

    const float rw = alpha * q1.w + beta * q2.w;
    const float rx = alpha * q1.x + beta * q2.x;
    const float ry = alpha * q1.y + beta * q2.y;
    const float rz = alpha * q1.z + beta * q2.z;

    // One Newton step towards unit length in place of 1 / sqrt.
    const float k = 1.5f - 0.5f * (rw * rw + rx * rx + ry * ry + rz * rz);
    dst->w = rw * k;
    dst->x = rx * k;
    dst->y = ry * k;
    dst->z = rz * k;
}

void Quaternion::slerpForSquad(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    const float c = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // Also keeps acos within its domain when rounding pushes the dot product past 1. Opposite
    // quaternions return q1 as well.
    if (std::fabs(c) >= 1.0f) {
        *dst = q1;
        return;
    }
    const float omega = std::acos(c);
    const float s = std::sqrt(1.0f - c * c);
    // s is the divisor below, so nearly parallel inputs stop here.
    if (std::fabs(s) <= 0.00001f) {
        *dst = q1;
        return;
    }
    const float r1 = std::sin((1.0f - t) * omega) / s;
    const float r2 = std::sin(t * omega) / s;
    dst->set(q1.x * r1 + q2.x * r2, q1.y * r1 + q2.y * r2, q1.z * r1 + q2.z * r2, q1.w * r1 + q2.w * r2);
}

void Quaternion::squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t,
                       Quaternion* dst) {
    Quaternion dstQ(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternion dstS(0.0f, 0.0f, 0.0f, 1.0f);
    slerpForSquad(q1, q2, t, &dstQ);
    slerpForSquad(s1, s2, t, &dstS);
    // The blend weight is 0 at both ends and peaks at 0.5 for t = 0.5, so s1 and s2 bend the
    // middle of the path while the ends stay on q1 and q2.
    slerpForSquad(dstQ, dstS, 2.0f * t * (1.0f - t), dst);
}

Vec3 Quaternion::operator*(const Vec3& v) const {
    // v + 2w (q x v) + 2 q x (q x v), with q the vector part.
    const Vec3 qvec(x, y, z);
    Vec3 uv;
    Vec3 uuv;
    Vec3::cross(qvec, v, &uv);
    Vec3::cross(qvec, uv, &uuv);
    // uv is doubled only now, because uuv had to be built from the unscaled cross product.
    uv *= 2.0f * w;
    uuv *= 2.0f;
    return v + uv + uuv;
}

} // namespace kite2d
