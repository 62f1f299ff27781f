# kite/math needs no system library. KITE2D_MATH_SCALAR routes Mat4 and Vec4
# through MathUtil's scalar kernels instead of the SSE ones, so the fallback
# family can be tested through the whole Mat4 interface on an x86 machine.
# The switch travels on an interface target so that every user of kite2d
# (Mat4's inline members included) sees the same choice.
option(KITE2D_MATH_SCALAR "Mat4 uses the scalar kernels even where SSE exists" OFF)
add_library(kite2d_math_config INTERFACE)
if(KITE2D_MATH_SCALAR)
  target_compile_definitions(kite2d_math_config INTERFACE KITE2D_MATH_SCALAR=1)
endif()
list(APPEND KITE2D_LIBS kite2d_math_config)
