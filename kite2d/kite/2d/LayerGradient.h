#pragma once
// kite2d::LayerGradient: a colour layer whose four corners blend from the
// start colour (the node's own colour) to the end colour along a direction
// vector; the node's displayed opacity scales both ends' opacities. With
// compressed interpolation (the default) the ends are reached exactly also
// for vectors that are not diagonal: with the default vector (0, -1) the top
// edge shows exactly the start colour and the bottom edge the end colour.
// A zero vector gives one flat colour, the node's.
//
// Kite thread only.

#include "kite/2d/LayerColor.h"

namespace kite2d {

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black, downwards; autoreleased, or null when
    // allocation or init fails.
    static LayerGradient* create();
    // Downwards (0, -1). Autoreleased; null only when allocation fails.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

    LayerGradient();
    ~LayerGradient() override;

    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;
    bool init() override;
    void updateColor() override;

    bool initWithColor(const Color4B& start, const Color4B& end);
    // Window-sized; the node's colour := start's RGB and its opacity 255;
    // true.
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);

    // The node's colour (setColor).
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& alongVector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressedInterpolation);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace kite2d
