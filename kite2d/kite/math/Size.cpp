/*
 * Defines the zero size and a strict tolerance comparison, in which NaN never matches.
 */
#include "kite/math/Size.h"

#include <cmath>

namespace kite2d {

const Size Size::ZERO(0.0f, 0.0f);

bool Size::equals(const Size& target) const {
    return std::fabs(width - target.width) < MATH_FLT_EPSILON && std::fabs(height - target.height) < MATH_FLT_EPSILON;
}

} // namespace kite2d
