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

// The per-vertex and per-node kernels are defined here so that Mat4 and
// other callers inline them.
#if KITE2D_MATH_HAS_SSE
namespace mathutil_detail {

// a0 * b.x + a1 * b.y + a2 * b.z + a3 * b.w, summed left to right.
inline __m128 combineColumns(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b) {
    __m128 r = _mm_mul_ps(a0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(r, _mm_mul_ps(a3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
}

} // namespace mathutil_detail

inline void MathUtil::multiplyMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]) {
    const __m128 a0 = m1[0];
    const __m128 a1 = m1[1];
    const __m128 a2 = m1[2];
    const __m128 a3 = m1[3];
    const __m128 b0 = m2[0];
    const __m128 b1 = m2[1];
    const __m128 b2 = m2[2];
    const __m128 b3 = m2[3];
    const __m128 r0 = mathutil_detail::combineColumns(a0, a1, a2, a3, b0);
    const __m128 r1 = mathutil_detail::combineColumns(a0, a1, a2, a3, b1);
    const __m128 r2 = mathutil_detail::combineColumns(a0, a1, a2, a3, b2);
    const __m128 r3 = mathutil_detail::combineColumns(a0, a1, a2, a3, b3);
    dst[0] = r0;
    dst[1] = r1;
    dst[2] = r2;
    dst[3] = r3;
}

inline void MathUtil::transformVec4(const __m128 m[4], const __m128& v, __m128& dst) {
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 w = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    // Pairwise: (c0 x + c1 y) + (c2 z + c3 w), a shorter dependency chain.
    const __m128 xy = _mm_add_ps(_mm_mul_ps(m[0], x), _mm_mul_ps(m[1], y));
    const __m128 zw = _mm_add_ps(_mm_mul_ps(m[2], z), _mm_mul_ps(m[3], w));
    dst = _mm_add_ps(xy, zw);
}

#endif

inline void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    // Pairwise sums, as the SSE kernel adds its lanes; dst may overlap m.
    const float rx = (m[0] * x + m[4] * y) + (m[8] * z + m[12] * w);
    const float ry = (m[1] * x + m[5] * y) + (m[9] * z + m[13] * w);
    const float rz = (m[2] * x + m[6] * y) + (m[10] * z + m[14] * w);
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

inline void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    const float w = v[3];
    const float r[4] = {(m[0] * x + m[4] * y) + (m[8] * z + m[12] * w), (m[1] * x + m[5] * y) + (m[9] * z + m[13] * w),
                        (m[2] * x + m[6] * y) + (m[10] * z + m[14] * w),
                        (m[3] * x + m[7] * y) + (m[11] * z + m[15] * w)};
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
    dst[3] = r[3];
}

} // namespace kite2d
