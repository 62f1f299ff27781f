/*
 * Hands out one string literal that callers must never free.
 */
#include "kite/base/Version.h"

namespace kite2d {

const char* kite2dVersion() { return "kite2d-1.0"; }

} // namespace kite2d
