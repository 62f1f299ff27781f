// kite2d::Rect: an origin (Vec2) and a size (Size), four floats x, y, width,
// height. With a positive size the origin is the bottom-left corner (y grows
// upwards).
//
// A plain value (trivially copyable, no virtuals); safe on any thread as long
// as the caller owns the object. Every edge counts as inside.
#pragma once

#include "kite/math/MathBase.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() {}
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins by Vec2::equals, width and height each within 2^-23 (strict).
    bool equals(const Rect& rect) const;
    // minX <= p.x <= maxX and minY <= p.y <= maxY.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that only share an edge or a corner intersect.
    bool intersectsRect(const Rect& rect) const;
    // The circle touches or overlaps the rectangle.
    bool intersectsCircle(const Vec2& center, float radius) const;
    // This becomes the smallest rectangle holding both; assumes sizes >= 0.
    void merge(const Rect& rect);
    // The smallest rectangle holding both, also for negative sizes; its size
    // is never negative.
    Rect unionWithRect(const Rect& rect) const;

    static const Rect ZERO;
};

} // namespace kite2d
