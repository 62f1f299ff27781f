/*
 * Builds planes from points, or from a normal with a distance or a point, and measures where
 * points lie relative to them. The constructors that take arguments forward to the matching
 * initPlane, and getSide reads only the sign of dist2Plane.
 */
#include "kite/math/Plane.h"

namespace kite2d {

Plane::Plane() : _normal(0.0f, 0.0f, 1.0f), _dist(0.0f) {}

Plane::Plane(const Vec3& p1, const Vec3& p2, const Vec3& p3) { initPlane(p1, p2, p3); }

Plane::Plane(const Vec3& normal, float dist) { initPlane(normal, dist); }

Plane::Plane(const Vec3& normal, const Vec3& point) { initPlane(normal, point); }

void Plane::initPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const Vec3 p21 = p2 - p1;
    const Vec3 p32 = p3 - p2;
    // The order of the edges sets the facing: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and
    // swapping two points flips it.
    Vec3::cross(p21, p32, &_normal);
    _normal.normalize();
    _dist = Vec3::dot(_normal, p1);
}

void Plane::initPlane(const Vec3& normal, float dist) {
    const float length = normal.length();
    if (length == 0.0f) {
        _normal = Vec3::ZERO;
        _dist = 0.0f;
        return;
    }
    const float oneOverLength = 1.0f / length;
    _normal = normal * oneOverLength;
    // The distance must scale with the normal: (0,0,2) with 4 becomes (0,0,1) with 2, still the
    // plane z = 2.
    _dist = dist * oneOverLength;
}

void Plane::initPlane(const Vec3& normal, const Vec3& point) {
    _normal = normal;
    _normal.normalize();
    _dist = Vec3::dot(_normal, point);
}

float Plane::dist2Plane(const Vec3& p) const { return Vec3::dot(_normal, p) - _dist; }

PlaneSide Plane::getSide(const Vec3& point) const {
    const float d = dist2Plane(point);
    if (d > 0.0f) {
        return PlaneSide::FRONT;
    }
    if (d < 0.0f) {
        return PlaneSide::BEHIND;
    }
    return PlaneSide::ON_PLANE;
}

} // namespace kite2d
