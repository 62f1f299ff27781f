#pragma once
// One pixel of what the X server on $DISPLAY shows, read with ImageMagick's
// `import` (a separate process, so it sees the composed screen, not our GL
// buffers). Any thread.

#include <string>

namespace vltest {

// The colour of the root window's pixel at (x, y), top-left origin, as
// "r,g,b" in 8-bit values; "" when it cannot be read.
std::string ScreenPixel(int x, int y);

} // namespace vltest
