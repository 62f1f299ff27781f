// Brace notation of points, sizes and rectangles: the pair rule's refusals,
// blanks and text around the braces, and the rectangle's outer pair.

#include "kite/base/BraceNotation.h"

#include <gtest/gtest.h>

#include <string>

using namespace kite2d;

namespace {

TEST(BraceNotationTest, PairsFollowThePairRule) {
    struct Case {
        const char* text;
        float x, y;
    };
    const Case cases[] = {
        {"{1.5,2}", 1.5f, 2}, {"{ 3 , 4 }", 3, 4}, {"abc{5,6}xyz", 5, 6}, {"{-1e2,0.25}", -100, 0.25f},
        {"{1,2,3}", 0, 0},    {"{1,}", 0, 0},      {"{,2}", 0, 0},        {"1,2", 0, 0},
        {"{1,2", 0, 0},       {"", 0, 0},          {"}1,2{", 0, 0},       {"{{1,2}}", 0, 0},
        {"{a,b}", 0, 0}, // pieces without a number read as 0 but the pair stands
        {"{7px,8px}", 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const Vec2 point = PointFromString(c.text);
        EXPECT_EQ(point, Vec2(c.x, c.y));
        const Size size = SizeFromString(c.text);
        EXPECT_EQ(size.width, c.x);
        EXPECT_EQ(size.height, c.y);
    }
}

TEST(BraceNotationTest, RectanglesAreTwoPairsInAnOuterPair) {
    struct Case {
        const char* text;
        Rect expected;
    };
    const Case cases[] = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{{1,2}, {3,4}}", Rect(1, 2, 3, 4)},
        {"{{ 0.5 ,2},{30,40.25}} trailing", Rect(0.5f, 2, 30, 40.25f)},
        {"{{1,2},{3,4}", Rect::ZERO}, // one closing brace short
        {"{{1,2,5},{3,4}}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO}, // no comma after the point
        {"{1,2,3,4}", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const Rect rect = RectFromString(c.text);
        EXPECT_EQ(rect.origin, c.expected.origin);
        EXPECT_EQ(rect.size.width, c.expected.size.width);
        EXPECT_EQ(rect.size.height, c.expected.size.height);
    }
}

} // namespace
