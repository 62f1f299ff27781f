/*
 * Lets tests compare engine matrices and vectors with values computed by GLM. The comparisons
 * return an AssertionResult, so a test wraps them in EXPECT_TRUE or ASSERT_TRUE and gets the
 * differing values in its message.
 */
#pragma once
// GLM as the reference for the engine's matrices: conversions between
// kite2d::Mat4 and glm::mat4 (both column-major) and a comparison whose
// failure message shows both matrices.

#include "kite/math/Mat4.h"
#include "kite/math/Vec3.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/intersect.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace nodetest {

// Copies the 16 floats in storage order; no transpose is needed.
inline glm::mat4 toGlm(const kite2d::Mat4& m) { return glm::make_mat4(m.m); }

// Prints rows as written in maths, although storage runs down the columns: the first row ends with
// m[12], the x translation. The pointer must reach 16 floats.
inline std::string describe(const float* m) {
    std::string text;
    char cell[32];
    for (int row = 0; row < 4; ++row) {
        text += "\n  [";
        for (int column = 0; column < 4; ++column) {
            std::snprintf(cell, sizeof cell, " %10.4f", m[column * 4 + row]);
            text += cell;
        }
        text += " ]";
    }
    return text;
}

// Elements within tolerance x max(1, |expected|).
inline ::testing::AssertionResult matrixNear(const kite2d::Mat4& actual, const glm::mat4& expected,
                                             float tolerance = 1e-4f) {
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) {
        // An expected 500 allows a difference of 0.05 at the default tolerance, while an expected
        // 0.001 still allows 0.0001. The first element outside its limit ends the comparison.
        if (std::fabs(actual.m[i] - e[i]) > tolerance * std::fmax(1.0f, std::fabs(e[i])))
            return ::testing::AssertionFailure()
                   << "element " << i << " differs; actual:" << describe(actual.m) << "\nexpected:" << describe(e);
    }
    return ::testing::AssertionSuccess();
}

// Compares the largest component difference with one limit for the whole vector. The limit grows
// with the expected x and y only: (640, 360, 0) allows 0.64 on each axis, z included.
inline ::testing::AssertionResult vecNear(const kite2d::Vec3& actual, const glm::vec3& expected,
                                          float tolerance = 1e-3f) {
    const float d = std::fmax(std::fabs(actual.x - expected.x),
                              std::fmax(std::fabs(actual.y - expected.y), std::fabs(actual.z - expected.z)));
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(expected.x), std::fabs(expected.y)));
    if (d <= tolerance * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ")";
}

} // namespace nodetest
