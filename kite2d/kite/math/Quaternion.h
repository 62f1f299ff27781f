// kite2d::Quaternion: rotation as x, y, z (vector part) and w (scalar part).
//
// A plain value, 4-byte aligned (trivially copyable): safe on any thread as
// long as the caller owns the object; identity() and zero() are read-only
// after their thread-safe first use. Angles are radians. Rotations compose
// like matrices: the product q1 * q2 rotates by q2 first. Failures are
// results: inverse() answers false.
#pragma once

#include "kite/math/MathBase.h"
#include "kite/math/Vec3.h"

namespace kite2d {

class Mat4;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    // The identity (0, 0, 0, 1).
    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Reads x, y, z, w from four consecutive floats.
    explicit Quaternion(const float* array);
    // The rotation part of m (Mat4::getRotation); identity when m has none.
    explicit Quaternion(const Mat4& m);
    // Rotation by angle about axis (normalised first).
    Quaternion(const Vec3& axis, float angle);
    Quaternion(const Quaternion&) = default;
    Quaternion& operator=(const Quaternion&) = default;

    // References to function-local (0, 0, 0, 1) and (0, 0, 0, 0).
    static const Quaternion& identity();
    static const Quaternion& zero();

    // Exact comparison with (0, 0, 0, 1), respectively (0, 0, 0, 0).
    bool isIdentity() const;
    bool isZero() const;

    // m.getRotation(dst): dst is not written when m has a near-zero scale axis.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);

    // (-x, -y, -z, w).
    void conjugate();
    Quaternion getConjugated() const;

    // False, and unchanged, when the squared length is below 1e-6.
    bool inverse();
    // The inverse, or an unchanged copy when there is none.
    Quaternion getInversed() const;

    // this = this * q (Hamilton product).
    void multiply(const Quaternion& q);
    // dst = q1 * q2; dst may be q1 or q2.
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);

    // Unit length; unchanged when already exactly unit or shorter than 1e-6.
    void normalize();
    Quaternion getNormalized() const;

    void set(float xx, float yy, float zz, float ww);
    void set(const float* array);
    void set(const Mat4& m);
    void set(const Vec3& axis, float angle);
    void set(const Quaternion& q);
    void setIdentity();

    // Angle in radians of the normalised copy; axis receives the unit axis.
    float toAxisAngle(Vec3* axis) const;

    // (1 - t) q1 + t q2, not normalised; exactly q1 at t = 0, q2 at t = 1.
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    // Spherical interpolation along the shorter arc, by a fast approximation
    // without trigonometry, square roots or division.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    // Spherical cubic interpolation from q1 to q2 with the control points s1, s2.
    static void squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t,
                      Quaternion* dst);

    Quaternion operator*(const Quaternion& q) const {
        Quaternion r(*this);
        r.multiply(q);
        return r;
    }
    Quaternion& operator*=(const Quaternion& q) {
        multiply(q);
        return *this;
    }
    // v rotated by this (unit) quaternion.
    Vec3 operator*(const Vec3& v) const;
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    static const Quaternion ZERO;

private:
    // Exact slerp without sign folding (squad's building block).
    static void slerpForSquad(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
};

} // namespace kite2d
