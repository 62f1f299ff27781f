/*
 * Gives the program its version string, empty when the build defines none.
 */
#include "kite/platform/linux/ApplicationVersion.h"

#ifndef VL_APP_VERSION
#define VL_APP_VERSION ""
#endif

namespace kite2d {

const char* applicationVersion() { return VL_APP_VERSION; }

} // namespace kite2d
