// kite2d::OBB: an oriented box: centre, three unit axes, the axes scaled by
// their half lengths, and the half lengths themselves. A plain value owned by
// its user; Frustum reads the centre, the axes and the extents.
#pragma once

#include "kite/math/Vec3.h"

namespace kite2d {

struct OBB {
    Vec3 _center;
    Vec3 _xAxis = Vec3::UNIT_X;
    Vec3 _yAxis = Vec3::UNIT_Y;
    Vec3 _zAxis = Vec3::UNIT_Z;
    // _xAxis * _extents.x and so on: the box's half edges.
    Vec3 _extentX;
    Vec3 _extentY;
    Vec3 _extentZ;
    // Half lengths along the three axes.
    Vec3 _extents;

    OBB() = default;
    // Axes must be unit length and orthogonal; extents are half lengths.
    OBB(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents)
        : _center(center), _xAxis(xAxis), _yAxis(yAxis), _zAxis(zAxis), _extentX(xAxis * extents.x),
          _extentY(yAxis * extents.y), _extentZ(zAxis * extents.z), _extents(extents) {}
};

} // namespace kite2d
