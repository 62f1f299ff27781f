#pragma once
// The conversion from view coordinates (design units, origin at the top left,
// y down: what touch and mouse producers store) to GL coordinates (origin at
// the bottom left, y up), which Touch and EventMouse apply in getLocation and
// its siblings.
//
// The conversion belongs to the Director (Director::convertToGL, which needs
// its GL view and projection); the Director installs it here when it is made
// and clears it when it is purged, so events do not need a Director to
// exist. Until one is installed points pass through unchanged.
//
// Kite thread only: the installed function is a plain process-wide value.

#include "kite/math/Vec2.h"

#include <functional>

namespace kite2d {

using ViewToGLConversion = std::function<Vec2(const Vec2&)>;

// Replaces the conversion; an empty function restores the identity.
void setViewToGLConversion(ViewToGLConversion conversion);

Vec2 convertViewToGL(const Vec2& pointInView);

} // namespace kite2d
