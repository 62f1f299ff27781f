# The renderer and the GL header (kite/platform/GL.h) call libGL directly:
# GLVND's libGL exports every entry point of a 2.1 compatibility context and
# the extensions the engine uses, so no loader is linked.
find_package(OpenGL REQUIRED)
list(APPEND KITE2D_LIBS OpenGL::GL)
