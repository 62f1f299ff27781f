/*
 * Pins down how the three colour types convert, compare and are predefined, along with the blend
 * function constants. Conversion from float to byte clamps and truncates, and the comparison tests
 * build on that, since mixed types are converted before they are compared. The stream operators at
 * the top let failed expectations print colours readably.
 */
#include "kite/base/BlendFunc.h"
#include "kite/base/Color.h"
#include "kite/base/SharedValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace kite2d {
// These operators sit in the colours' own namespace, where argument-dependent lookup finds them
// for GoogleTest. The int casts matter because an unsigned char would print as a character.
std::ostream& operator<<(std::ostream& os, const Color3B& c) {
    return os << "Color3B(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "Color4B(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
std::ostream& operator<<(std::ostream& os, const Color4F& c) {
    return os << "Color4F(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace kite2d

using namespace kite2d;

namespace {

TEST(ColorConversion, FloatToByte) {
    // Scaling is by 255: 0.65 gives 165.75 and becomes 165, and 0.999 gives 254.745 and becomes
    // 254. NaN has no order, so the clamp must send it to 0 explicitly or by the way it compares.
    struct Case {
        float in;
        unsigned char out;
    };
    // Truncated toward zero after scaling; out-of-range floats clamp to the
    // ends (1.5 used to wrap round to 126).
    const Case cases[] = {{0.0f, 0},       {1.0f, 255},     {0.5f, 127},   {0.65f, 165}, {0.999f, 254},
                          {1.0f / 255, 1}, {1.5f, 255},     {2.0f, 255},   {-0.2f, 0},   {-1.0f, 0},
                          {NAN, 0},        {INFINITY, 255}, {-INFINITY, 0}};
    for (const Case& c : cases) {
        Color4B b(Color4F(c.in, c.in, c.in, c.in));
        EXPECT_EQ(b, Color4B(c.out, c.out, c.out, c.out)) << "channel " << c.in;
        // Green stays 0 while red and blue vary, so a mix-up of channels would show.
        EXPECT_EQ(Color3B(Color4F(c.in, 0, c.in, 1)), Color3B(c.out, 0, c.out)) << "channel " << c.in;
    }
}

TEST(ColorConversion, Examples) {
    EXPECT_EQ(Color3B(Color4F(0.5f, 0.5f, 0.5f, 1)), Color3B(127, 127, 127));
    EXPECT_EQ(Color4B(Color4F(1, 1, 1, 1)), Color4B(255, 255, 255, 255));
    Color4F orange(Color3B::ORANGE, 1);
    EXPECT_EQ(orange.r, 1.0f);
    // The expected value is the same float division, so exact equality holds. It is about 0.498,
    // not 0.5, which is why the result differs from Color4F::ORANGE below.
    EXPECT_EQ(orange.g, 127.0f / 255.0f);
    EXPECT_EQ(orange.b, 0.0f);
    EXPECT_EQ(orange.a, 1.0f);
    EXPECT_NE(orange, Color4F::ORANGE);
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 9), Color4B(1, 2, 3, 9));
    EXPECT_EQ(Color4F(Color4B(0, 51, 255, 102)), Color4F(0, 0.2f, 1, 0.4f));
    // Every byte survives the trip to float and back.
    for (int v = 0; v < 256; ++v) {
        // Truncation makes this trip delicate: a product landing just below its whole number would
        // lose one. ASSERT stops at the first byte that fails.
        auto b = static_cast<unsigned char>(v);
        ASSERT_EQ(Color4B(Color4F(Color4B(b, b, b, b))), Color4B(b, b, b, b)) << v;
    }
}

TEST(ColorComparison, MixedKindsAndDirections) {
    EXPECT_TRUE(Color3B::WHITE == Color4B::WHITE);
    // A Color3B counts as fully opaque, so alpha 254 is enough to make the two differ.
    EXPECT_FALSE(Color3B::WHITE == Color4B(255, 255, 255, 254));
    EXPECT_TRUE(Color4B::WHITE == Color3B::WHITE);
    EXPECT_TRUE(Color4B(255, 255, 255, 254) != Color3B::WHITE);
    // The order of the operands matters. Here the match is made in bytes, where 0.5 truncates to
    // 127; swapped, as in the next line, it is made in floats, where 127/255 is not 0.5.
    EXPECT_TRUE(Color4F::ORANGE == Color3B::ORANGE);
    EXPECT_FALSE(Color3B::ORANGE == Color4F::ORANGE);
    EXPECT_TRUE(Color3B::WHITE == Color4F::WHITE);
    EXPECT_FALSE(Color3B::WHITE == Color4F(1, 1, 1, 0.5f));
    EXPECT_FALSE(Color4F(1, 1, 1, 0.5f) == Color3B::WHITE);
    // Against Color4B the order works the other way: Color4B on the left compares bytes, Color4F
    // on the left compares floats.
    EXPECT_TRUE(Color4B(127, 0, 0, 255) == Color4F(0.5f, 0, 0, 1));
    EXPECT_FALSE(Color4F(0.5f, 0, 0, 1) == Color4B(127, 0, 0, 255));
    EXPECT_TRUE(Color4F(Color4B(127, 0, 0, 255)) == Color4B(127, 0, 0, 255));
    EXPECT_TRUE(Color4B::WHITE == Color4F(1.5f, 1, 1, 1)) << "compared after the clamped conversion";
    EXPECT_FALSE(Color4F(NAN, 0, 0, 0) == Color4F(NAN, 0, 0, 0));
    EXPECT_TRUE(Color4F(0, 0, 0, 0) == Color4F(-0.0f, 0, 0, 0));
    EXPECT_FALSE(Color3B(1, 2, 3) != Color3B(1, 2, 3));
}

TEST(NamedValues, ColoursBlendFunctionsAndConstants) {
    struct Named {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F f;
        // Byte and float expectations are listed separately because one does not always follow
        // from the other: GRAY is 166 in bytes, yet its 0.65 would truncate to 165, and ORANGE has
        // 127 beside 0.5.
        Color3B expected;
        Color4F expectedF;
    };
    const Named named[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0, 1}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0, 1}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0, 1}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 1}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0, 1}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f, 1}},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.c3, n.expected);
        // The four-byte constant has to be the three-byte one at full alpha.
        EXPECT_EQ(n.c4, Color4B(n.expected, 255));
        EXPECT_EQ(n.f, n.expectedF);
    }
    struct Blend {
        BlendFunc f;
        std::uint32_t src;
        std::uint32_t dst;
    };
    // The factors are spelled as numbers, as no GL header is included here. The two ALPHA blends
    // differ in their source factor alone.
    const Blend blends[] = {{BlendFunc::DISABLE, 1, 0},
                            {BlendFunc::ALPHA_PREMULTIPLIED, 1, 0x303},
                            {BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x302, 0x303},
                            {BlendFunc::ADDITIVE, 0x302, 1}};
    for (const Blend& b : blends) {
        EXPECT_EQ(b.f.src, b.src);
        EXPECT_EQ(b.f.dst, b.dst);
    }
    // Checked at compile time, so a changed value stops the build, and the constant must stay
    // usable in constant expressions.
    static_assert(KT_INVALID_INDEX == -1, "no such index");
    EXPECT_TRUE(STD_STRING_EMPTY.empty());
}

} // namespace
