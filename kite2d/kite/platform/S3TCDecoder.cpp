#include "kite/platform/S3TCDecoder.h"

#include "kite/platform/BlockTextureCommon.h"

namespace kite2d {

using namespace blocktexture;

namespace {

struct Rgb {
    int r, g, b;
};

// 5:6:5 with red in the top bits. Red and blue keep zero low bits; green
// copies its top 2 bits into the low 2.
inline Rgb expand565(uint16_t c) {
    const int g = (c >> 5) & 63;
    return {((c >> 11) & 31) << 3, (g << 2) | (g >> 4), (c & 31) << 3};
}

// Colour part of a block (8 bytes). threeColourAllowed is DXT1's mode in
// which colour 0 <= colour 1 gives a half-way colour and transparent black.
void decodeColours(const uint8_t* block, const uint8_t alpha[16], bool threeColourAllowed, uint32_t pixels[16]) {
    const uint16_t c0 = readLE16(block), c1 = readLE16(block + 2);
    const uint32_t indices = readLE32(block + 4);
    const Rgb e0 = expand565(c0), e1 = expand565(c1);
    uint32_t palette[4];
    palette[0] = packPixel(e0.r, e0.g, e0.b, 255);
    palette[1] = packPixel(e1.r, e1.g, e1.b, 255);
    if (!threeColourAllowed || c0 > c1) {
        // x 21 / 64 is the format's thirds in integer arithmetic.
        palette[2] =
            packPixel((2 * e0.r + e1.r) * 21 / 64, (2 * e0.g + e1.g) * 21 / 64, (2 * e0.b + e1.b) * 21 / 64, 255);
        palette[3] =
            packPixel((e0.r + 2 * e1.r) * 21 / 64, (e0.g + 2 * e1.g) * 21 / 64, (e0.b + 2 * e1.b) * 21 / 64, 255);
    } else {
        palette[2] = packPixel((e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 255);
        palette[3] = 0;
    }
    paletteColours(palette, indices, alpha, pixels);
}

} // namespace

uint64_t s3tcCompressedSize(uint64_t width, uint64_t height, S3TCDecodeFlag variant) {
    return blockDataSize(width, height, variant == S3TCDecodeFlag::DXT1 ? 8 : 16);
}

void s3tcDecodeImage(const uint8_t* data, uint32_t* out, int width, int height, S3TCDecodeFlag variant) {
    switch (variant) {
    case S3TCDecodeFlag::DXT1:
        walkBlocks(data, out, width, height, 8,
                   [](const uint8_t* block, uint32_t* pixels) { decodeColours(block, nullptr, true, pixels); });
        break;
    case S3TCDecodeFlag::DXT3:
        walkBlocks(data, out, width, height, 16, [](const uint8_t* block, uint32_t* pixels) {
            uint8_t alpha[16];
            explicitAlpha(block, alpha);
            decodeColours(block + 8, alpha, false, pixels);
        });
        break;
    case S3TCDecodeFlag::DXT5:
        walkBlocks(data, out, width, height, 16, [](const uint8_t* block, uint32_t* pixels) {
            uint8_t alpha[16];
            interpolatedAlpha(block, alpha);
            decodeColours(block + 8, alpha, false, pixels);
        });
        break;
    }
}

} // namespace kite2d
