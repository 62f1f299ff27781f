/*
 * Gives a colour layer's four corners a blend between two colours. Each setter here stores its
 * value and runs updateColor, which first takes the flat fill from LayerColor and then overwrites
 * it with a weighted mix per corner, found from the direction vector. GL interpolates between the
 * corners when the inherited onDraw runs.
 */
#include "kite/2d/LayerGradient.h"

#include "kite/base/StringUtils.h"

#include <cmath>
#include <new>

namespace kite2d {

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr)
        return nullptr;
    layer->initWithColor(start, end, v);
    layer->autorelease();
    return layer;
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    // Set before the base call, which runs updateColor and so reads these fields. The start alpha
    // is kept apart and the node gets opacity 255; passing it to both would apply it twice, 128
    // ending up as about 64.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = v;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const { return StringUtils::format("<LayerGradient | Tag = %d>", _tag); }

void LayerGradient::updateColor() {
    LayerColor::updateColor();

    const float h = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    // A zero vector has no direction and would divide by zero below; the flat fill stays.
    if (h == 0.0f)
        return;

    constexpr float kSqrt2 = 1.4142135f;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Stretches u until |x| + |y| is the square root of 2, the sum a diagonal already has: (0,
        // -1) becomes (0, -1.414).
        const float c = kSqrt2 / (std::fabs(u.x) + std::fabs(u.y));
        u = u * c;
    }

    const float opacity = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacity / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);

    constexpr float k = 2.828427f;
    // One weight per corner, 1 for the start colour and 0 for the end colour. For (0, -1)
    // compressed, the bottom corners 0 and 1 get (1.414 - 1.414) / 2.828 = 0 and the top ones 1;
    // uncompressed they get about 0.146 and 0.854.
    const float weights[4] = {
        (kSqrt2 + u.x + u.y) / k,
        (kSqrt2 - u.x + u.y) / k,
        (kSqrt2 + u.x - u.y) / k,
        (kSqrt2 - u.x - u.y) / k,
    };
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        _squareColors[i] =
            Color4F(E.r + (S.r - E.r) * w, E.g + (S.g - E.g) * w, E.b + (S.b - E.b) * w, E.a + (S.a - E.a) * w);
    }
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& alongVector) {
    _alongVector = alongVector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressedInterpolation) {
    _compressedInterpolation = compressedInterpolation;
    updateColor();
}

} // namespace kite2d
