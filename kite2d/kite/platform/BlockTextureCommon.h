#pragma once
// Internal to the S3TC and ATITC decoders: the 4 x 4 block walk, the colour
// palette lookup and the two alpha block kinds they share. Not a public header.

#include <cstdint>

namespace kite2d {
namespace blocktexture {

inline uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t readLE64(const uint8_t* p) { return uint64_t(readLE32(p)) | (uint64_t(readLE32(p + 4)) << 32); }

// Explicit alpha (DXT3, ATC explicit alpha): 4 bits per pixel, pixel 0 in
// the lowest bits, scaled to 8 bits by x 17.
inline void explicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint64_t bits = readLE64(block);
    for (int i = 0; i < 16; ++i) {
        alpha[i] = uint8_t(((bits >> (4 * i)) & 15) * 17);
    }
}

// Interpolated alpha (DXT5, ATC interpolated alpha): two end values and a
// 3-bit index per pixel from bit 16 on.
inline void interpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint64_t bits = readLE64(block);
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) {
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        palette[6] = 0;
        palette[7] = 255;
    }
    for (int i = 0; i < 16; ++i) {
        alpha[i] = uint8_t(palette[(bits >> (16 + 3 * i)) & 7]);
    }
}

// The 16 pixels of a colour block: a 2-bit palette index per pixel from
// pixel 0 in the lowest bits; alpha (null for opaque blocks) replaces the
// palette colour's alpha byte.
inline void paletteColours(const uint32_t palette[4], uint32_t indices, const uint8_t alpha[16], uint32_t pixels[16]) {
    for (int i = 0; i < 16; ++i) {
        uint32_t p = palette[(indices >> (2 * i)) & 3];
        if (alpha) {
            p = (p & 0x00FFFFFFu) | (uint32_t(alpha[i]) << 24);
        }
        pixels[i] = p;
    }
}

// Walks the blocks of a width x height image, blocksize bytes each, block
// rows top to bottom; decodeBlock(block, pixels[16]) fills 16 output words
// (row by row). Blocks hanging over the right or bottom edge are decoded and
// clipped, so images whose sides are not multiples of 4 keep the files'
// block stride and small mipmap levels are not left blank.
template <typename DecodeBlock>
void walkBlocks(const uint8_t* data, uint32_t* out, int width, int height, int blockSize, DecodeBlock decodeBlock) {
    if (width <= 0 || height <= 0) {
        return;
    }
    uint32_t pixels[16];
    for (int64_t y = 0; y < height; y += 4) {
        const int rows = height - y < 4 ? int(height - y) : 4;
        for (int64_t x = 0; x < width; x += 4) {
            const int cols = width - x < 4 ? int(width - x) : 4;
            decodeBlock(data, pixels);
            data += blockSize;
            for (int by = 0; by < rows; ++by) {
                uint32_t* row = out + (y + by) * int64_t(width) + x;
                for (int bx = 0; bx < cols; ++bx) {
                    row[bx] = pixels[by * 4 + bx];
                }
            }
        }
    }
}

// Bytes of compressed data walkBlocks reads.
inline uint64_t blockDataSize(uint64_t width, uint64_t height, uint64_t blockSize) {
    return ((width + 3) / 4) * ((height + 3) / 4) * blockSize;
}

// An output word: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31,
// so the bytes in memory on this little-endian host are R, G, B, A.
inline uint32_t packPixel(int r, int g, int b, int a) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

} // namespace blocktexture
} // namespace kite2d
