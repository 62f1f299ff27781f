#pragma once
// kite2d::Quad3: the four corners of a quad in space, in the corner order of
// the tiled grids (bottom-left, bottom-right, top-left, top-right).

#include "kite/math/Vec3.h"

namespace kite2d {

struct Quad3 {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

} // namespace kite2d
