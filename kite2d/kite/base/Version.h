#pragma once
// The engine's version text, recorded in the GL configuration under
// "kite2d.version" and printed by the debug console.

namespace kite2d {

// "kite2d-1.0"; static storage, any thread.
const char* kite2dVersion();

} // namespace kite2d
