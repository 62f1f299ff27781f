// Vec2: normalisation, angles, equality, rotation and the line and segment
// tests, on the documented edge cases and against GLM and shapely (Debian's
// python3) on random input.
#include <cstdio>
#include <vector>

#include <glm/gtx/rotate_vector.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "MathTestUtil.h"
#include "kite/math/Vec2.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

using kite2d::Vec2;
using mathtest::bitsOf;

namespace {

constexpr float kPi = 3.14159265f;

TEST(Vec2Test, NamedValues) {
    // The anchors are fractions of a box whose origin is at the bottom left with y pointing up, so
    // a top anchor has y = 1 and a right anchor has x = 1.
    struct Case {
        const char* name;
        Vec2 actual;
        Vec2 expected;
    } cases[] = {
        {"ZERO", Vec2::ZERO, {0, 0}},
        {"ONE", Vec2::ONE, {1, 1}},
        {"UNIT_X", Vec2::UNIT_X, {1, 0}},
        {"UNIT_Y", Vec2::UNIT_Y, {0, 1}},
        {"ANCHOR_MIDDLE", Vec2::ANCHOR_MIDDLE, {0.5f, 0.5f}},
        {"ANCHOR_BOTTOM_LEFT", Vec2::ANCHOR_BOTTOM_LEFT, {0, 0}},
        {"ANCHOR_TOP_LEFT", Vec2::ANCHOR_TOP_LEFT, {0, 1}},
        {"ANCHOR_BOTTOM_RIGHT", Vec2::ANCHOR_BOTTOM_RIGHT, {1, 0}},
        {"ANCHOR_TOP_RIGHT", Vec2::ANCHOR_TOP_RIGHT, {1, 1}},
        {"ANCHOR_MIDDLE_RIGHT", Vec2::ANCHOR_MIDDLE_RIGHT, {1, 0.5f}},
        {"ANCHOR_MIDDLE_LEFT", Vec2::ANCHOR_MIDDLE_LEFT, {0, 0.5f}},
        {"ANCHOR_MIDDLE_TOP", Vec2::ANCHOR_MIDDLE_TOP, {0.5f, 1}},
        {"ANCHOR_MIDDLE_BOTTOM", Vec2::ANCHOR_MIDDLE_BOTTOM, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

// A vector off the axes whose squared length rounds to exactly 1.0f.
Vec2 findFloatUnitVector() {
    for (int i = 1; i < 100000; ++i) {
        const float a = static_cast<float>(i) * 1e-4f;
        const Vec2 v(std::cos(a), std::sin(a));
        // The sum of squares often misses 1 by a rounding step, hence the search. The first angle,
        // 1e-4, already qualifies in float: its cosine rounds to 1, and adding 1e-8 to 1 leaves 1.
        if (v.x * v.x + v.y * v.y == 1.0f && v.x != 0.0f && v.y != 0.0f) {
            return v;
        }
    }
    // Reached only when no angle qualifies. It still has a squared length of 1, as the caller
    // asserts, but it lies on an axis.
    return Vec2(1, 0);
}

TEST(Vec2Test, NormalizeLeavesTinyAndUnitVectorsBitForBit) {
    const Vec2 unit = findFloatUnitVector();
    ASSERT_EQ(unit.x * unit.x + unit.y * unit.y, 1.0f);
    // The square of 1e-38 underflows to 0 in float, so dividing by the length would give infinity.
    // These vectors must be left alone, as must those whose squared length is already 1.
    const Vec2 cases[] = {{0, 0}, {1e-38f, 0}, {0, -1e-38f}, {1, 0}, {0, -1}, unit};
    for (const Vec2& c : cases) {
        Vec2 v = c;
        v.normalize();
        // Bits are compared because float equality would let a change from 0 to -0 pass.
        EXPECT_EQ(bitsOf(v.x), bitsOf(c.x)) << "normalize of " << c << " gave " << v;
        EXPECT_EQ(bitsOf(v.y), bitsOf(c.y)) << "normalize of " << c << " gave " << v;
        const Vec2 g = c.getNormalized();
        EXPECT_EQ(bitsOf(g.x), bitsOf(c.x)) << "getNormalized of " << c << " gave " << g;
        EXPECT_EQ(bitsOf(g.y), bitsOf(c.y)) << "getNormalized of " << c << " gave " << g;
    }
    Vec2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    const Vec2 source(3, 4);
    // v went through normalize above, so this exact comparison ties the copying form to the
    // in-place one.
    EXPECT_EQ(source.getNormalized(), v);
    EXPECT_EQ(source, Vec2(3, 4)) << "getNormalized changed its object";
}

TEST(Vec2Test, NormalizeAndRotateMatchGlm) {
    mathtest::Rng rng(7);
    for (int i = 0; i < 500; ++i) {
        const Vec2 v(rng.uniform(-100, 100), rng.uniform(-100, 100));
        const glm::vec2 n = glm::normalize(glm::vec2(v.x, v.y));
        const Vec2 ours = v.getNormalized();
        EXPECT_NEAR(ours.x, n.x, 1e-6f) << v;
        EXPECT_NEAR(ours.y, n.y, 1e-6f) << v;
        // The length can reach about 141, where neighbouring floats are 1.5e-5 apart; 1e-4 allows
        // some six steps.
        EXPECT_NEAR(v.length(), glm::length(glm::vec2(v.x, v.y)), 1e-4f) << v;

        // Up to a full turn either way, so negative angles and angles beyond a half turn are
        // covered as well.
        const float angle = rng.uniform(-2 * kPi, 2 * kPi);
        const glm::vec2 r = glm::rotate(glm::vec2(v.x, v.y), angle);
        Vec2 rotated = v;
        // With the origin as pivot, rotate does just what GLM's two-dimensional rotate does, so
        // the two compare directly.
        rotated.rotate(Vec2::ZERO, angle);
        EXPECT_NEAR(rotated.x, r.x, 1e-4f) << v << " by " << angle;
        EXPECT_NEAR(rotated.y, r.y, 1e-4f) << v << " by " << angle;

        // About a pivot: the same rotation of v - pivot, moved back.
        const Vec2 pivot(rng.uniform(-50, 50), rng.uniform(-50, 50));
        const glm::vec2 rp = glm::rotate(glm::vec2(v.x - pivot.x, v.y - pivot.y), angle) + glm::vec2(pivot.x, pivot.y);
        const Vec2 about = v.rotateByAngle(pivot, angle);
        // Wider than the 1e-4 above: v - pivot can reach 150 per axis, and subtracting the pivot
        // and adding it back each round once more.
        EXPECT_NEAR(about.x, rp.x, 1e-3f) << v << " about " << pivot;
        EXPECT_NEAR(about.y, rp.y, 1e-3f) << v << " about " << pivot;

        // Signed angle: GLM's oriented angle between the unit vectors.
        const Vec2 other(rng.uniform(-100, 100), rng.uniform(-100, 100));
        // orientedAngle needs unit vectors, so both are normalised for GLM, while getAngle below
        // receives them at full length.
        const float expected = glm::orientedAngle(n, glm::normalize(glm::vec2(other.x, other.y)));
        EXPECT_NEAR(v.getAngle(other), expected, 1e-4f) << v << " to " << other;
        // The static angle has no direction: it lies between 0 and pi and equals the magnitude of
        // the signed one.
        EXPECT_NEAR(Vec2::angle(v, other), std::fabs(expected), 1e-4f) << v << " and " << other;
    }
}

TEST(Vec2Test, Angles) {
    // For equal vectors the static angle gives a tiny positive number, not 0, so its result must
    // not be tested against 0. getAngle below does return exactly 0 in that case.
    const float tiny = Vec2::angle(Vec2(1, 0), Vec2(1, 0));
    EXPECT_FALSE(std::isnan(tiny));
    EXPECT_GT(tiny, 0.0f);
    EXPECT_LT(tiny, 1e-30f);
    EXPECT_FLOAT_EQ(Vec2::angle(Vec2(1, 0), Vec2(-1, 0)), kPi);
    // The lengths 2 and 3 must not matter, only the directions.
    EXPECT_FLOAT_EQ(Vec2::angle(Vec2(2, 0), Vec2(0, 3)), kPi / 2);

    EXPECT_FLOAT_EQ(Vec2(1, 0).getAngle(Vec2(0, 1)), kPi / 2);
    // A turn from x towards y is positive, the opposite turn negative.
    EXPECT_FLOAT_EQ(Vec2(1, 0).getAngle(Vec2(0, -1)), -kPi / 2);
    EXPECT_EQ(bitsOf(Vec2(2, 0).getAngle(Vec2(5, 0))), bitsOf(0.0f)) << "same direction must give exactly +0";
    // A half turn could be reported as pi or -pi; the positive one is expected.
    EXPECT_FLOAT_EQ(Vec2(1, 0).getAngle(Vec2(-1, 0)), kPi);
    // Nearly parallel: below 2^-23 the result is exactly 0.
    EXPECT_EQ(Vec2(1, 0).getAngle(Vec2(1, 1e-8f)), 0.0f);
    // An angle of 1e-6 is above 2^-23, about 1.19e-7, and survives, whereas the 1e-8 in the line
    // before is cut to 0.
    EXPECT_NE(Vec2(1, 0).getAngle(Vec2(1, 1e-6f)), 0.0f);
}

TEST(Vec2Test, EqualsAndFuzzyEquals) {
    // The limit is about 1.19e-7, which lies between the 1e-7 accepted here and the 2e-7 refused
    // below.
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(1e-7f, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(2e-7f, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, 2e-7f)));
    // Strict: a difference of exactly 2^-23 is not equal.
    EXPECT_FALSE(Vec2(1, 1).equals(Vec2(1 + kite2d::MATH_FLT_EPSILON, 1)));

    EXPECT_TRUE(Vec2(1, 2).fuzzyEquals(Vec2(1, 2), 0));
    // With a variance of 0 even the next representable float is too far away.
    EXPECT_FALSE(Vec2(1, 2).fuzzyEquals(Vec2(std::nextafter(1.0f, 2.0f), 2), 0));
    // Inclusive at the variance.
    EXPECT_TRUE(Vec2(1, 2).fuzzyEquals(Vec2(1.5f, 1.5f), 0.5f));
    // y differs by 0.6, more than the 0.5 allowed, while x is within it. Both axes must pass.
    EXPECT_FALSE(Vec2(1, 2).fuzzyEquals(Vec2(1.5f, 1.4f), 0.5f));
}

TEST(Vec2Test, Clamp) {
    struct Case {
        Vec2 v, min, max, expected;
    } cases[] = {
        {{3, -3}, {0, 0}, {1, 1}, {1, 0}},
        {{0.5f, 0.25f}, {0, 0}, {1, 1}, {0.5f, 0.25f}},
        // A minimum above the maximum yields the maximum.
        {{0, 0}, {5, 5}, {1, 1}, {1, 1}},
        {{10, -10}, {5, 5}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        Vec2 v = c.v;
        // Reversed bounds fix the order: the minimum is applied first, then the maximum. With 5 as
        // minimum and 1 as maximum, 0 rises to 5 and drops to 1; the other order would end at 5.
        v.clamp(c.min, c.max);
        EXPECT_EQ(v, c.expected) << c.v << " in " << c.min << ".." << c.max;
        Vec2 dst;
        // The static form must agree with the member form while reading its input from a const
        // value.
        Vec2::clamp(c.v, c.min, c.max, &dst);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(Vec2Test, StaticFormsMayWriteIntoAnInput) {
    Vec2 a(1, 2);
    const Vec2 b(10, 20);
    // The destination is also the first operand, so each component must be read before it is
    // overwritten.
    Vec2::add(a, b, &a);
    EXPECT_EQ(a, Vec2(11, 22));
    // Here all three arguments are the same object, and the result must still be zero.
    Vec2::subtract(a, a, &a);
    EXPECT_EQ(a, Vec2(0, 0));
    Vec2 c(7, -7);
    Vec2::clamp(c, Vec2(0, 0), Vec2(5, 5), &c);
    EXPECT_EQ(c, Vec2(5, 0));
}

TEST(Vec2Test, RotateAboutAPoint) {
    Vec2 v(2, 1);
    // Relative to the pivot v is (1, 0). A quarter turn makes it (0, 1), and adding the pivot back
    // gives (1, 2).
    v.rotate(Vec2(1, 1), kPi / 2);
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 2.0f, 1e-6f);
    const Vec2 w(2, 1);
    // The same offset (1, 0) after a half turn is (-1, 0), which lands on (0, 1).
    const Vec2 r = w.rotateByAngle(Vec2(1, 1), kPi);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_EQ(w, Vec2(2, 1)) << "rotateByAngle changed its object";
}

// One row drives all the line and segment functions, so their answers for the same four points are
// checked together. A and B give the first line, C and D the second.
struct LineCase {
    const char* name;
    Vec2 A, B, C, D;
    // At most one of intersect, parallel and overlap is set. Parallel excludes coincident lines,
    // which count as overlap, and a pair with A equal to B or C equal to D sets none.
    // segmentIntersect also needs S and T within 0 to 1, ends included.
    bool intersect, parallel, overlap, segmentIntersect;
    // Positions along each line: the crossing is A + S * (B - A), and equally C + T * (D - C). In
    // the second row S = 2 gives (2, 0), one length past B, so the lines cross but the segments do
    // not.
    float S, T; // when intersect
    // (0, 0) when there is no single crossing. That is also a possible crossing point, so the
    // value alone does not tell a caller whether the lines meet.
    Vec2 point; // getIntersectPoint
};

TEST(Vec2Test, LineAndSegmentTests) {
    const LineCase cases[] = {
        {"crossing at B's end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, false, false, true, 1.0f, 0.5f, {1, 0}},
        {"lines cross beyond the segment",
         {0, 0},
         {1, 0},
         {2, -1},
         {2, 1},
         true,
         false,
         false,
         false,
         2.0f,
         0.5f,
         {2, 0}},
        {"crossing inside", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, false, false, true, 0.5f, 0.5f, {1, 1}},
        {"touching at C", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true, false, false, true, 0.5f, 0.0f, {1, 0}},
        {"parallel distinct", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, true, false, false, 0, 0, {0, 0}},
        {"coincident", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, false, true, false, 0, 0, {0, 0}},
        {"coincident reversed", {0, 0}, {1, 1}, {3, 3}, {-2, -2}, false, false, true, false, 0, 0, {0, 0}},
        {"A equals B", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, false, false, false, 0, 0, {0, 0}},
        {"C equals D", {0, 0}, {1, 0}, {2, 0}, {2, 0}, false, false, false, false, 0, 0, {0, 0}},
        {"both degenerate on one point", {1, 0}, {1, 0}, {1, 0}, {1, 0}, false, false, false, false, 0, 0, {0, 0}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects -99, so finding it afterwards proves that the function did not write the
        // output.
        float S = -99;
        float T = -99;
        EXPECT_EQ(Vec2::isLineIntersect(c.A, c.B, c.C, c.D, &S, &T), c.intersect);
        if (c.intersect) {
            EXPECT_FLOAT_EQ(S, c.S);
            EXPECT_FLOAT_EQ(T, c.T);
        } else {
            EXPECT_EQ(S, -99) << "S written on failure";
            EXPECT_EQ(T, -99) << "T written on failure";
        }
        EXPECT_EQ(Vec2::isLineIntersect(c.A, c.B, c.C, c.D), c.intersect) << "without outputs";
        float onlyT = -99;
        // The two outputs are optional independently of each other: T must still arrive when S is
        // null.
        EXPECT_EQ(Vec2::isLineIntersect(c.A, c.B, c.C, c.D, nullptr, &onlyT), c.intersect) << "S null";
        if (c.intersect) {
            EXPECT_FLOAT_EQ(onlyT, c.T);
        }
        EXPECT_EQ(Vec2::isLineParallel(c.A, c.B, c.C, c.D), c.parallel);
        EXPECT_EQ(Vec2::isLineOverlap(c.A, c.B, c.C, c.D), c.overlap);
        EXPECT_EQ(Vec2::isSegmentIntersect(c.A, c.B, c.C, c.D), c.segmentIntersect);
        const Vec2 p = Vec2::getIntersectPoint(c.A, c.B, c.C, c.D);
        // Compared with a tolerance because the point is computed from a rounded parameter.
        EXPECT_TRUE(p.fuzzyEquals(c.point, 1e-6f)) << "getIntersectPoint " << p << ", expected " << c.point;
    }
}

TEST(Vec2Test, SegmentOverlap) {
    struct Case {
        const char* name;
        Vec2 A, B, C, D;
        bool overlap;
        // The ends of the shared stretch, lower coordinate first whichever way the segments run:
        // the reversed row goes from 2 to 0 and from 3 to 1, yet gives 1 to 2. Segments sharing
        // just one end point still overlap, with S equal to E.
        Vec2 S, E;
    } cases[] = {
        {"partial", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, {1, 0}, {2, 0}},
        {"disjoint on one line", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, {}, {}},
        {"second inside first", {0, 0}, {4, 4}, {1, 1}, {2, 2}, true, {1, 1}, {2, 2}},
        {"first inside second", {1, 1}, {2, 2}, {0, 0}, {4, 4}, true, {1, 1}, {2, 2}},
        {"reversed directions", {2, 0}, {0, 0}, {3, 0}, {1, 0}, true, {1, 0}, {2, 0}},
        {"vertical", {0, 0}, {0, 3}, {0, 2}, {0, 5}, true, {0, 2}, {0, 3}},
        {"sharing one end point", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true, {1, 0}, {1, 0}},
        {"parallel, not coincident", {0, 0}, {2, 0}, {1, 1}, {3, 1}, false, {}, {}},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, {}, {}},
        {"degenerate", {1, 0}, {1, 0}, {0, 0}, {2, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 S(-99, -99);
        Vec2 E(-99, -99);
        ASSERT_EQ(Vec2::isSegmentOverlap(c.A, c.B, c.C, c.D, &S, &E), c.overlap);
        EXPECT_EQ(Vec2::isSegmentOverlap(c.A, c.B, c.C, c.D), c.overlap) << "without outputs";
        // What S and E hold after a false result is not checked, so callers should not read them
        // then.
        if (c.overlap) {
            EXPECT_EQ(S, c.S);
            EXPECT_EQ(E, c.E);
        }
    }
}

// Random segment pairs against shapely's exact predicates (GEOS, in double).
// Pairs whose crossing lies within 1e-4 of an end of either segment are left
// out: there float and double may disagree legitimately.
TEST(Vec2Test, SegmentIntersectionMatchesShapely) {
    mathtest::Rng rng(2024);
    struct Pair {
        Vec2 A, B, C, D;
    };
    std::vector<Pair> pairs;
    std::string input;
    // Large enough: a float printed with %.9g takes at most 15 characters, so eight of them with
    // separators and the terminator need 129.
    char line[256];
    for (int i = 0; i < 2000; ++i) {
        Pair p{{rng.uniform(-10, 10), rng.uniform(-10, 10)},
               {rng.uniform(-10, 10), rng.uniform(-10, 10)},
               {rng.uniform(-10, 10), rng.uniform(-10, 10)},
               {rng.uniform(-10, 10), rng.uniform(-10, 10)}};
        pairs.push_back(p);
        // Nine significant digits are enough to restore a float exactly, so shapely works on the
        // same coordinates as Vec2.
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.A.x, p.A.y, p.B.x, p.B.y,
                      p.C.x, p.C.y, p.D.x, p.D.y);
        input += line;
    }
    vltest::TempDir dir("vec2seg");
    const std::string in = dir.WriteFile("pairs.txt", input);
    // Prints one row of three numbers per pair, also for a miss, so that the rows can be matched
    // to the pairs by position alone.
    const std::string script = dir.WriteFile("check.py", "import sys\n"
                                                         "from shapely.geometry import LineString\n"
                                                         "for row in open(sys.argv[1]):\n"
                                                         "    v = [float(t) for t in row.split()]\n"
                                                         "    a = LineString([(v[0], v[1]), (v[2], v[3])])\n"
                                                         "    b = LineString([(v[4], v[5]), (v[6], v[7])])\n"
                                                         "    if a.intersects(b):\n"
                                                         "        p = a.intersection(b)\n"
                                                         "        print('1 %.9g %.9g' % (p.x, p.y))\n"
                                                         "    else:\n"
                                                         "        print('0 0 0')\n");
    std::string out;
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script + " " + in, &out)) << out;

    std::istringstream results(out);
    int compared = 0;
    int crossing = 0;
    for (const Pair& p : pairs) {
        int hit = 0;
        double px = 0;
        double py = 0;
        // Read before any pair is skipped; otherwise the rows would fall out of step with the
        // pairs.
        ASSERT_TRUE(static_cast<bool>(results >> hit >> px >> py)) << "shapely gave fewer lines than pairs";
        float S = 0;
        float T = 0;
        // Works on the infinite lines, so it also succeeds when the segments miss each other. The
        // filter below needs S and T in either case.
        ASSERT_TRUE(Vec2::isLineIntersect(p.A, p.B, p.C, p.D, &S, &T)) << "random lines are never parallel";
        const float margin = 1e-4f;
        // S = 1.00005 means the crossing lies just past B, where rounding could tip the answer.
        // Such a pair is skipped for either segment and at either end.
        if (std::fabs(S) < margin || std::fabs(S - 1) < margin || std::fabs(T) < margin || std::fabs(T - 1) < margin) {
            continue;
        }
        ++compared;
        EXPECT_EQ(Vec2::isSegmentIntersect(p.A, p.B, p.C, p.D), hit == 1)
            << p.A << "-" << p.B << " and " << p.C << "-" << p.D << " S=" << S << " T=" << T;
        if (hit == 1) {
            ++crossing;
            const Vec2 q = Vec2::getIntersectPoint(p.A, p.B, p.C, p.D);
            // Looser than the coordinates alone would need: for nearly parallel lines a small
            // rounding error moves the crossing a long way.
            EXPECT_NEAR(q.x, px, 1e-3) << p.A << "-" << p.B << " and " << p.C << "-" << p.D;
            EXPECT_NEAR(q.y, py, 1e-3) << p.A << "-" << p.B << " and " << p.C << "-" << p.D;
        }
    }
    // Keeps the filter from emptying the test: of the 2000 pairs fewer than 100 may be skipped.
    EXPECT_GT(compared, 1900);
    EXPECT_GT(crossing, 200) << "too few crossing pairs to mean anything";
}

TEST(Vec2Test, Operators) {
    const Vec2 a(1, 2);
    const Vec2 b(3, 5);
    EXPECT_EQ(a + b, Vec2(4, 7));
    EXPECT_EQ(b - a, Vec2(2, 3));
    EXPECT_EQ(-a, Vec2(-1, -2));
    EXPECT_EQ(a * 2, Vec2(2, 4));
    // The scalar on the left needs an operator of its own, since a member of Vec2 cannot take it
    // there.
    EXPECT_EQ(2 * a, Vec2(2, 4));
    EXPECT_EQ(b / 2, Vec2(1.5f, 2.5f));
    EXPECT_EQ(a.getMidpoint(b), Vec2(2, 3.5f));
    EXPECT_EQ(a.lerp(b, 0.5f), Vec2(2, 3.5f));
    // A quarter turn counter-clockwise, (x, y) to (-y, x); getRPerp turns the other way, to (y,
    // -x).
    EXPECT_EQ(a.getPerp(), Vec2(-2, 1));
    EXPECT_EQ(a.getRPerp(), Vec2(2, -1));
    // 1 * 5 - 2 * 3 = -1. The negative sign says that b lies clockwise from a.
    EXPECT_FLOAT_EQ(a.cross(b), -1.0f);
    // The difference is (2, 3), and 4 + 9 = 13.
    EXPECT_FLOAT_EQ(a.distance(b), std::sqrt(13.0f));
    EXPECT_EQ(Vec2(a, b), Vec2(2, 3)) << "two-point constructor gives p2 - p1";
    const float raw[2] = {7, 8};
    Vec2 r;
    r.set(raw);
    EXPECT_EQ(r, Vec2(7, 8));
}

} // namespace
