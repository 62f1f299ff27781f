#pragma once
// The client version, in place of the application bundle's short version
// string: a constant the build sets (VL_APP_VERSION in
// kite2d/cmake/platform-window.cmake).

namespace kite2d {

// Static storage; any thread.
const char* applicationVersion();

} // namespace kite2d
