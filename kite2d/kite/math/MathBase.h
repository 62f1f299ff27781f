// Thresholds and switches shared by the engine's math types (kite/math).
// Plain constants; every header of this folder includes this one.
#pragma once

// The SSE kernels of MathUtil exist on every x86 build. Mat4 and Vec4 use them
// unless the library is built with KITE2D_MATH_SCALAR, which routes them
// through the scalar family instead (to test that family through Mat4).
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#define KITE2D_MATH_HAS_SSE 1
#else
#define KITE2D_MATH_HAS_SSE 0
#endif
#if KITE2D_MATH_HAS_SSE && !defined(KITE2D_MATH_SCALAR)
#define KITE2D_MATH_USE_SSE 1
#else
#define KITE2D_MATH_USE_SSE 0
#endif

namespace kite2d {

// Added to a cross-product magnitude before atan2, so parallel vectors still
// give a defined angle.
constexpr float MATH_FLOAT_SMALL = 1.0e-37f;
// Below this a length, determinant or scale counts as zero.
constexpr float MATH_TOLERANCE = 2.0e-37f;
// General small value: near-singular angles, quaternion lengths, axis lengths.
constexpr float MATH_EPSILON = 0.000001f;
// Single-precision machine epsilon, 2^-23: tolerance of the equals() tests.
constexpr float MATH_FLT_EPSILON = 1.1920929e-7f;

constexpr float MATH_PI = 3.14159265358979323846f;
constexpr float MATH_PIOVER2 = 1.57079637f;
// pi/180 as the engine has always rounded it in single precision.
constexpr float MATH_DEG_TO_RAD_FACTOR = 0.0174532924f;
constexpr float MATH_RAD_TO_DEG_FACTOR = 57.29577951f;

constexpr float MATH_DEG_TO_RAD(float degrees) { return degrees * MATH_DEG_TO_RAD_FACTOR; }
constexpr float MATH_RAD_TO_DEG(float radians) { return radians * MATH_RAD_TO_DEG_FACTOR; }

} // namespace kite2d
