// Shared helpers of the math tests: conversions to GLM, readable printing,
// tolerant and bit-exact comparisons that show actual and expected values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "kite/math/Mat4.h"
#include "kite/math/Quaternion.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"

namespace kite2d {
// gtest prints these in failure messages.
inline std::ostream& operator<<(std::ostream& os, const Vec2& v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Vec4& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << "size(" << s.width << ", " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "rect(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Mat4& m) {
    os << "[";
    for (int i = 0; i < 16; ++i) {
        // Index 0 gets no separator, other multiples of 4 get a bar and the rest a comma, so each
        // group between bars is one column of the column-major storage, not a row.
        os << (i ? (i % 4 ? ", " : " | ") : "") << m.m[i];
    }
    return os << "]";
}
} // namespace kite2d

namespace mathtest {

using kite2d::Mat4;
using kite2d::Quaternion;
using kite2d::Vec2;
using kite2d::Vec3;
using kite2d::Vec4;

inline glm::vec3 toGlm(const Vec3& v) { return glm::vec3(v.x, v.y, v.z); }
inline glm::vec4 toGlm(const Vec4& v) { return glm::vec4(v.x, v.y, v.z, v.w); }
// GLM is column-major too: the 16 floats map one to one.
inline glm::mat4 toGlm(const Mat4& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof(m.m));
    return g;
}
// GLM's constructor takes w first, while Quaternion takes it last. All four are floats, so a
// swapped order would still compile and yield a different rotation.
inline glm::quat toGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline Mat4 fromGlm(const glm::mat4& g) { return Mat4(&g[0][0]); }
inline Quaternion fromGlm(const glm::quat& q) { return Quaternion(q.x, q.y, q.z, q.w); }

// Comparing bits separates values that == treats as equal: 0.0f gives 0 and -0.0f gives
// 0x80000000. A NaN also matches another NaN with the same payload. The memcpy reads the
// representation without breaking the aliasing rules.
inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// Relative-or-absolute closeness: |a - b| <= tol * max(1, |b|).
inline bool near(float a, float b, float tol) { return std::fabs(a - b) <= tol * std::fmax(1.0f, std::fabs(b)); }

// Stops at the first element out of tolerance. The expected value sets the scale: with tol 1e-5,
// an expected 50 allows 5e-4 and an expected 0.01 allows 1e-5. A NaN in actual fails, since
// comparisons with NaN are false.
inline ::testing::AssertionResult matNear(const Mat4& actual, const glm::mat4& expected, float tol) {
    const float* e = &expected[0][0];
    for (int i = 0; i < 16; ++i) {
        if (!near(actual.m[i], e[i], tol)) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": actual " << actual.m[i] << ", expected " << e[i] << "\n  actual   "
                   << actual << "\n  expected " << fromGlm(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matBitsEqual(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) {
        if (bitsOf(actual.m[i]) != bitsOf(expected.m[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": actual " << actual.m[i] << " (0x" << std::hex << bitsOf(actual.m[i])
                   << "), expected " << std::dec << expected.m[i] << " (0x" << std::hex << bitsOf(expected.m[i]) << ")"
                   << std::dec << "\n  actual   " << actual << "\n  expected " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vecNear(const Vec3& actual, const glm::vec3& expected, float tol) {
    for (int i = 0; i < 3; ++i) {
        // Indexing from x depends on Vec3 declaring x, y and z as adjacent floats in that order; a
        // reordered field would be compared with the wrong lane.
        if (!near((&actual.x)[i], expected[i], tol)) {
            return ::testing::AssertionFailure()
                   << "actual " << actual << ", expected " << Vec3(expected.x, expected.y, expected.z);
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vecNear(const Vec4& actual, const glm::vec4& expected, float tol) {
    for (int i = 0; i < 4; ++i) {
        if (!near((&actual.x)[i], expected[i], tol)) {
            return ::testing::AssertionFailure()
                   << "actual " << actual << ", expected " << Vec4(expected.x, expected.y, expected.z, expected.w);
        }
    }
    return ::testing::AssertionSuccess();
}

// Quaternions q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Quaternion& actual, const glm::quat& expected, float tol) {
    // A negative 4D dot product means expected lies in the opposite hemisphere, so its sign is
    // flipped first. For actual (0, 0, 0, -1) and expected (0, 0, 0, 1) the dot is -1, s is -1,
    // and w compares -1 with -1.
    const float s = (actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z) < 0
                        ? -1.0f
                        : 1.0f;
    if (near(actual.x, s * expected.x, tol) && near(actual.y, s * expected.y, tol) &&
        near(actual.z, s * expected.z, tol) && near(actual.w, s * expected.w, tol)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "actual " << actual << ", expected " << fromGlm(expected)
                                         << " (or its negation)";
}

// Here the sign counts: q against -q fails. It suits checks of exact components, sameRotation
// those where only the rotation matters.
inline ::testing::AssertionResult quatNear(const Quaternion& actual, const glm::quat& expected, float tol) {
    if (near(actual.x, expected.x, tol) && near(actual.y, expected.y, tol) && near(actual.z, expected.z, tol) &&
        near(actual.w, expected.w, tol)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "actual " << actual << ", expected " << fromGlm(expected);
}

// Deterministic random values for the comparisons against the references.
class Rng {
public:
    // The engine's sequence for a seed is fixed by the standard, but the mapping to floats in
    // uniform is left to the library, so exact values can differ between standard libraries.
    explicit Rng(uint32_t seed) : gen_(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
    // The draws are constructor arguments, whose evaluation order C++ leaves open, so which draw
    // becomes x can depend on the compiler. mat4 fills its elements in a loop and has a fixed
    // order.
    Vec3 vec3(float lo, float hi) { return Vec3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }
    Vec4 vec4(float lo, float hi) { return Vec4(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }
    Mat4 mat4(float lo, float hi) {
        Mat4 m;
        for (float& f : m.m) {
            f = uniform(lo, hi);
        }
        return m;
    }
    // A unit quaternion, roughly uniform over rotations.
    Quaternion unitQuat() {
        Quaternion q;
        float n = 0;
        // Draws from the cube [-1, 1) in four dimensions and keeps points inside the unit ball,
        // since the cube's corners would favour some directions. (0.9, 0.9, 0, 0) has n = 1.62 and
        // is redrawn. The lower bound keeps the division below away from zero.
        do {
            q.set(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        } while (n < 0.05f || n > 1.0f);
        const float k = 1.0f / std::sqrt(n);
        return Quaternion(q.x * k, q.y * k, q.z * k, q.w * k);
    }

private:
    std::mt19937 gen_;
};

} // namespace mathtest
