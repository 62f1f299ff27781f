// DXT1, DXT3 and DXT5 decoding against ImageMagick's DDS reader, and the
// palette and alpha rules on hand-made blocks.

#include "kite/platform/S3TCDecoder.h"

#include "ImageTestTools.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace imagetest;
using kite2d::S3TCDecodeFlag;

namespace {

Bytes Decode(const Bytes& blocks, int w, int h, S3TCDecodeFlag variant) {
    std::vector<uint32_t> words(size_t(w) * h, 0xDEADBEEF);
    kite2d::s3tcDecodeImage(blocks.data(), words.data(), w, h, variant);
    Bytes out(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            out[i * 4 + c] = uint8_t(words[i] >> (8 * c));
        }
    }
    return out;
}

uint32_t Pixel(const Bytes& rgba, int w, int x, int y) {
    const size_t i = (size_t(y) * w + x) * 4;
    return uint32_t(rgba[i]) | (uint32_t(rgba[i + 1]) << 8) | (uint32_t(rgba[i + 2]) << 16) |
           (uint32_t(rgba[i + 3]) << 24);
}

} // namespace

// Our colour arithmetic differs from an exact decoder in two known ways: red
// and blue widen from 5 bits with zero low bits (up to 7 below bit
// replication), and thirds are taken as x 21 / 64 (up to 765 / 192 < 4 below
// an exact third) with truncation (1). So red and blue may lie up to 7 + 4 + 1
// = 12 below the reference and green up to 4 + 1 = 5, never above it by more
// than the reference's own rounding (1); alpha has no such slack beyond 1.
TEST(S3TCDecode, AgreesWithImageMagickWithinTheArithmeticTolerance) {
    vltest::TempDir dir("s3tc");
    struct Case {
        const char* fourCC;
        S3TCDecodeFlag variant;
        int w, h;
    } cases[] = {
        {"DXT1", S3TCDecodeFlag::DXT1, 32, 16}, {"DXT3", S3TCDecodeFlag::DXT3, 16, 16},
        {"DXT5", S3TCDecodeFlag::DXT5, 16, 32}, {"DXT1", S3TCDecodeFlag::DXT1, 13, 7},
        {"DXT5", S3TCDecodeFlag::DXT5, 10, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fourCC) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
        const Bytes blocks = RandomBytes(kite2d::s3tcCompressedSize(c.w, c.h, c.variant), c.w * 7 + c.h);
        const std::string path = dir.File(std::string(c.fourCC) + std::to_string(c.w) + ".dds");
        WriteFile(path, MakeDds(c.fourCC, c.w, c.h, 1, blocks));
        const Bytes reference = MagickRgba(path);
        const Bytes ours = Decode(blocks, c.w, c.h, c.variant);
        ASSERT_EQ(reference.size(), ours.size());
        int worst[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < ours.size(); ++i) {
            const int channel = int(i % 4);
            const bool transparent = ours[i - channel + 3] == 0 && reference[i - channel + 3] == 0;
            if (transparent && channel != 3) {
                continue; // the colour of a fully transparent pixel is not defined
            }
            const int below = reference[i] - ours[i];
            const int slack = channel == 3 ? 1 : (channel == 1 ? 5 : 12);
            ASSERT_LE(below, slack) << "pixel " << i / 4 << " channel " << channel << ": ours " << int(ours[i])
                                    << ", ImageMagick " << int(reference[i]);
            ASSERT_GE(below, -1) << "pixel " << i / 4 << " channel " << channel << ": ours " << int(ours[i])
                                 << ", ImageMagick " << int(reference[i]);
            worst[channel] = std::max(worst[channel], std::abs(below));
        }
        RecordProperty(std::string(c.fourCC) + std::to_string(c.w) + "_worst_rgba",
                       std::to_string(worst[0]) + " " + std::to_string(worst[1]) + " " + std::to_string(worst[2]) +
                           " " + std::to_string(worst[3]));
    }
}

TEST(S3TCDecode, PaletteAndAlphaRules) {
    // DXT1, colour 0 pure red and colour 1 pure blue (c0 > c1: four colours).
    const Bytes fourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}; // indices 0,1,2,3 per row
    const Bytes a = Decode(fourColours, 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Pixel(a, 4, 0, 0), 0xFF0000F8u);
    EXPECT_EQ(Pixel(a, 4, 1, 0), 0xFFF80000u);
    EXPECT_EQ(Pixel(a, 4, 2, 0), 0xFF5100A2u) << "(2 x 248 + 0) x 21 / 64 = 162, (0 + 248) x 21 / 64 = 81";
    EXPECT_EQ(Pixel(a, 4, 3, 0), 0xFFA20051u);

    // Colour 0 equal to colour 1: three colours and transparent black at index 3.
    const Bytes threeColours = {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    const Bytes b = Decode(threeColours, 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Pixel(b, 4, 2, 0), 0xFF0000F8u);
    EXPECT_EQ(Pixel(b, 4, 3, 0), 0x00000000u);

    // DXT3 nibbles 15 and 1 give 255 and 17.
    Bytes dxt3 = {0x1F, 0, 0, 0, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), fourColours.begin(), fourColours.end());
    const Bytes c = Decode(dxt3, 4, 4, S3TCDecodeFlag::DXT3);
    EXPECT_EQ(Pixel(c, 4, 0, 0) >> 24, 255u);
    EXPECT_EQ(Pixel(c, 4, 1, 0) >> 24, 17u);
    EXPECT_EQ(Pixel(c, 4, 2, 0) >> 24, 0u);

    // DXT5 with a0 = a1 = 128: six-value palette, index 6 is 0 and 7 is 255.
    // Pixel 0 takes index 6, pixel 1 index 7, pixel 2 index 2 (= 128).
    Bytes dxt5 = {128, 128, 0xBE, 0x00, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), fourColours.begin(), fourColours.end());
    const Bytes d = Decode(dxt5, 4, 4, S3TCDecodeFlag::DXT5);
    EXPECT_EQ(Pixel(d, 4, 0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(d, 4, 1, 0) >> 24, 255u);
    EXPECT_EQ(Pixel(d, 4, 2, 0) >> 24, 128u);
    // a0 > a1: eight values; index 2 is (6 x 200 + 10) / 7.
    Bytes eight = {200, 10, 0x02, 0, 0, 0, 0, 0};
    eight.insert(eight.end(), fourColours.begin(), fourColours.end());
    EXPECT_EQ(Pixel(Decode(eight, 4, 4, S3TCDecodeFlag::DXT5), 4, 0, 0) >> 24, (6u * 200 + 10) / 7);
}

// Blocks over the edge are clipped rather than skipped: a 2 x 2 level is the
// top-left of its block, and a 6-wide image keeps a stride of 2 blocks.
TEST(S3TCDecode, EdgeBlocksAreClippedAndKeepTheBlockStride) {
    const Bytes blocks = RandomBytes(kite2d::s3tcCompressedSize(8, 8, S3TCDecodeFlag::DXT1), 77);
    const Bytes full = Decode(blocks, 8, 8, S3TCDecodeFlag::DXT1);
    const Bytes small = Decode(Bytes(blocks.begin(), blocks.begin() + 8), 2, 2, S3TCDecodeFlag::DXT1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(Pixel(small, 2, x, y), Pixel(full, 8, x, y)) << x << ", " << y;
        }
    }
    const Bytes six = Decode(blocks, 6, 6, S3TCDecodeFlag::DXT1);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            ASSERT_EQ(Pixel(six, 6, x, y), Pixel(full, 8, x, y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(kite2d::s3tcCompressedSize(6, 6, S3TCDecodeFlag::DXT1), 32u);
    EXPECT_EQ(kite2d::s3tcCompressedSize(1, 1, S3TCDecodeFlag::DXT5), 16u);
}
