// Size and Rect: tolerant equality, inclusive edges, rectangle and circle
// intersection, merge and union (also of negative sizes), on the documented
// edge cases.
#include "MathTestUtil.h"

using kite2d::Rect;
using kite2d::Size;
using kite2d::Vec2;

namespace {

TEST(SizeTest, ConstructionAndArithmetic) {
    EXPECT_EQ(Size::ZERO.width, 0);
    EXPECT_EQ(Size::ZERO.height, 0);
    const Size fromVec(Vec2(3, 4));
    EXPECT_EQ(fromVec.width, 3);
    EXPECT_EQ(fromVec.height, 4);
    Size s;
    // Assignment from a Vec2, as opposed to the construction above; the conversion back is checked
    // further down.
    s = Vec2(5, 6);
    EXPECT_TRUE(s.equals(Size(5, 6)));
    s.setSize(1, 2);
    // The operators return new values, so each of these four lines starts again from 1 by 2.
    EXPECT_TRUE((s + Size(1, 1)).equals(Size(2, 3)));
    EXPECT_TRUE((s - Size(1, 1)).equals(Size(0, 1)));
    EXPECT_TRUE((s * 3).equals(Size(3, 6)));
    EXPECT_TRUE((s / 2).equals(Size(0.5f, 1)));
    const Vec2 asVec = s;
    EXPECT_EQ(asVec, Vec2(1, 2));
    // Two packed floats, with nothing added to them.
    static_assert(sizeof(Size) == sizeof(Vec2), "layout-identical to a Vec2");
}

TEST(SizeTest, EqualsIsStrictWithinTwoToTheMinus23) {
    // 2^-23 is about 1.19e-7, so 1e-7 falls just inside the tolerance and 2e-7 just outside.
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));
    EXPECT_FALSE(Size(0, 0).equals(Size(2e-7f, 0)));
    EXPECT_FALSE(Size(0, 0).equals(Size(0, 2e-7f)));
    EXPECT_FALSE(Size(1, 1).equals(Size(std::nextafter(1.0f, 2.0f), 1))) << "1 + 2^-23 differs by exactly 2^-23";
    EXPECT_TRUE(Size(1, 1).equals(Size(1, 1)));
}

TEST(RectTest, EdgesAndMidpoints) {
    const Rect r(1, 2, 10, 20);
    EXPECT_EQ(r.getMinX(), 1);
    // The middle is the origin plus half the size: 1 + 10 / 2 = 6, and 2 + 20 / 2 = 12 for y.
    EXPECT_EQ(r.getMidX(), 6);
    EXPECT_EQ(r.getMaxX(), 11);
    EXPECT_EQ(r.getMinY(), 2);
    EXPECT_EQ(r.getMidY(), 12);
    EXPECT_EQ(r.getMaxY(), 22);
    const Rect fromParts(Vec2(1, 2), Size(10, 20));
    EXPECT_TRUE(fromParts.equals(r));
    Rect s;
    EXPECT_TRUE(s.equals(Rect::ZERO));
    s.setRect(1, 2, 10, 20);
    EXPECT_TRUE(s.equals(r));
    // Each of the four within 2^-23, strictly.
    EXPECT_TRUE(Rect::ZERO.equals(Rect(1e-7f, -1e-7f, 1e-7f, -1e-7f)));
    // One field differs per line, so a comparison that skipped a field would be caught. The last
    // uses a negative difference, which must count by its magnitude.
    EXPECT_FALSE(Rect::ZERO.equals(Rect(2e-7f, 0, 0, 0)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(0, 2e-7f, 0, 0)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(0, 0, 2e-7f, 0)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(0, 0, 0, -2e-7f)));
    // The tolerance is absolute. Next to 10 the float step is about 9.5e-7, already more than
    // 2^-23, so at this size equals amounts to exact equality.
    EXPECT_FALSE(r.equals(Rect(1, 2, std::nextafter(10.0f, 11.0f), 20)));
}

TEST(RectTest, ContainsPointIncludesAllFourEdges) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{10, 10}, true},      {{0, 0}, true},        {{0, 10}, true},       {{10, 0}, true},       {{5, 5}, true},
        {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, -0.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p;
    }
}

TEST(RectTest, IntersectsRect) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool intersects;
    } cases[] = {
        {{10, 0, 5, 5}, true}, // shared edge
        {{10, 10, 5, 5}, true}, // shared corner
        {{10.5f, 0, 5, 5}, false}, {{-5.5f, 0, 5, 5}, false}, {{0, 10.5f, 5, 5}, false},
        {{0, -5.5f, 5, 5}, false}, {{2, 2, 1, 1}, true}, // inside
        {{-5, -5, 20, 20}, true}, // around
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other;
        // The relation must be symmetric, including when one rectangle encloses the other.
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects) << c.other << " (reversed)";
    }
}

TEST(RectTest, IntersectsCircle) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Vec2 center;
        float radius;
        bool intersects;
    } cases[] = {
        {{15, 5}, 5, true}, // touching the right edge
        {{15, 5}, 4.9f, false},   {{13, 13}, 4, false}, // corner distance about 4.24
        {{13, 13}, 4.3f, true},   {{5, 5}, 0.1f, true}, // inside
        {{5, -3}, 3, true}, // touching the bottom edge
        {{-3, -4}, 5, true}, // exactly at the corner distance
        {{-3, -4}, 4.99f, false},
    };
    // The corner cases need the true distance. From (13, 13) with radius 4 the circle's bounding
    // box reaches 9 and overlaps the rectangle, yet the corner (10, 10) is sqrt(18), about 4.24,
    // away.
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsCircle(c.center, c.radius), c.intersects) << c.center << " radius " << c.radius;
    }
}

TEST(RectTest, MergeAndUnion) {
    Rect merged(0, 0, 1, 1);
    // x runs from 0 to 6 and y from -2 to 1, which gives the origin (0, -2) and the size 6 by 3.
    merged.merge(Rect(5, -2, 1, 1));
    EXPECT_TRUE(merged.equals(Rect(0, -2, 6, 3))) << merged;

    // With a size of -5 this covers 5 to 10 on both axes, so the union with 0 to 1 must reach 10.
    const Rect negative(10, 10, -5, -5);
    const Rect unit(0, 0, 1, 1);
    EXPECT_TRUE(negative.unionWithRect(unit).equals(Rect(0, 0, 10, 10))) << negative.unionWithRect(unit);
    EXPECT_TRUE(unit.unionWithRect(negative).equals(Rect(0, 0, 10, 10)));
    // merge assumes non-negative sizes, so the same pair differs.
    Rect m = negative;
    // merge takes origin plus size as the far edge: 10 - 5 = 5. The near edge is min(10, 0) = 0,
    // so the result stops at 5 and the stretch up to 10 is lost.
    m.merge(unit);
    EXPECT_FALSE(m.equals(Rect(0, 0, 10, 10))) << m;
    EXPECT_TRUE(m.equals(Rect(0, 0, 5, 5))) << m;

    // Covers x from -1 to 1 and y from -4 to 4. The other rectangle covers 2 to 3 on both axes, so
    // x ends at 3 and the union is 4 wide and 8 high.
    const Rect both(-1, 4, 2, -8);
    const Rect u = both.unionWithRect(Rect(3, 3, -1, -1));
    EXPECT_TRUE(u.equals(Rect(-1, -4, 4, 8))) << u;
    EXPECT_GE(u.size.width, 0);
    EXPECT_GE(u.size.height, 0);
}

} // namespace
