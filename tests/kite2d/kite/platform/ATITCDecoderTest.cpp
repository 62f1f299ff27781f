// ATC decoding on hand-made blocks (no ATC reader is packaged for Debian):
// both colour modes, the colour 0 green rule, and the two alpha kinds.

#include "kite/platform/ATITCDecoder.h"

#include "ImageTestTools.h"

#include <gtest/gtest.h>

using namespace imagetest;
using kite2d::ATITCDecodeFlag;

namespace {

std::vector<uint32_t> Decode(const Bytes& blocks, int w, int h, ATITCDecodeFlag variant) {
    std::vector<uint32_t> words(size_t(w) * h, 0xDEADBEEF);
    kite2d::atitcDecodeImage(blocks.data(), words.data(), w, h, variant);
    return words;
}

Bytes ColourBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
    Bytes b(8);
    PutLE16(b, 0, c0);
    PutLE16(b, 2, c1);
    PutLE32(b, 4, indices);
    return b;
}

constexpr uint32_t kIndices0123 = 0xE4E4E4E4; // each row: indices 0, 1, 2, 3

} // namespace

TEST(ATITCDecode, ColourModesAndChannelPlaces) {
    struct Case {
        const char* name;
        uint16_t c0, c1;
        uint32_t expected[4]; // the palette, in index order
    } cases[] = {
        // Mode bit clear: c0, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1, c1 (thirds as x 21 / 64).
        // c0's top field and c1's low field are full: they land in bits 16-23 and 0-7.
        {"interpolated", 0x7C00, 0x001F, {0xFFF80000, 0xFFA20051, 0xFF5100A2, 0xFF0000F8}},
        // Mode bit set: transparent black, c0 - c1 / 4 (green held at 0), c0, c1. c0's
        // green takes bit 4 (set here by the low field) as its lowest of six bits.
        {"alternate", 0xFC1F, 0x07E0, {0x00000000, 0xFFF800F8, 0xFFF804F8, 0xFF00FF00}},
        // c0 green: bits 4-9 as the top six bits, bits 8-9 again as the low two.
        {"green of colour 0", 0x03F0, 0x03E0, {0xFF00FF80, 0xFF00D054, 0xFF00A52A, 0xFF007D00}},
    };
    for (const auto& c : cases) {
        const auto words = Decode(ColourBlock(c.c0, c.c1, kIndices0123), 4, 4, ATITCDecodeFlag::ATC_RGB);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(words[i], c.expected[i])
                << c.name << " index " << i << std::hex << ": 0x" << words[i] << " expected 0x" << c.expected[i];
            EXPECT_EQ(words[4 + i], c.expected[i]) << c.name << " second row, index " << i;
        }
    }
}

TEST(ATITCDecode, AlphaKindsTakeAlphaFromTheAlphaBlock) {
    const Bytes colours = ColourBlock(0xFC1F, 0x07E0, kIndices0123);
    Bytes explicitBlock = {0x1F, 0, 0, 0, 0, 0, 0, 0xF0}; // pixels 0, 1: 15, 1; pixel 15: 15
    explicitBlock.insert(explicitBlock.end(), colours.begin(), colours.end());
    const auto e = Decode(explicitBlock, 4, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(e[0], 0xFF000000u) << "index 0's black takes the alpha block's 255";
    EXPECT_EQ(e[1], 0x11F800F8u);
    EXPECT_EQ(e[2] >> 24, 0u);
    EXPECT_EQ(e[15] >> 24, 255u);

    Bytes interpolated = {255, 0, 0x08, 0, 0, 0, 0, 0}; // pixel 0 index 0 (255), pixel 1 index 1 (0)
    interpolated.insert(interpolated.end(), colours.begin(), colours.end());
    const auto a = Decode(interpolated, 4, 4, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(a[0] >> 24, 255u);
    EXPECT_EQ(a[1] >> 24, 0u);
    EXPECT_EQ(a[1] & 0xFFFFFF, 0xF800F8u);
}

TEST(ATITCDecode, EdgeBlocksAreClipped) {
    const Bytes blocks = RandomBytes(kite2d::atitcCompressedSize(8, 8, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA), 4);
    const auto full = Decode(blocks, 8, 8, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    const auto five = Decode(blocks, 5, 7, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            ASSERT_EQ(five[y * 5 + x], full[y * 8 + x]) << x << ", " << y;
        }
    }
    EXPECT_EQ(kite2d::atitcCompressedSize(5, 7, ATITCDecodeFlag::ATC_RGB), 32u);
}
