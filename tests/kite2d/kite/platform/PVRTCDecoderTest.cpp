// PVRTC decoding on hand-made blocks (no PVRTC tool is packaged for Debian):
// colour unpacking, modulation modes, the twiddled block order, bilinear
// upscaling with wrap, and the exact amount of data read and written.

#include "kite/platform/PVRTCDecoder.h"

#include "ImageTestTools.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// Colour A (bits 1-15) and colour B (bits 16-31), opaque, with the mode bit.
uint32_t OpaqueColours(int ar5, int ag5, int ab4, int br5, int bg5, int bb5, bool mode = false) {
    const uint32_t a = 0x8000 | (ar5 << 10) | (ag5 << 5) | (ab4 << 1);
    const uint32_t b = 0x8000 | (br5 << 10) | (bg5 << 5) | bb5;
    return (b << 16) | a | (mode ? 1 : 0);
}

void PutBlock(Bytes& data, size_t index, uint32_t modulation, uint32_t colours) {
    PutLE32(data, index * 8, modulation);
    PutLE32(data, index * 8 + 4, colours);
}

Bytes Uniform(size_t blocks, uint32_t modulation, uint32_t colours) {
    Bytes data(blocks * 8);
    for (size_t i = 0; i < blocks; ++i) {
        PutBlock(data, i, modulation, colours);
    }
    return data;
}

Bytes Decode(const Bytes& data, int w, int h, bool is2bpp) {
    Bytes out(size_t(w) * h * 4, 0xEE);
    kite2d::pvrtcDecodeImage(data.data(), w, h, out.data(), is2bpp ? 1 : 0);
    return out;
}

uint32_t Pixel(const Bytes& rgba, int w, int x, int y) {
    const size_t i = (size_t(y) * w + x) * 4;
    return uint32_t(rgba[i]) | (uint32_t(rgba[i + 1]) << 8) | (uint32_t(rgba[i + 2]) << 16) |
           (uint32_t(rgba[i + 3]) << 24);
}

// Expected words (R in the low byte).
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

} // namespace

// Colour A red, colour B blue, one modulation value everywhere: weights 0,
// 3/8, 5/8 and 1 of B; punch-through makes value 2 transparent.
TEST(PVRTCDecode, FourBppModulationLevelsAndPunchThrough) {
    const uint32_t colours = OpaqueColours(31, 0, 0, 0, 0, 31);
    struct Case {
        const char* name;
        uint32_t modulation;
        bool mode;
        uint32_t expected;
    } cases[] = {
        {"value 0", 0x00000000, false, Rgba(255, 0, 0, 255)},
        {"value 1", 0x55555555, false, Rgba((255 * 5 + 4) / 8, 0, (255 * 3 + 4) / 8, 255)},
        {"value 2", 0xAAAAAAAA, false, Rgba((255 * 3 + 4) / 8, 0, (255 * 5 + 4) / 8, 255)},
        {"value 3", 0xFFFFFFFF, false, Rgba(0, 0, 255, 255)},
        {"punch-through 1", 0x55555555, true, Rgba(128, 0, 128, 255)},
        {"punch-through 2", 0xAAAAAAAA, true, Rgba(128, 0, 128, 0)},
        {"punch-through 3", 0xFFFFFFFF, true, Rgba(0, 0, 255, 255)},
    };
    for (const auto& c : cases) {
        const Bytes out = Decode(Uniform(4, c.modulation, colours | (c.mode ? 1 : 0)), 8, 8, false);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(Pixel(out, 8, x, y), c.expected)
                    << c.name << " at " << x << ", " << y << std::hex << ": 0x" << Pixel(out, 8, x, y);
            }
        }
    }
}

TEST(PVRTCDecode, TranslucentColoursUnpack) {
    // A: alpha 7 -> 14 of 15, red 15, blue 7 (3 bits); B: alpha 0, green 15.
    const uint32_t a = (7 << 12) | (15 << 8) | (7 << 1);
    const uint32_t b = (0 << 12) | (15 << 4);
    const Bytes onlyA = Decode(Uniform(4, 0, (b << 16) | a), 8, 8, false);
    EXPECT_EQ(Pixel(onlyA, 8, 3, 5), Rgba(255, 0, 255, 238));
    const Bytes onlyB = Decode(Uniform(4, 0xFFFFFFFF, (b << 16) | a), 8, 8, false);
    EXPECT_EQ(Pixel(onlyB, 8, 3, 5), Rgba(0, 255, 0, 0));
}

// Each block gets its own red; at a block's centre the pixel shows that red
// alone, so every block must sit at its published twiddled index.
TEST(PVRTCDecode, BlocksFollowTheTwiddledOrder) {
    struct Grid {
        const char* name;
        int blocksX, blocksY;
        int index[4][4]; // [block row][block column]
    } grids[] = {
        {"square 4 x 4", 4, 4, {{0, 2, 8, 10}, {1, 3, 9, 11}, {4, 6, 12, 14}, {5, 7, 13, 15}}},
        {"wide 4 x 2", 4, 2, {{0, 2, 4, 6}, {1, 3, 5, 7}}},
        {"tall 2 x 4", 2, 4, {{0, 2}, {1, 3}, {4, 6}, {5, 7}}},
    };
    for (const auto& g : grids) {
        const int w = g.blocksX * 4, h = g.blocksY * 4;
        Bytes data(size_t(g.blocksX) * g.blocksY * 8);
        for (int by = 0; by < g.blocksY; ++by) {
            for (int bx = 0; bx < g.blocksX; ++bx) {
                const int red = by * g.blocksX + bx + 1; // 5-bit code
                PutBlock(data, g.index[by][bx], 0, OpaqueColours(red, 0, 0, 0, 0, 0));
            }
        }
        const Bytes out = Decode(data, w, h, false);
        for (int by = 0; by < g.blocksY; ++by) {
            for (int bx = 0; bx < g.blocksX; ++bx) {
                const int red = by * g.blocksX + bx + 1;
                EXPECT_EQ(out[((by * 4 + 2) * w + bx * 4 + 2) * 4], uint8_t(red * 33 / 4))
                    << g.name << ": block " << bx << ", " << by;
            }
        }
    }
}

// Half way between two block centres the colours mix equally, and the
// image wraps: column 0 lies between the last block and the first.
TEST(PVRTCDecode, BilinearUpscaleWraps) {
    const int index[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    const int reds[4] = {0, 16, 8, 30};
    Bytes data(8 * 8);
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            PutBlock(data, index[by][bx], 0, OpaqueColours(reds[bx], 0, 0, 0, 0, 0));
        }
    }
    const Bytes out = Decode(data, 16, 8, false);
    EXPECT_EQ(out[(2 * 16 + 4) * 4], uint8_t((reds[0] + reds[1]) * 33 / 8)) << "between blocks 0 and 1";
    EXPECT_EQ(out[(2 * 16 + 0) * 4], uint8_t((reds[3] + reds[0]) * 33 / 8)) << "column 0 wraps to block 3";
    // A quarter of the way: 3/4 of block 1, 1/4 of block 2.
    EXPECT_EQ(out[(2 * 16 + 7) * 4], uint8_t((reds[1] * 12 + reds[2] * 4) * 33 / 64));
}

TEST(PVRTCDecode, TwoBppDirectModulation) {
    // 1 bit a pixel, rows 0 and 1 set: colour B there, colour A below.
    const Bytes out = Decode(Uniform(4, 0x0000FFFF, OpaqueColours(31, 0, 0, 0, 0, 31)), 16, 8, true);
    EXPECT_EQ(Pixel(out, 16, 5, 1), Rgba(0, 0, 255, 255));
    EXPECT_EQ(Pixel(out, 16, 5, 2), Rgba(255, 0, 0, 255));
    EXPECT_EQ(Pixel(out, 16, 13, 5), Rgba(0, 0, 255, 255));
}

// Interpolated mode: stored values on the checkerboard (rows 0 and 2 full,
// rows 1 and 3 empty); the others come from both neighbour pairs, from the
// left and right only, or from above and below only, as the flag bits say.
TEST(PVRTCDecode, TwoBppInterpolatedModulation) {
    const uint32_t colours = OpaqueColours(31, 0, 0, 0, 0, 31, true);
    struct Case {
        const char* name;
        uint32_t modulation;
        uint32_t missingInRow0, missingInRow1; // expected words at (1, 0) and (0, 1)
    } cases[] = {
        {"both", 0x00FF00FE, Rgba(128, 0, 128, 255), Rgba(128, 0, 128, 255)},
        {"horizontal", 0x00EF00FF, Rgba(0, 0, 255, 255), Rgba(255, 0, 0, 255)},
        {"vertical", 0x00FF00FF, Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 255)},
    };
    for (const auto& c : cases) {
        const Bytes out = Decode(Uniform(4, c.modulation, colours), 16, 8, true);
        EXPECT_EQ(Pixel(out, 16, 0, 0), Rgba(0, 0, 255, 255)) << c.name << ": stored full";
        EXPECT_EQ(Pixel(out, 16, 1, 1), Rgba(255, 0, 0, 255)) << c.name << ": stored empty";
        EXPECT_EQ(Pixel(out, 16, 1, 0), c.missingInRow0) << c.name << std::hex << ": 0x" << Pixel(out, 16, 1, 0);
        EXPECT_EQ(Pixel(out, 16, 0, 1), c.missingInRow1) << c.name << std::hex << ": 0x" << Pixel(out, 16, 0, 1);
        EXPECT_EQ(Pixel(out, 16, 8, 5), c.missingInRow1) << c.name << ": the next block down";
    }
}

// The buffers are exactly as large as the sizes say, so the address
// sanitizer sees any read or write past them.
TEST(PVRTCDecode, ReadsAndWritesExactlyTheSizes) {
    struct Case {
        int w, h;
        bool is2bpp;
        uint64_t bytes;
    } cases[] = {
        {8, 8, false, 32}, {1, 1, false, 32}, {4, 4, false, 32},    {1, 1, true, 32},
        {16, 4, true, 32}, {32, 8, true, 64}, {64, 16, false, 512},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kite2d::pvrtcCompressedSize(c.w, c.h, c.is2bpp), c.bytes) << c.w << " x " << c.h;
        const Bytes data = RandomBytes(c.bytes, uint32_t(c.w * c.h));
        std::vector<uint8_t> out(size_t(c.w) * c.h * 4);
        EXPECT_EQ(kite2d::pvrtcDecodeImage(data.data(), c.w, c.h, out.data(), c.is2bpp), c.w * c.h / 2);
    }
    Bytes untouched(24 * 8 * 4, 0xEE);
    const Bytes data = RandomBytes(1024, 1);
    EXPECT_EQ(kite2d::pvrtcDecodeImage(data.data(), 24, 8, untouched.data(), 0), 0) << "not a power of two";
    EXPECT_EQ(untouched, Bytes(24 * 8 * 4, 0xEE));
}
