#include "kite/math/Frustum.h"

namespace kite2d {

bool Frustum::initFrustumFromViewProjection(const Mat4& viewProjection) {
    _initialized = true;
    const float* m = viewProjection.m;
    // Row i of the matrix: (m[i], m[4 + i], m[8 + i], m[12 + i]). A clip-space
    // point is inside where -w <= x, y, z <= w, so each plane is row 3 plus or
    // minus row 0, 1 or 2; its normal is negated to point outwards.
    const Vec4 r0(m[0], m[4], m[8], m[12]);
    const Vec4 r1(m[1], m[5], m[9], m[13]);
    const Vec4 r2(m[2], m[6], m[10], m[14]);
    const Vec4 r3(m[3], m[7], m[11], m[15]);
    const Vec4 q[PLANE_COUNT] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < PLANE_COUNT; ++i) {
        _plane[i].initPlane(-Vec3(q[i].x, q[i].y, q[i].z), q[i].w);
    }
    return true;
}

bool Frustum::isOutOfFrustum(const AABB& aabb) const {
    if (!_initialized) {
        return false;
    }
    const int planes = testedPlanes();
    for (int i = 0; i < planes; ++i) {
        // The corner farthest behind the plane: if even it is in front, the
        // whole box is.
        const Vec3& normal = _plane[i].getNormal();
        const Vec3 point(normal.x < 0 ? aabb._max.x : aabb._min.x, normal.y < 0 ? aabb._max.y : aabb._min.y,
                         normal.z < 0 ? aabb._max.z : aabb._min.z);
        if (_plane[i].getSide(point) == PlaneSide::FRONT) {
            return true;
        }
    }
    return false;
}

bool Frustum::isOutOfFrustum(const OBB& obb) const {
    if (!_initialized) {
        return false;
    }
    const Vec3* axes[3] = {&obb._xAxis, &obb._yAxis, &obb._zAxis};
    const float extents[3] = {obb._extents.x, obb._extents.y, obb._extents.z};
    const int planes = testedPlanes();
    for (int i = 0; i < planes; ++i) {
        const Vec3& normal = _plane[i].getNormal();
        Vec3 point = obb._center;
        for (int k = 0; k < 3; ++k) {
            const Vec3 e = *axes[k] * extents[k];
            if (Vec3::dot(normal, *axes[k]) > 0) {
                point -= e;
            } else {
                point += e;
            }
        }
        if (_plane[i].getSide(point) == PlaneSide::FRONT) {
            return true;
        }
    }
    return false;
}

} // namespace kite2d
