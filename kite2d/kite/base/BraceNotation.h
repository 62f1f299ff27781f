#pragma once
// The brace notation in which property lists store points, sizes and
// rectangles: a pair as {a,b} and a rectangle as {{x,y},{w,h}} (sprite
// sheets, animation files). Numbers are read with utils::atof, so blanks
// before a number and anything after it are ignored. Text outside the first
// pair is ignored; text that does not parse gives zero (Vec2::ZERO,
// Size::ZERO, Rect::ZERO). Reentrant; any thread.

#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <string>

namespace kite2d {

Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

} // namespace kite2d
