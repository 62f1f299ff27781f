#pragma once
// Where a fire button of a layout template goes on a screen: a value copied
// into each fire button. Plain values; any thread.

#include "kite/base/Color.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <cstdint>

// x and y are fractions of the screen: (x * width, y * height).
class ButtonPositionCalculator {
public:
    ButtonPositionCalculator(uint32_t fireIndex, float x, float y, const kite2d::Color3B& colour)
        : m_fireIndex(fireIndex), m_x(x), m_y(y), m_colour(colour) {}
    virtual ~ButtonPositionCalculator() = default;

    // A new copy of the same class, owned by the caller.
    virtual ButtonPositionCalculator* Clone() const { return new ButtonPositionCalculator(*this); }
    // The button's centre on a screen of `screen` pixels for a button
    // `buttonSize` pixels high.
    virtual kite2d::Vec2 Calculate(const kite2d::Size& screen, float buttonSize) const;
    virtual uint32_t GetFireIndex() const { return m_fireIndex; }
    virtual kite2d::Color3B GetColour() const { return m_colour; }

protected:
    uint32_t m_fireIndex;
    float m_x, m_y;
    kite2d::Color3B m_colour;
};

// x and y in button sizes around a centre 2 sizes in from the right edge
// and 2 up from the bottom.
class DiamondFormationPositionCalculator : public ButtonPositionCalculator {
public:
    using ButtonPositionCalculator::ButtonPositionCalculator;
    ButtonPositionCalculator* Clone() const override { return new DiamondFormationPositionCalculator(*this); }
    kite2d::Vec2 Calculate(const kite2d::Size& screen, float buttonSize) const override;
};

// x and y in button sizes from a fixed point given as screen fractions (the
// templates use the bottom-right corner, (1, 0)).
class FixedPointOffsetPositionCalculator : public ButtonPositionCalculator {
public:
    FixedPointOffsetPositionCalculator(uint32_t fireIndex, float x, float y, const kite2d::Color3B& colour,
                                       const kite2d::Vec2& fixedPoint)
        : ButtonPositionCalculator(fireIndex, x, y, colour), m_fixedPoint(fixedPoint) {}
    ButtonPositionCalculator* Clone() const override { return new FixedPointOffsetPositionCalculator(*this); }
    kite2d::Vec2 Calculate(const kite2d::Size& screen, float buttonSize) const override;

private:
    kite2d::Vec2 m_fixedPoint;
};
