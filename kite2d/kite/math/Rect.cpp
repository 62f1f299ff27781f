/*
 * Compares, tests and joins axis-aligned rectangles stored as origin and size. The tests and merge
 * work on the edges from the getMin and getMax accessors, which do not reorder a negative size;
 * unionWithRect sorts the edges itself.
 */
#include "kite/math/Rect.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Rect::equals(const Rect& rect) const {
    return origin.equals(rect.origin) && std::fabs(size.width - rect.size.width) < MATH_FLT_EPSILON &&
           std::fabs(size.height - rect.size.height) < MATH_FLT_EPSILON;
}

bool Rect::containsPoint(const Vec2& point) const {
    // With a negative width or height the minimum exceeds the maximum, so no point is inside.
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const {
    // Two rectangles miss each other only if one ends before the other begins on some axis; the
    // strict comparisons let touching edges count.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
             rect.getMaxY() < getMinY());
}

bool Rect::intersectsCircle(const Vec2& center, float radius) const {
    // Absolute offsets from the rectangle's centre fold the four corners into one. For a 4 by 2
    // rectangle at (0, 0) and a circle at (5, 3), dx = 3 and dy = 2, leaving 1 and 1 to the
    // corner: radius 1.5 hits (2 <= 2.25).
    const Vec2 half(size.width * 0.5f, size.height * 0.5f);
    const float dx = std::fabs(center.x - (origin.x + half.x));
    const float dy = std::fabs(center.y - (origin.y + half.y));
    if (dx > radius + half.x || dy > radius + half.y) {
        return false;
    }
    // The centre lies within the rectangle's horizontal or vertical band.
    if (dx <= half.x || dy <= half.y) {
        return true;
    }
    // Otherwise only the nearest corner can be within the radius.
    const float cx = dx - half.x;
    const float cy = dy - half.y;
    return cx * cx + cy * cy <= radius * radius;
}

void Rect::merge(const Rect& rect) {
    // A zero-sized rectangle still counts as a point: merging Rect(0, 0, 0, 0) with Rect(5, 5, 1,
    // 1) gives Rect(0, 0, 6, 6).
    const float minX = std::min(getMinX(), rect.getMinX());
    const float minY = std::min(getMinY(), rect.getMinY());
    const float maxX = std::max(getMaxX(), rect.getMaxX());
    const float maxY = std::max(getMaxY(), rect.getMaxY());
    setRect(minX, minY, maxX - minX, maxY - minY);
}

Rect Rect::unionWithRect(const Rect& rect) const {
    // Sorting both ends handles negative sizes: x = 10 with width -4 spans 6 to 10.
    const float thisLeft = std::min(origin.x, origin.x + size.width);
    const float thisRight = std::max(origin.x, origin.x + size.width);
    const float thisBottom = std::min(origin.y, origin.y + size.height);
    const float thisTop = std::max(origin.y, origin.y + size.height);
    const float otherLeft = std::min(rect.origin.x, rect.origin.x + rect.size.width);
    const float otherRight = std::max(rect.origin.x, rect.origin.x + rect.size.width);
    const float otherBottom = std::min(rect.origin.y, rect.origin.y + rect.size.height);
    const float otherTop = std::max(rect.origin.y, rect.origin.y + rect.size.height);

    const float left = std::min(thisLeft, otherLeft);
    const float right = std::max(thisRight, otherRight);
    const float bottom = std::min(thisBottom, otherBottom);
    const float top = std::max(thisTop, otherTop);
    return Rect(left, bottom, right - left, top - bottom);
}

} // namespace kite2d
