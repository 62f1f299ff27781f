#pragma once
// The vertex layout of sprites, labels, texture atlases and the renderer's
// batching buffer: position (3 floats), colour (4 unsigned bytes, normalised
// by GL), texture coordinates (2 floats), 24 bytes with no padding, so arrays
// of it go to GL as they are (attribute locations 0, 1, 2 at offsets 0, 12,
// 16, stride 24).

#include "kite/base/Color.h"
#include "kite/math/Vec3.h"

#include <cstddef>
#include <type_traits>

namespace kite2d {

// Texture coordinates.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// One textured quad: its four corners in the order the quad index pattern
// (4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1) expects.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl; // top left
    V3F_C4B_T2F bl; // bottom left
    V3F_C4B_T2F tr; // top right
    V3F_C4B_T2F br; // bottom right
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the batching buffer's stride is 24 bytes");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && offsetof(V3F_C4B_T2F, texCoords) == 16,
              "attribute offsets 0, 12, 16");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four vertices");
static_assert(std::is_trivially_copyable<V3F_C4B_T2F_Quad>::value, "quads are copied with memcpy");

} // namespace kite2d
