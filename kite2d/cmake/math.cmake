# kite/math needs no system library. KITE2D_MATH_SCALAR routes Mat4 and Vec4
# through MathUtil's scalar kernels instead of the SSE ones, so the fallback
# family can be tested through the whole Mat4 interface on an x86 machine.
option(KITE2D_MATH_SCALAR "Mat4 uses the scalar kernels even where SSE exists" OFF)
if(KITE2D_MATH_SCALAR)
  add_compile_definitions(KITE2D_MATH_SCALAR=1)
endif()
