# kite/2d: the easing curves are checked bit for bit, so their file is built
# without fast-math and without contracting a * b + c into fused
# multiply-adds (which GCC does by default outside strict ISO modes and clang
# within expressions, once the target has FMA).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/kite/2d/TweenFunction.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-fast-math;-ffp-contract=off")

# kite/2d AutoPolygon grows outlines with clipper (libpolyclipping-dev) and
# triangulates them with GEOS's C API (libgeos-dev).
list(APPEND KITE2D_LIBS polyclipping geos_c)
