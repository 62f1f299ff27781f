// The pixel rules of the graphs and the legacy bars, on plain buffers.
#include "app/profiler/ProfilerGraphPixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace vortelune::profiler;

namespace {

// Eight fixed digits, so a failed comparison prints colours whose bytes line up.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

// Pixel row i counted from the bottom of column x of a graph.
uint32_t GraphAt(const std::vector<uint32_t>& px, int x, int i) {
    // The buffer stores the top row first, so bottom row 0 is buffer row kGraphHeight - 1.
    return px[static_cast<size_t>(kGraphHeight - 1 - i) * kGraphWidth + x];
}

// The expected fill colour of row i, with the top byte fixed at 0xc0. The integer division puts e
// at 0 for row 0, 127 for row 16 and 247 for row 31. With redToGreen the low byte falls from 255
// as the second byte rises; otherwise the two swap roles.
uint32_t Ramp(int i, bool redToGreen) {
    const uint32_t e = static_cast<uint32_t>(i * 255 / 32);
    return redToGreen ? 0xc0000000u | e << 8 | (255 - e) : 0xc0000000u | (255 - e) << 8 | e;
}

} // namespace

TEST(ProfilerPixels, AGraphColumnFillsFromTheBottomWithItsKindsRampBetweenFrameRows) {
    struct Case {
        uint32_t value;
        float low, high;
        int kind;
        int filled; // rows below this one are filled (row 0 is the frame)
    } cases[] = {
        {9, 1, 17, 1, 16}, // half way
        {0, 1, 17, 1, 0}, // below the range: empty, not a wrapped fill
        {500, 1, 17, 2, 32}, // capped
        {60, 1, 62, 3, 30}, // 59/61 of 32
        {50, 0, 100, 7, 16}, // a rate: red at the bottom
        {1, 0, 1, 5, 32}, // the connection type RTP
        {10000, 0, 10000, 5, 32},
    };
    for (const Case& c : cases) {
        // Filled with a value that is no graph colour, so a row left unpainted or a write into
        // column 99 shows up.
        std::vector<uint32_t> px(kGraphWidth * kGraphHeight, 0x12345678);
        const float fill = DrawGraphColumn(px.data(), 100, c.value, c.low, c.high, c.kind);
        // The fill is (value - low) / (high - low), held between 0 and 1. The cast cuts off: 59/61
        // of 32 is 30.95 and counts as 30 rows.
        EXPECT_EQ(static_cast<int>(32 * fill), c.filled) << "value " << c.value;
        const bool redToGreen = c.kind >= 3;
        for (int i = 0; i < kGraphHeight; ++i) {
            // The frame wins over the fill: a full column still has frame colour in rows 0 and 31,
            // and a half-full one shows its ramp in rows 1 to 15 only.
            const uint32_t want = (i == 0 || i == 31) ? kFrameColour
                                  : i < c.filled      ? Ramp(i, redToGreen)
                                                      : kEmptyColour;
            ASSERT_EQ(Hex(GraphAt(px, 100, i)), Hex(want)) << "value " << c.value << " kind " << c.kind << " row " << i;
        }
        EXPECT_EQ(GraphAt(px, 99, 5), 0x12345678u) << "only the one column";
    }
}

TEST(ProfilerPixels, TheOnePixelScrollMovesEveryRowTowardsItsStart) {
    std::vector<uint32_t> px(4 * 2);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint32_t>(i);
    ShiftLeftOnePixel(px.data(), 4, 2);
    // The buffer moves as one run, so the end of the first row receives 4, the start of the
    // second, and the very last pixel keeps its 7. The last column is therefore not valid until it
    // is drawn again.
    EXPECT_EQ(px, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 7}));
}

namespace {

// Rows count from the top here, and 511 is the last column of a 512-pixel row, the one
// DrawLegacyColumn paints.
uint32_t LegacyAt(const std::vector<uint32_t>& px, int row) { return px[static_cast<size_t>(row) * 512 + 511]; }

constexpr uint32_t kMark = 0x4000ff00;

// Every sixteenth row carries a grid mark, made by flipping bits of whatever colour is there: the
// background 0x80000000 becomes 0xc000ff00, and a green bar of 0xc000ff00 becomes 0x80000000.
uint32_t Marked(int row, uint32_t colour) {
    for (int r : {127, 111, 95, 79, 63, 47, 31, 15})
        if (r == row)
            return colour ^ kMark;
    return colour;
}

} // namespace

TEST(ProfilerPixels, LegacyBarsStackEachHalfWithinItsSixtyFourPixels) {
    struct Case {
        const char* what;
        std::vector<uint32_t> q;
        // colour per row of column 511, before the grid marks
        std::function<uint32_t(int)> want;
    } cases[] = {
        {"input steps down, frame steps up",
         {1, 2, 3, 4, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         [](int row) -> uint32_t {
             if (row > 63) { // below the middle: q3 green, q2, q1, q0
                 // k starts at 1 because row 63 belongs to the upper half. The bars end at the
                 // running sums 4, 7, 9 and 10, so a step of 4 shows three rows, 64 to 66.
                 const int k = row - 63;
                 if (k < 4)
                     return 0xc000ff00;
                 if (k < 7)
                     return kLegacyColours[2];
                 if (k < 9)
                     return kLegacyColours[1];
                 if (k < 10)
                     return kLegacyColours[0];
                 return row == 127 ? 0x80000000 : 0x80000000;
             }
             // Here k starts at 0, so a step of 5 covers rows 63 to 59. The sixth value is 0 and
             // takes no row, which puts colour 6 directly above, in row 58.
             const int k = 63 - row; // upwards from the middle
             if (k < 5)
                 return kLegacyColours[4];
             if (k < 6)
                 return kLegacyColours[6];
             return 0x80000000;
         }},
        {"a long fourth step fills the lower half",
         {0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](int row) -> uint32_t { return row > 63 && row <= 126 ? 0xc000ff00 : 0x80000000; }},
        {"steps that add up past 64 pixels stop at the half's end",
         {40, 40, 40, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0},
         [](int row) -> uint32_t {
             if (row == 127)
                 return 0x80000000; // the lower half ends at row 126
             // The first 40 end at row 102, the next colour takes rows 103 to 126, and the third
             // 40 finds no room left.
             if (row > 63)
                 return row - 63 < 40 ? kLegacyColours[2] : kLegacyColours[1];
             return 63 - row < 50 ? kLegacyColours[4] : kLegacyColours[5];
         }},
        {"huge values wrap nothing",
         {0xffffffffu, 0xffffffffu, 0xffffffffu, 0, 0xffffffffu, 0xffffffffu, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](int row) -> uint32_t {
             if (row == 127)
                 return 0x80000000;
             // The first huge step fills its half alone. Taken as a signed number it would be -1
             // and draw nothing.
             return row > 63 ? kLegacyColours[2] : kLegacyColours[4];
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px(512 * 128, 0x80000000);
        px[5 * 512 + 510] = 0x11111111; // another column stays
        DrawLegacyColumn(px.data(), c.q.data());
        for (int row = 0; row < 128; ++row)
            ASSERT_EQ(Hex(LegacyAt(px, row)), Hex(Marked(row, c.want(row)))) << c.what << ", row " << row;
        EXPECT_EQ(px[5 * 512 + 510], 0x11111111u) << c.what;
    }
}
