#include "kite/platform/ATITCDecoder.h"

#include "kite/platform/BlockTextureCommon.h"

namespace kite2d {

using namespace blocktexture;

namespace {

// Channels by their place in the output word: low (bits 0-7), green, high (16-23).
struct Channels {
    int low, green, high;
};

// Colour 0: 5:5:5 below its mode bit. Its green takes bits 4-9 as the top 6
// bits and bits 8-9 again as the low 2.
inline Channels expandColour0(uint16_t c) {
    return {(c & 31) << 3, (((c >> 4) & 63) << 2) | ((c >> 8) & 3), ((c >> 10) & 31) << 3};
}

// Colour 1: 5:6:5, green replicated as in S3TC.
inline Channels expandColour1(uint16_t c) {
    const int g = (c >> 5) & 63;
    return {(c & 31) << 3, (g << 2) | (g >> 4), ((c >> 11) & 31) << 3};
}

inline uint32_t pack(const Channels& c, int alpha) { return packPixel(c.low, c.green, c.high, alpha); }

inline int thirdOf(int twice, int once) { return (2 * twice + once) * 21 / 64; }

// A channel of c0 - c1 / 4, kept at 0 where c1 / 4 is the larger rather than
// borrowing from the neighbouring channel.
inline int lessQuarter(int a, int b) { return a - b / 4 < 0 ? 0 : a - b / 4; }

void decodeColours(const uint8_t* block, const uint8_t alpha[16], uint32_t pixels[16]) {
    const uint16_t c0 = readLE16(block), c1 = readLE16(block + 2);
    const uint32_t indices = readLE32(block + 4);
    const Channels e0 = expandColour0(c0), e1 = expandColour1(c1);
    uint32_t palette[4];
    if (c0 & 0x8000) {
        palette[0] = 0; // black with alpha 0
        palette[1] =
            pack({lessQuarter(e0.low, e1.low), lessQuarter(e0.green, e1.green), lessQuarter(e0.high, e1.high)}, 255);
        palette[2] = pack(e0, 255);
        palette[3] = pack(e1, 255);
    } else {
        palette[0] = pack(e0, 255);
        palette[1] = pack({thirdOf(e0.low, e1.low), thirdOf(e0.green, e1.green), thirdOf(e0.high, e1.high)}, 255);
        palette[2] = pack({thirdOf(e1.low, e0.low), thirdOf(e1.green, e0.green), thirdOf(e1.high, e0.high)}, 255);
        palette[3] = pack(e1, 255);
    }
    paletteColours(palette, indices, alpha, pixels);
}

} // namespace

uint64_t atitcCompressedSize(uint64_t width, uint64_t height, ATITCDecodeFlag variant) {
    return blockDataSize(width, height, variant == ATITCDecodeFlag::ATC_RGB ? 8 : 16);
}

void atitcDecodeImage(const uint8_t* data, uint32_t* out, int width, int height, ATITCDecodeFlag variant) {
    switch (variant) {
    case ATITCDecodeFlag::ATC_RGB:
        walkBlocks(data, out, width, height, 8,
                   [](const uint8_t* block, uint32_t* pixels) { decodeColours(block, nullptr, pixels); });
        break;
    case ATITCDecodeFlag::ATC_EXPLICIT_ALPHA:
        walkBlocks(data, out, width, height, 16, [](const uint8_t* block, uint32_t* pixels) {
            uint8_t alpha[16];
            explicitAlpha(block, alpha);
            decodeColours(block + 8, alpha, pixels);
        });
        break;
    case ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA:
        walkBlocks(data, out, width, height, 16, [](const uint8_t* block, uint32_t* pixels) {
            uint8_t alpha[16];
            interpolatedAlpha(block, alpha);
            decodeColours(block + 8, alpha, pixels);
        });
        break;
    }
}

} // namespace kite2d
