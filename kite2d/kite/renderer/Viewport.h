#pragma once
// kite2d::experimental::Viewport: a rectangle a camera draws into, in frame
// pixels (the GL view stores pixel rectangles in it). A plain value.

namespace kite2d {
namespace experimental {

struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}

    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

} // namespace experimental
} // namespace kite2d
