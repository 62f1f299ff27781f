/*
 * Turns a template's x and y into a screen point, each class by its own formula; the base class
 * ignores the button size.
 */
#include "app/overlays/ButtonPositionCalculator.h"

kite2d::Vec2 ButtonPositionCalculator::Calculate(const kite2d::Size& screen, float) const {
    return kite2d::Vec2(m_x * screen.width, m_y * screen.height);
}

// With s = 100 on a screen 1920 wide, the centre is (1720, 200).
kite2d::Vec2 DiamondFormationPositionCalculator::Calculate(const kite2d::Size& screen, float s) const {
    return kite2d::Vec2(m_x * s + (screen.width - 2 * s), m_y * s + 2 * s);
}

kite2d::Vec2 FixedPointOffsetPositionCalculator::Calculate(const kite2d::Size& screen, float s) const {
    return kite2d::Vec2(m_x * s + m_fixedPoint.x * screen.width, m_y * s + m_fixedPoint.y * screen.height);
}
