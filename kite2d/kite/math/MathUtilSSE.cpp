// The SSE kernel family: a matrix is four __m128 columns. Each kernel loads
// every input lane it needs into registers before its first store, so dst may
// alias any input.
#include "kite/math/MathUtil.h"

#if KITE2D_MATH_HAS_SSE

namespace kite2d {

void MathUtil::addMatrix(const __m128 m[4], float scalar, __m128 dst[4]) {
    const __m128 s = _mm_set1_ps(scalar);
    dst[0] = _mm_add_ps(m[0], s);
    dst[1] = _mm_add_ps(m[1], s);
    dst[2] = _mm_add_ps(m[2], s);
    dst[3] = _mm_add_ps(m[3], s);
}

void MathUtil::addMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]) {
    // Column i of dst depends only on column i of the inputs.
    dst[0] = _mm_add_ps(m1[0], m2[0]);
    dst[1] = _mm_add_ps(m1[1], m2[1]);
    dst[2] = _mm_add_ps(m1[2], m2[2]);
    dst[3] = _mm_add_ps(m1[3], m2[3]);
}

void MathUtil::subtractMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]) {
    dst[0] = _mm_sub_ps(m1[0], m2[0]);
    dst[1] = _mm_sub_ps(m1[1], m2[1]);
    dst[2] = _mm_sub_ps(m1[2], m2[2]);
    dst[3] = _mm_sub_ps(m1[3], m2[3]);
}

void MathUtil::multiplyMatrix(const __m128 m[4], float scalar, __m128 dst[4]) {
    const __m128 s = _mm_set1_ps(scalar);
    dst[0] = _mm_mul_ps(m[0], s);
    dst[1] = _mm_mul_ps(m[1], s);
    dst[2] = _mm_mul_ps(m[2], s);
    dst[3] = _mm_mul_ps(m[3], s);
}

void MathUtil::negateMatrix(const __m128 m[4], __m128 dst[4]) {
    // Sign-bit flip: the same bits as scalar negation, 0 included.
    const __m128 sign = _mm_set1_ps(-0.0f);
    dst[0] = _mm_xor_ps(m[0], sign);
    dst[1] = _mm_xor_ps(m[1], sign);
    dst[2] = _mm_xor_ps(m[2], sign);
    dst[3] = _mm_xor_ps(m[3], sign);
}

void MathUtil::transposeMatrix(const __m128 m[4], __m128 dst[4]) {
    __m128 c0 = m[0];
    __m128 c1 = m[1];
    __m128 c2 = m[2];
    __m128 c3 = m[3];
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    dst[0] = c0;
    dst[1] = c1;
    dst[2] = c2;
    dst[3] = c3;
}

} // namespace kite2d

#endif
