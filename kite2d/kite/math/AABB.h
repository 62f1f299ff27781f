// kite2d::AABB: an axis-aligned box, minimum corner then maximum corner.
// A plain value owned by its user (a node or a camera's visibility query).
#pragma once

#include "kite/math/Vec3.h"

namespace kite2d {

struct AABB {
    Vec3 _min;
    Vec3 _max;

    AABB() = default;
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}
};

} // namespace kite2d
