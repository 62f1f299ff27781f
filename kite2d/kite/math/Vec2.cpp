/*
 * Implements 2-D vector constants, measurement, clamping, rotation and line tests. The line tests
 * reject zero-length input, then classify the pair from the cross products in LineTerms. The
 * segment tests build on the line tests and add range limits: isSegmentIntersect bounds the two
 * line parameters, and isSegmentOverlap compares the extents on each axis.
 */
#include "kite/math/Vec2.h"
#include "kite/math/VectorSteps.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

// Constant-initialised (constexpr constructor), so they hold their values
// before any dynamic initialiser of another file reads them.
const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ONE(1.0f, 1.0f);
const Vec2 Vec2::UNIT_X(1.0f, 0.0f);
const Vec2 Vec2::UNIT_Y(0.0f, 1.0f);
// Anchors are fractions: 0 is left or bottom, 0.5 the middle and 1 right or top.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.0f, 1.0f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.0f);

namespace {

// Overlap of the 1-D ranges [a, b] and [c, d] (either order); start and end
// are written only on success and only when non-null.
bool rangeOverlap1D(float a, float b, float c, float d, float* start, float* end) {
    const float lo1 = std::min(a, b);
    const float hi1 = std::max(a, b);
    const float lo2 = std::min(c, d);
    const float hi2 = std::max(c, d);
    // Ranges that only touch overlap: [0, 1] and [1, 2] give start = end = 1.
    if (hi1 < lo2 || hi2 < lo1) {
        return false;
    }
    float s;
    float e;
    // The branches ask which end of the first range lies inside the second. [0, 4] and [2, 6] take
    // the second branch and give 2 to 4.
    if (lo2 <= lo1 && lo1 <= hi2) {
        s = lo1;
        e = std::min(hi2, hi1);
    } else if (lo2 <= hi1 && hi1 <= hi2) {
        s = lo2;
        e = hi1;
    } else {
        // The second range lies inside the first.
        s = lo2;
        e = hi2;
    }
    if (start) {
        *start = s;
    }
    if (end) {
        *end = e;
    }
    return true;
}

// cross(B - A, D - C): zero when the two directions are parallel.
float crossOfSegments(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    return (D.y - C.y) * (B.x - A.x) - (D.x - C.x) * (B.y - A.y);
}

// A zero-length segment has no direction, and its zero cross product would pass for parallel, so
// the line tests call this first. The comparison is exact.
bool isDegenerate(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    return (A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y);
}

// The three cross products every line test starts from.
struct LineTerms {
    float denom; // cross(B - A, D - C)
    float nS; // cross(D - C, A - C)
    float nT; // cross(B - A, A - C)
};

LineTerms lineTerms(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    const float acx = A.x - C.x;
    const float acy = A.y - C.y;
    const float bax = B.x - A.x;
    const float bay = B.y - A.y;
    const float dcx = D.x - C.x;
    const float dcy = D.y - C.y;
    LineTerms t;
    // Solving A + S (B - A) = C + T (D - C) gives S = nS / denom and T = nT / denom. For A (0,0),
    // B (2,2), C (0,2), D (2,0) the terms are -8, -4 and -4, so S = T = 0.5.
    t.denom = crossOfSegments(A, B, C, D);
    t.nS = dcx * acy - dcy * acx;
    t.nT = bax * acy - bay * acx;
    return t;
}

} // namespace

float Vec2::length() const { return std::sqrt(x * x + y * y); }

float Vec2::distance(const Vec2& v) const { return std::sqrt(distanceSquared(v)); }

void Vec2::clamp(const Vec2& min, const Vec2& max) { clamp(*this, min, max, this); }

void Vec2::clamp(const Vec2& v, const Vec2& min, const Vec2& max, Vec2* dst) {
    // Both lanes are computed before set stores them, which lets the in-place overload pass this
    // as v and dst.
    dst->set(vectorsteps::clampLane(v.x, min.x, max.x), vectorsteps::clampLane(v.y, min.y, max.y));
}

void Vec2::normalize() {
    float n;
    // On false the vector stays as it was and n must not be read.
    if (!vectorsteps::normalizingFactor(x * x + y * y, MATH_TOLERANCE, &n)) {
        return;
    }
    x *= n;
    y *= n;
}

float Vec2::angle(const Vec2& a, const Vec2& b) {
    // The absolute value drops the turning direction, so swapping a and b does not change the
    // result; getAngle keeps the sign.
    const float c = std::fabs(a.x * b.y - a.y * b.x);
    return std::atan2(c + MATH_FLOAT_SMALL, dot(a, b));
}

float Vec2::getAngle(const Vec2& other) const {
    const Vec2 a = getNormalized();
    const Vec2 b = other.getNormalized();
    const float angle = std::atan2(a.cross(b), a.dot(b));
    // Tiny angles of either sign collapse to exactly 0, so callers can compare with 0.
    if (std::fabs(angle) < MATH_FLT_EPSILON) {
        return 0.0f;
    }
    return angle;
}

bool Vec2::equals(const Vec2& v) const {
    return std::fabs(x - v.x) < MATH_FLT_EPSILON && std::fabs(y - v.y) < MATH_FLT_EPSILON;
}

bool Vec2::fuzzyEquals(const Vec2& v, float variance) const {
    // The bounds are inclusive, so a variance of 0 accepts identical finite vectors; a negative
    // variance accepts nothing.
    return x - variance <= v.x && v.x <= x + variance && y - variance <= v.y && v.y <= y + variance;
}

void Vec2::rotate(const Vec2& point, float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    if (point.x == 0.0f && point.y == 0.0f) {
        // The new x waits in nx because the next line still needs the old one.
        const float nx = c * x - s * y;
        y = s * x + c * y;
        x = nx;
    } else {
        // Rotation about another point shifts it to the origin, turns, and shifts back.
        const float tx = x - point.x;
        const float ty = y - point.y;
        x = c * tx - s * ty + point.x;
        y = s * tx + c * ty + point.y;
    }
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
    Vec2 v(*this);
    v.rotate(pivot, angle);
    return v;
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S, float* T) {
    if (isDegenerate(A, B, C, D)) {
        return false;
    }
    const LineTerms t = lineTerms(A, B, C, D);
    // An exact zero means parallel or coincident lines, which have no single crossing. S and T are
    // then left unwritten.
    if (t.denom == 0.0f) {
        return false;
    }
    if (S) {
        *S = t.nS / t.denom;
    }
    if (T) {
        *T = t.nT / t.denom;
    }
    return true;
}

bool Vec2::isLineParallel(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    if (isDegenerate(A, B, C, D)) {
        return false;
    }
    const LineTerms t = lineTerms(A, B, C, D);
    // Both numerators must be nonzero for the lines to be distinct. isLineOverlap accepts either
    // being zero, so a parallel pair with finite terms satisfies exactly one of the two tests.
    return t.denom == 0.0f && t.nS != 0.0f && t.nT != 0.0f;
}

bool Vec2::isLineOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    if (isDegenerate(A, B, C, D)) {
        return false;
    }
    const LineTerms t = lineTerms(A, B, C, D);
    return t.denom == 0.0f && (t.nS == 0.0f || t.nT == 0.0f);
}

bool Vec2::isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    float S;
    float T;
    // The short circuit keeps S and T from being read unset. Values within 0 to 1 put the crossing
    // on both segments, ends included; collinear segments answer false even when they overlap.
    return isLineIntersect(A, B, C, D, &S, &T) && S >= 0.0f && S <= 1.0f && T >= 0.0f && T <= 1.0f;
}

bool Vec2::isSegmentOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, Vec2* S, Vec2* E) {
    if (!isLineOverlap(A, B, C, D)) {
        return false;
    }
    // Both axes need checking: vertical collinear segments share their x range even when far apart
    // in y. The x parts may be written before the y test fails, so S and E count only after true.
    if (!rangeOverlap1D(A.x, B.x, C.x, D.x, S ? &S->x : nullptr, E ? &E->x : nullptr)) {
        return false;
    }
    return rangeOverlap1D(A.y, B.y, C.y, D.y, S ? &S->y : nullptr, E ? &E->y : nullptr);
}

Vec2 Vec2::getIntersectPoint(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    float S;
    float T;
    if (isLineIntersect(A, B, C, D, &S, &T)) {
        // S is not limited to 0 to 1, so the point may lie beyond the given ends. The zero vector
        // returned for no crossing looks the same as a crossing at the origin.
        return Vec2(A.x + S * (B.x - A.x), A.y + S * (B.y - A.y));
    }
    return Vec2::ZERO;
}

} // namespace kite2d
