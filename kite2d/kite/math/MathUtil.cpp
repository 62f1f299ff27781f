// The scalar kernel family and the smoothing helpers. The product and
// transform sums are written in the same order as the SSE family so that both
// give the same bits.
#include "kite/math/MathUtil.h"

#include <cstring>

namespace kite2d {

void MathUtil::smooth(float* x, float target, float elapsedTime, float responseTime) {
    // The guard also keeps a zero elapsedTime with a zero responseTime from dividing 0 by 0. With
    // *x = 0, target = 10, elapsedTime = 1 and responseTime = 3, the step is 10 * 1 / 4 = 2.5.
    if (elapsedTime > 0.0f) {
        *x += (target - *x) * elapsedTime / (elapsedTime + responseTime);
    }
}

void MathUtil::smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime) {
    if (elapsedTime > 0.0f) {
        // The sign of delta picks the time constant; a zero delta takes fallTime but adds nothing.
        const float delta = target - *x;
        *x += delta * elapsedTime / (elapsedTime + (delta > 0.0f ? riseTime : fallTime));
    }
}

// alpha is not clamped, so values outside 0..1 extrapolate: lerp(0, 10, 1.5) gives 15.
float MathUtil::lerp(float from, float to, float alpha) { return from * (1.0f - alpha) + to * alpha; }

void MathUtil::addMatrix(const float* m, float scalar, float* dst) {
    // Each element is read just before the same index is written, so dst may be exactly m.
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] + scalar;
    }
}

void MathUtil::addMatrix(const float* m1, const float* m2, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = m1[i] + m2[i];
    }
}

void MathUtil::subtractMatrix(const float* m1, const float* m2, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = m1[i] - m2[i];
    }
}

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] * scalar;
    }
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    // Into a temporary: dst may be m1 or m2.
    float product[16];
    for (int col = 0; col < 4; ++col) {
        // Column col of m2 weights the four columns of m1: product[13] (col 3, row 1) sums m1[1],
        // m1[5], m1[9], m1[13] times m2[12..15].
        const float* b = m2 + 4 * col;
        for (int row = 0; row < 4; ++row) {
            product[4 * col + row] = m1[row] * b[0] + m1[4 + row] * b[1] + m1[8 + row] * b[2] + m1[12 + row] * b[3];
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::negateMatrix(const float* m, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = -m[i];
    }
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    // Without the copy, an in-place transpose would overwrite m[1] before it is read for element
    // 4.
    const float t[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                         m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::crossVec3(const float* v1, const float* v2, float* dst) {
    // Locals hold the result because writing dst[0] early would corrupt y and z when dst is an
    // input.
    const float x = (v1[1] * v2[2]) - (v1[2] * v2[1]);
    const float y = (v1[2] * v2[0]) - (v1[0] * v2[2]);
    const float z = (v1[0] * v2[1]) - (v1[1] * v2[0]);
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace kite2d
