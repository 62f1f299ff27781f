#pragma once
// Assertions on points for the transform, spline and camera action tests:
// tolerant comparisons whose failure shows both points, and a way to hand an
// action a list of progress values by hand.

#include "kite/2d/Action.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace kitetest {

inline std::string text(const kite2d::Vec2& v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.6g, %.6g)", v.x, v.y);
    return buffer;
}

inline std::string text(const kite2d::Vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.6g, %.6g, %.6g)", v.x, v.y, v.z);
    return buffer;
}

inline ::testing::AssertionResult near(const kite2d::Vec2& actual, const kite2d::Vec2& expected,
                                       float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << text(actual) << ", expected " << text(expected);
}

inline ::testing::AssertionResult near(const kite2d::Vec3& actual, const kite2d::Vec3& expected,
                                       float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << text(actual) << ", expected " << text(expected);
}

// Starts `action` on `target` and hands it each progress in turn.
inline void drive(kite2d::Action* action, kite2d::Node* target, std::initializer_list<float> progress) {
    action->startWithTarget(target);
    for (float t : progress)
        action->update(t);
}

} // namespace kitetest
