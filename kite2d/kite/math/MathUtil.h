// kite2d::MathUtil: the arithmetic kernels behind Mat4, in two families with
// the same names, plus scalar smoothing helpers.
//
// - The SSE family takes a matrix as four 128-bit columns (__m128[4], 16-byte
//   aligned); Mat4 uses it on x86.
// - The scalar family takes 16 plain floats in column-major order (no
//   alignment needed); it is the fallback where SSE is absent.
//
// Matrices are column-major with column vectors: element (row r, column c) is
// m[4c + r], and multiplyMatrix(m1, m2) = m1 * m2 applies m2 first. Every
// kernel reads all of its inputs before it writes, so dst may be the same
// storage as any input. The two families give bit-identical results (the same
// operations in the same order). Re-entrant, no state, any thread.
#pragma once

#include "kite/math/MathBase.h"

#if KITE2D_MATH_HAS_SSE
#include <xmmintrin.h>
#endif

namespace kite2d {

class MathUtil {
public:
    // *x moves towards target by elapsedTime / (elapsedTime + responseTime) of
    // the way; nothing when elapsedTime <= 0.
    static void smooth(float* x, float target, float elapsedTime, float responseTime);
    // As above, with riseTime as the response time when target > *x, else fallTime.
    static void smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime);
    // from * (1 - alpha) + to * alpha.
    static float lerp(float from, float to, float alpha);

    // ARM NEON kernels do not exist on this platform.
    static bool isNeon32Enabled() { return false; }
    static bool isNeon64Enabled() { return false; }

#if KITE2D_MATH_HAS_SSE
    static void addMatrix(const __m128 m[4], float scalar, __m128 dst[4]);
    static void addMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]);
    static void subtractMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]);
    static void multiplyMatrix(const __m128 m[4], float scalar, __m128 dst[4]);
    // dst = m1 * m2.
    static void multiplyMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]);
    static void negateMatrix(const __m128 m[4], __m128 dst[4]);
    static void transposeMatrix(const __m128 m[4], __m128 dst[4]);
    // dst = m * v, four components.
    static void transformVec4(const __m128 m[4], const __m128& v, __m128& dst);
#endif

    static void addMatrix(const float* m, float scalar, float* dst);
    static void addMatrix(const float* m1, const float* m2, float* dst);
    static void subtractMatrix(const float* m1, const float* m2, float* dst);
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 * m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void negateMatrix(const float* m, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // dst[0..2] = first three components of m * (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst[0..3] = m * v[0..3].
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst[0..2] = v1 x v2.
    static void crossVec3(const float* v1, const float* v2, float* dst);
};

} // namespace kite2d
