#pragma once
// The one way engine code reaches OpenGL: include this header, never <GL/gl.h>
// directly, so every file sees the same prototypes and the same names.
//
// On Linux the engine runs on a 2.1 compatibility context (Mesa's llvmpipe
// under Xvfb in tests): the built-in shaders carry no #version line, and the
// engine uses client-side vertex arrays, the alpha test and luminance
// textures, which a core profile lacks. Every entry point the engine calls is
// exported by libGL (GLVND) itself, so the prototypes are declared directly
// (GL_GLEXT_PROTOTYPES) and no loader is needed; kite2d links libGL through
// kite2d/cmake/renderer.cmake.
//
// Vertex array objects: the macOS GL of the original platform has only the
// APPLE_vertex_array_object calls. Here the engine calls the ARB (and GL 3.0)
// names, glGenVertexArrays, glBindVertexArray and glDeleteVertexArrays, which
// Mesa offers in a compatibility context as GL_ARB_vertex_array_object; the
// capability is still gated by Configuration::supportsShareableVAO.
//
// GL calls are made on the thread that owns the context (the kite thread).

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

namespace kite2d {

// Once, right after the engine's context is made current: point sprites take
// their size from gl_PointSize (the point-drawing programs write it), which a
// desktop context ignores unless this is on.
void enableProgramPointSize();

} // namespace kite2d
