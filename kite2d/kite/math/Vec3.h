// kite2d::Vec3: 3-D point or direction of three floats.
//
// A plain value (trivially copyable, no virtuals), 4-byte aligned; safe on any
// thread as long as the caller owns the object. Angles are radians.
// Right-handed: UNIT_X x UNIT_Y = UNIT_Z.
#pragma once

#include "kite/math/MathBase.h"

namespace kite2d {

class Vec3 {
public:
    float x;
    float y;
    float z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    // Reads three consecutive floats.
    explicit Vec3(const float* array) : x(array[0]), y(array[1]), z(array[2]) {}
    // The difference p2 - p1.
    constexpr Vec3(const Vec3& p1, const Vec3& p2) : x(p2.x - p1.x), y(p2.y - p1.y), z(p2.z - p1.z) {}
    Vec3(const Vec3&) = default;
    Vec3& operator=(const Vec3&) = default;

    // 0xRRGGBB with each byte divided by 255; bits 24 to 31 are ignored.
    static Vec3 fromColor(unsigned int color);

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }
    // Reads three consecutive floats.
    void set(const float* array) {
        x = array[0];
        y = array[1];
        z = array[2];
    }
    void set(const Vec3& v) { *this = v; }
    // p2 - p1.
    void set(const Vec3& p1, const Vec3& p2) { set(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z); }
    void setZero() { x = y = z = 0.0f; }

    // True when all components are exactly 0, respectively exactly 1.
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f; }

    // dst may be a or b.
    static void add(const Vec3& a, const Vec3& b, Vec3* dst) { dst->set(a.x + b.x, a.y + b.y, a.z + b.z); }
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst) { dst->set(a.x - b.x, a.y - b.y, a.z - b.z); }
    void add(const Vec3& v) { add(*this, v, this); }
    void subtract(const Vec3& v) { subtract(*this, v, this); }

    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float dot(const Vec3& v) const { return dot(*this, v); }

    // this = this x v.
    void cross(const Vec3& v);
    // dst = a x b; dst may be a or b (all inputs are read first).
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Length of v - this.
    float distance(const Vec3& v) const;
    float distanceSquared(const Vec3& v) const {
        const float dx = v.x - x;
        const float dy = v.y - y;
        const float dz = v.z - z;
        return dx * dx + dy * dy + dz * dz;
    }

    // Per component: raised to min if below it, then lowered to max if above it.
    void clamp(const Vec3& min, const Vec3& max);
    static void clamp(const Vec3& v, const Vec3& min, const Vec3& max, Vec3* dst);

    // Unit vector; unchanged when already exactly unit length or shorter than 2e-37.
    void normalize();
    Vec3 getNormalized() const {
        Vec3 v(*this);
        v.normalize();
        return v;
    }

    void negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    void scale(float s) {
        x *= s;
        y *= s;
        z *= s;
    }

    // Unsigned angle between a and b in [0, pi]; not normalised first.
    static float angle(const Vec3& a, const Vec3& b);

    // Moves towards target by elapsedTime / (elapsedTime + responseTime) of the
    // way; nothing when elapsedTime <= 0, a jump to target when responseTime is 0.
    void smooth(const Vec3& target, float elapsedTime, float responseTime);

    // this * (1 - alpha) + target * alpha.
    Vec3 lerp(const Vec3& target, float alpha) const { return *this * (1.0f - alpha) + target * alpha; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        scale(s);
        return *this;
    }
    Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Exact comparison.
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

} // namespace kite2d
