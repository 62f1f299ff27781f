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

namespace {

// a0 * b.x + a1 * b.y + a2 * b.z + a3 * b.w, summed left to right.
inline __m128 combineColumns(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b) {
    __m128 r = _mm_mul_ps(a0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(r, _mm_mul_ps(a3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
}

} // namespace

void MathUtil::multiplyMatrix(const __m128 m1[4], const __m128 m2[4], __m128 dst[4]) {
    const __m128 a0 = m1[0];
    const __m128 a1 = m1[1];
    const __m128 a2 = m1[2];
    const __m128 a3 = m1[3];
    const __m128 b0 = m2[0];
    const __m128 b1 = m2[1];
    const __m128 b2 = m2[2];
    const __m128 b3 = m2[3];
    const __m128 r0 = combineColumns(a0, a1, a2, a3, b0);
    const __m128 r1 = combineColumns(a0, a1, a2, a3, b1);
    const __m128 r2 = combineColumns(a0, a1, a2, a3, b2);
    const __m128 r3 = combineColumns(a0, a1, a2, a3, b3);
    dst[0] = r0;
    dst[1] = r1;
    dst[2] = r2;
    dst[3] = r3;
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

void MathUtil::transformVec4(const __m128 m[4], const __m128& v, __m128& dst) {
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 w = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    // Pairwise: (c0 x + c1 y) + (c2 z + c3 w), a shorter dependency chain.
    const __m128 xy = _mm_add_ps(_mm_mul_ps(m[0], x), _mm_mul_ps(m[1], y));
    const __m128 zw = _mm_add_ps(_mm_mul_ps(m[2], z), _mm_mul_ps(m[3], w));
    dst = _mm_add_ps(xy, zw);
}

} // namespace kite2d

#endif
