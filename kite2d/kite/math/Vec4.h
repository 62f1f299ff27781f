// kite2d::Vec4: four floats x, y, z, w; a homogeneous point (w = 1) or
// direction (w = 0), and the layout of one Mat4 column.
//
// 16-byte aligned so that it overlays one 128-bit SIMD value and the matrix
// kernels can load it whole. A plain value (trivially copyable, no virtuals);
// safe on any thread as long as the caller owns the object.
#pragma once

#include "kite/math/MathBase.h"

namespace kite2d {

class alignas(16) Vec4 {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Reads four consecutive floats.
    explicit Vec4(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}
    // The difference p2 - p1.
    constexpr Vec4(const Vec4& p1, const Vec4& p2) : x(p2.x - p1.x), y(p2.y - p1.y), z(p2.z - p1.z), w(p2.w - p1.w) {}
    Vec4(const Vec4&) = default;
    Vec4& operator=(const Vec4&) = default;

    // 0xRRGGBBAA with each byte divided by 255: x red ... w alpha.
    static Vec4 fromColor(unsigned int color);

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    // Reads four consecutive floats.
    void set(const float* array) {
        x = array[0];
        y = array[1];
        z = array[2];
        w = array[3];
    }
    void set(const Vec4& v) { *this = v; }
    // p2 - p1.
    void set(const Vec4& p1, const Vec4& p2) { set(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, p2.w - p1.w); }

    // True when all four components are exactly 0, respectively exactly 1.
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }
    bool isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f && w == 1.0f; }

    void add(const Vec4& v) { add(*this, v, this); }
    void subtract(const Vec4& v) { subtract(*this, v, this); }
    // dst may be a or b.
    static void add(const Vec4& a, const Vec4& b, Vec4* dst) { dst->set(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    static void subtract(const Vec4& a, const Vec4& b, Vec4* dst) {
        dst->set(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }

    static float dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    float dot(const Vec4& v) const { return dot(*this, v); }

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    // Length of v - this.
    float distance(const Vec4& v) const;
    float distanceSquared(const Vec4& v) const;

    // Per component: raised to min if below it, then lowered to max if above it.
    void clamp(const Vec4& min, const Vec4& max);
    static void clamp(const Vec4& v, const Vec4& min, const Vec4& max, Vec4* dst);

    // Unit vector; unchanged when already exactly unit length or shorter than 2e-37.
    void normalize();
    Vec4 getNormalized() const {
        Vec4 v(*this);
        v.normalize();
        return v;
    }

    void negate();
    void scale(float s);

    // Unsigned angle in [0, pi] from the 3-vector part of the quaternion-style
    // product of a and b; not normalised first.
    static float angle(const Vec4& a, const Vec4& b);

    Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    Vec4 operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }
    Vec4& operator+=(const Vec4& v) {
        add(v);
        return *this;
    }
    Vec4& operator-=(const Vec4& v) {
        subtract(v);
        return *this;
    }
    Vec4& operator*=(float s) {
        scale(s);
        return *this;
    }
    Vec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    // Exact comparison.
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }

    static const Vec4 ZERO;
    static const Vec4 ONE;
    static const Vec4 UNIT_X;
    static const Vec4 UNIT_Y;
    static const Vec4 UNIT_Z;
    static const Vec4 UNIT_W;
};

inline Vec4 operator*(float s, const Vec4& v) { return v * s; }

static_assert(sizeof(Vec4) == 16 && alignof(Vec4) == 16, "Vec4 overlays one 128-bit SIMD value");

} // namespace kite2d
