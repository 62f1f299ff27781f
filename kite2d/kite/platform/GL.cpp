/*
 * Turns on shader-written point sizes; needs a current GL context.
 */
#include "kite/platform/GL.h"

namespace kite2d {

void enableProgramPointSize() { glEnable(GL_PROGRAM_POINT_SIZE); }

} // namespace kite2d
