/*
 * Keeps one replaceable conversion function and passes points through it.
 */
#include "kite/base/ViewToGL.h"

#include <utility>

namespace kite2d {

namespace {

// Built on first use, so calls during static initialisation already find an empty function.
ViewToGLConversion& installedConversion() {
    static ViewToGLConversion conversion;
    return conversion;
}

} // namespace

void setViewToGLConversion(ViewToGLConversion conversion) { installedConversion() = std::move(conversion); }

Vec2 convertViewToGL(const Vec2& pointInView) {
    const ViewToGLConversion& conversion = installedConversion();
    return conversion ? conversion(pointInView) : pointInView;
}

} // namespace kite2d
