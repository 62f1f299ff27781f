// kite2d::Vec2: 2-D point or direction of two floats, with the engine's line
// and segment intersection tests.
//
// A plain value (trivially copyable, no virtuals): safe on any thread as long
// as the caller owns the object. Angles are radians, counter-clockwise positive
// with y growing upwards. Nothing here fails loudly: degenerate input gives the
// documented result (false, zero, an unchanged vector).
#pragma once

#include "kite/math/MathBase.h"

namespace kite2d {

class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}
    // Reads two consecutive floats.
    explicit Vec2(const float* array) : x(array[0]), y(array[1]) {}
    // The difference p2 - p1.
    constexpr Vec2(const Vec2& p1, const Vec2& p2) : x(p2.x - p1.x), y(p2.y - p1.y) {}
    Vec2(const Vec2&) = default;
    Vec2& operator=(const Vec2&) = default;

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    // Reads two consecutive floats.
    void set(const float* array) {
        x = array[0];
        y = array[1];
    }
    void setZero() { x = y = 0.0f; }

    // True when both components are exactly 0, respectively exactly 1.
    bool isZero() const { return x == 0.0f && y == 0.0f; }
    bool isOne() const { return x == 1.0f && y == 1.0f; }

    // dst may be a or b.
    static void add(const Vec2& a, const Vec2& b, Vec2* dst) { dst->set(a.x + b.x, a.y + b.y); }
    static void subtract(const Vec2& a, const Vec2& b, Vec2* dst) { dst->set(a.x - b.x, a.y - b.y); }
    static float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
    float dot(const Vec2& v) const { return dot(*this, v); }
    // The z of the 3-D cross product (this.x * v.y - this.y * v.x).
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    // Length of v - this.
    float distance(const Vec2& v) const;
    float distanceSquared(const Vec2& v) const {
        const float dx = v.x - x;
        const float dy = v.y - y;
        return dx * dx + dy * dy;
    }

    // Per component: raised to min if below it, then lowered to max if above
    // it, so a min above the max yields the max. dst may be v.
    void clamp(const Vec2& min, const Vec2& max);
    static void clamp(const Vec2& v, const Vec2& min, const Vec2& max, Vec2* dst);

    // Unit vector. Unchanged when already exactly unit length or shorter than
    // 2e-37 (a zero vector stays zero).
    void normalize();
    Vec2 getNormalized() const {
        Vec2 v(*this);
        v.normalize();
        return v;
    }

    void negate() {
        x = -x;
        y = -y;
    }
    void scale(float s) {
        x *= s;
        y *= s;
    }

    // Unsigned angle between a and b in [0, pi]; the vectors need not be unit
    // length. Parallel vectors give a tiny positive angle, never NaN.
    static float angle(const Vec2& a, const Vec2& b);
    // Signed angle from this to other in (-pi, pi], positive counter-clockwise;
    // magnitudes below 2^-23 come back as exactly 0.
    float getAngle(const Vec2& other) const;

    // |dx| < 2^-23 and |dy| < 2^-23 (strict).
    bool equals(const Vec2& v) const;
    // Each component of v within [this - variance, this + variance] (inclusive).
    bool fuzzyEquals(const Vec2& v, float variance) const;

    // Rotates this point about point by angle radians.
    void rotate(const Vec2& point, float angle);
    // A copy of this rotated about pivot by angle radians.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Conveniences the scene code writes inline.
    Vec2 getMidpoint(const Vec2& other) const { return Vec2((x + other.x) * 0.5f, (y + other.y) * 0.5f); }
    // this * (1 - alpha) + other * alpha.
    Vec2 lerp(const Vec2& other, float alpha) const { return *this * (1.0f - alpha) + other * alpha; }
    // Rotated by +90 degrees, respectively -90 degrees.
    Vec2 getPerp() const { return Vec2(-y, x); }
    Vec2 getRPerp() const { return Vec2(y, -x); }

    // Line and segment tests on A-B and C-D. A degenerate line (A == B or
    // C == D exactly) makes every test false and writes no output.
    //
    // True when the infinite lines cross in one point; S and T (either may be
    // null) receive its parameters along A->B and C->D: the point is
    // A + S*(B - A) = C + T*(D - C).
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S = nullptr,
                                float* T = nullptr);
    // Parallel and distinct.
    static bool isLineParallel(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    // Parallel and coincident.
    static bool isLineOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    // The segments cross or touch (end points included); parallel or
    // coincident segments never intersect by this test.
    static bool isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    // The segments lie on one line and share a stretch from S to E (either may
    // be null).
    static bool isSegmentOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, Vec2* S = nullptr,
                                 Vec2* E = nullptr);
    // The crossing point of the lines, or (0, 0) when they do not cross once.
    static Vec2 getIntersectPoint(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison; see equals() for the tolerant one.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    // Normalised positions inside a rectangle: (0, 0) bottom-left, (1, 1) top-right.
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }

} // namespace kite2d
