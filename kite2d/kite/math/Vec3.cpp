/*
 * Does the three-float arithmetic that needs a square root, an arctangent or a helper shared with
 * other vector classes. The in-place forms pass this as the destination of the static ones, so
 * those must read their inputs before they write. The clamping and normalising rules live in
 * vectorsteps, which Vec4 uses too.
 */
#include "kite/math/Vec3.h"
#include "kite/math/VectorSteps.h"

#include <cmath>

#include "kite/math/MathUtil.h"

namespace kite2d {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);
const Vec3 Vec3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UNIT_Z(0.0f, 0.0f, 1.0f);

// 0xFF8000 gives (1, 128 / 255, 0), the middle value being about 0.502.
Vec3 Vec3::fromColor(unsigned int color) {
    const float r = static_cast<float>((color >> 16) & 0xFF);
    const float g = static_cast<float>((color >> 8) & 0xFF);
    const float b = static_cast<float>(color & 0xFF);
    return Vec3(r / 255.0f, g / 255.0f, b / 255.0f);
}

void Vec3::cross(const Vec3& v) { cross(*this, v, this); }

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) { MathUtil::crossVec3(&a.x, &b.x, &dst->x); }

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

float Vec3::distance(const Vec3& v) const { return std::sqrt(distanceSquared(v)); }

void Vec3::clamp(const Vec3& min, const Vec3& max) { clamp(*this, min, max, this); }

void Vec3::clamp(const Vec3& v, const Vec3& min, const Vec3& max, Vec3* dst) {
    dst->set(vectorsteps::clampLane(v.x, min.x, max.x), vectorsteps::clampLane(v.y, min.y, max.y),
             vectorsteps::clampLane(v.z, min.z, max.z));
}

void Vec3::normalize() {
    float n;
    if (!vectorsteps::normalizingFactor(x * x + y * y + z * z, MATH_TOLERANCE, &n)) {
        return;
    }
    x *= n;
    y *= n;
    z *= n;
}

float Vec3::angle(const Vec3& a, const Vec3& b) {
    const float dx = a.y * b.z - a.z * b.y;
    const float dy = a.z * b.x - a.x * b.z;
    const float dz = a.x * b.y - a.y * b.x;
    // Both arguments grow with |a| * |b|, so atan2 cancels the lengths: (1, 0, 0) and (0, 2, 0)
    // give a cross length of 2 and a dot of 0, hence pi / 2.
    return std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz) + MATH_FLOAT_SMALL, dot(a, b));
}

void Vec3::smooth(const Vec3& target, float elapsedTime, float responseTime) {
    // The same rule as MathUtil::smooth, one component at a time.
    MathUtil::smooth(&x, target.x, elapsedTime, responseTime);
    MathUtil::smooth(&y, target.y, elapsedTime, responseTime);
    MathUtil::smooth(&z, target.z, elapsedTime, responseTime);
}

} // namespace kite2d
