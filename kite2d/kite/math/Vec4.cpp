/*
 * Does the four-float arithmetic that is too long for the header or needs a square root, an
 * arctangent or SSE. Scaling and negating are built either with SSE or lane by lane, as
 * KITE2D_MATH_USE_SSE decides. Normalising takes its factor from vectorsteps and applies it
 * through the same lane scaling as scale().
 */
#include "kite/math/Vec4.h"
#include "kite/math/VectorSteps.h"

#include <cmath>

#if KITE2D_MATH_USE_SSE
#include <xmmintrin.h>
#endif

namespace kite2d {

// Constant-initialised, so valid before any other file's start-up code runs.
const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const Vec4 Vec4::ONE(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 Vec4::UNIT_X(1.0f, 0.0f, 0.0f, 0.0f);
const Vec4 Vec4::UNIT_Y(0.0f, 1.0f, 0.0f, 0.0f);
const Vec4 Vec4::UNIT_Z(0.0f, 0.0f, 1.0f, 0.0f);
const Vec4 Vec4::UNIT_W(0.0f, 0.0f, 0.0f, 1.0f);

namespace {

// All four lanes times s; the same rounding as four scalar products.
inline void scaleLanes(Vec4* v, float s) {
#if KITE2D_MATH_USE_SSE
    // The aligned load and store need an address that is a multiple of 16, which the class's
    // alignas promises; a Vec4 placed in less aligned memory can crash here.
    _mm_store_ps(&v->x, _mm_mul_ps(_mm_load_ps(&v->x), _mm_set1_ps(s)));
#else
    v->x *= s;
    v->y *= s;
    v->z *= s;
    v->w *= s;
#endif
}

} // namespace

// Alpha sits in the low byte, so a 0xRRGGBB value must not be passed: 0xFF8000 would read as red
// 0, green 1, blue 0.502, alpha 0.
Vec4 Vec4::fromColor(unsigned int color) {
    const float r = static_cast<float>((color >> 24) & 0xFF);
    const float g = static_cast<float>((color >> 16) & 0xFF);
    const float b = static_cast<float>((color >> 8) & 0xFF);
    const float a = static_cast<float>(color & 0xFF);
    return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

float Vec4::length() const { return std::sqrt(lengthSquared()); }

float Vec4::distanceSquared(const Vec4& v) const {
    const float dx = v.x - x;
    const float dy = v.y - y;
    const float dz = v.z - z;
    const float dw = v.w - w;
    return dx * dx + dy * dy + dz * dz + dw * dw;
}

float Vec4::distance(const Vec4& v) const { return std::sqrt(distanceSquared(v)); }

void Vec4::clamp(const Vec4& min, const Vec4& max) { clamp(*this, min, max, this); }

void Vec4::clamp(const Vec4& v, const Vec4& min, const Vec4& max, Vec4* dst) {
    dst->set(vectorsteps::clampLane(v.x, min.x, max.x), vectorsteps::clampLane(v.y, min.y, max.y),
             vectorsteps::clampLane(v.z, min.z, max.z), vectorsteps::clampLane(v.w, min.w, max.w));
}

void Vec4::normalize() {
    float n;
    // w counts towards the length, so the point (1, 0, 0, 1) becomes about (0.707, 0, 0, 0.707).
    if (vectorsteps::normalizingFactor(x * x + y * y + z * z + w * w, MATH_TOLERANCE, &n)) {
        scaleLanes(this, n);
    }
}

void Vec4::negate() {
#if KITE2D_MATH_USE_SSE
    // Flips the sign bits, as scalar negation does (0 becomes -0).
    _mm_store_ps(&x, _mm_xor_ps(_mm_load_ps(&x), _mm_set1_ps(-0.0f)));
#else
    x = -x;
    y = -y;
    z = -z;
    w = -w;
#endif
}

void Vec4::scale(float s) { scaleLanes(this, s); }

// With both w at 0 the w products vanish and the cross product remains, up to its sign, so the
// result is that of Vec3::angle.
float Vec4::angle(const Vec4& a, const Vec4& b) {
    const float dx = a.w * b.x - a.x * b.w - a.y * b.z + a.z * b.y;
    const float dy = a.w * b.y - a.y * b.w - a.z * b.x + a.x * b.z;
    const float dz = a.w * b.z - a.z * b.w - a.x * b.y + a.y * b.x;
    return std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz) + MATH_FLOAT_SMALL, dot(a, b));
}

} // namespace kite2d
