// kite2d::Plane: an oriented plane in 3-D, a unit normal and a distance; a
// point p lies on it when dot(normal, p) = distance, and the normal points to
// the front side.
//
// A plain value: any thread, as long as the caller owns the object.
#pragma once

#include <cstdint>

#include "kite/math/Vec3.h"

namespace kite2d {

// Which side of a plane a point lies on.
enum class PlaneSide : int32_t {
    ON_PLANE = 0, // on it, or the distance is NaN
    FRONT = 1, // in front: positive distance
    BEHIND = 2, // behind: negative distance
};

class Plane {
public:
    // Normal (0, 0, 1), distance 0.
    Plane();
    // Through three points, counter-clockwise seen from the front.
    Plane(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    // The plane dot(normal, p) = dist, with the whole equation scaled so that
    // the normal is unit length.
    Plane(const Vec3& normal, float dist);
    // Through point, facing along normal (normalised first).
    Plane(const Vec3& normal, const Vec3& point);

    void initPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    // A zero normal gives a plane every point is ON_PLANE of (zero normal,
    // distance 0) rather than NaN fields.
    void initPlane(const Vec3& normal, float dist);
    void initPlane(const Vec3& normal, const Vec3& point);

    // Signed distance dot(normal, p) - distance, positive in front.
    float dist2Plane(const Vec3& p) const;
    PlaneSide getSide(const Vec3& point) const;

    const Vec3& getNormal() const { return _normal; }
    float getDist() const { return _dist; }

protected:
    Vec3 _normal;
    float _dist;
};

} // namespace kite2d
