// kite2d::BlendFunc: the source and destination factors handed to glBlendFunc,
// with the engine's four predefined pairs.
#pragma once

#include <cstdint>

namespace kite2d {

struct BlendFunc {
    std::uint32_t src;
    std::uint32_t dst;

    // GL_ONE, GL_ZERO: blending off.
    static const BlendFunc DISABLE;
    // GL_ONE, GL_ONE_MINUS_SRC_ALPHA: textures with premultiplied alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA: straight alpha.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // GL_SRC_ALPHA, GL_ONE.
    static const BlendFunc ADDITIVE;
};

} // namespace kite2d
