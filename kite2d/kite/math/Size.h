// kite2d::Size: width and height as two floats (points unless the caller
// says pixels). Layout-identical to a Vec2 and convertible from one.
//
// A plain value (trivially copyable, no virtuals); safe on any thread as long
// as the caller owns the object. Division by 0 is not guarded.
#pragma once

#include "kite/math/MathBase.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class Size {
public:
    float width;
    float height;

    constexpr Size() : width(0.0f), height(0.0f) {}
    constexpr Size(float w, float h) : width(w), height(h) {}
    // (point.x, point.y).
    explicit constexpr Size(const Vec2& point) : width(point.x), height(point.y) {}
    Size(const Size&) = default;
    Size& operator=(const Size&) = default;
    Size& operator=(const Vec2& point) {
        width = point.x;
        height = point.y;
        return *this;
    }
    operator Vec2() const { return Vec2(width, height); }

    void setSize(float w, float h) {
        width = w;
        height = h;
    }

    Size operator+(const Size& right) const { return Size(width + right.width, height + right.height); }
    Size operator-(const Size& right) const { return Size(width - right.width, height - right.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    Size operator/(float a) const { return Size(width / a, height / a); }

    // Widths and heights each differ by less than 2^-23 (strict).
    bool equals(const Size& target) const;

    static const Size ZERO;
};

} // namespace kite2d
