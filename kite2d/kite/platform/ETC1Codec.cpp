/*
 * Converts images to and from ETC1, where each block of 4 x 4 pixels takes 8 bytes, and writes and
 * reads the 16-byte PKM header that describes such data. Decoding unpacks a block into a small RGB
 * buffer, then copies out the part that lies inside the image. Encoding gathers a block, tries
 * both ways of halving it and keeps the one with the smaller error. Both directions share the
 * modifier table, the bit expansions and the pixel numbering, so a change to one of these affects
 * both. The image functions neither write nor skip a header.
 */
#include "kite/platform/ETC1Codec.h"

#include <cstring>

namespace kite2d {

namespace {

// The format's intensity modifiers, by table index then by the pixel's
// 2-bit index (most significant bit x 2 + least significant bit).
const int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Separate characters with no terminating zero, so sizeof gives exactly the 6 bytes to copy and
// compare.
const etc1_byte kPkmMagic[6] = {'P', 'K', 'M', ' ', '1', '0'};
constexpr unsigned kEtc1RgbNoMipmaps = 0;

struct Rgb {
    int r, g, b;
};

inline uint32_t readBE32(const etc1_byte* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void writeBE32(etc1_byte* p, uint32_t v) {
    p[0] = etc1_byte(v >> 24);
    p[1] = etc1_byte(v >> 16);
    p[2] = etc1_byte(v >> 8);
    p[3] = etc1_byte(v);
}

inline unsigned readBE16(const etc1_byte* p) { return (unsigned(p[0]) << 8) | p[1]; }

inline void writeBE16(etc1_byte* p, unsigned v) {
    p[0] = etc1_byte(v >> 8);
    p[1] = etc1_byte(v);
}

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Widening repeats the top bits in the low ones, so 0 stays 0 and the largest code reaches 255: in
// 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
inline int expand4(int c) { return (c << 4) | c; }
inline int expand5(int c) { return (c << 3) | (c >> 2); }
inline int expand6(int c) { return (c << 2) | (c >> 4); }
// The 3-bit two's-complement delta of differential mode: 0 to 3, then -4 to -1.
inline int signed3(int d) { return d >= 4 ? d - 8 : d; }

// Pixels of a block are numbered x * 4 + y, the order of the index bits.
inline int pixelIndex(int x, int y) { return x * 4 + y; }

// Which sub-block a pixel belongs to: left/right halves, or top/bottom when flipped.
inline int subBlockOf(int x, int y, bool flip) { return flip ? (y >= 2) : (x >= 2); }

// Decodes one block into 16 RGB triples stored row by row (y * 4 + x).
void decodeBlock(const etc1_byte* block, etc1_byte rgb[16 * 3]) {
    // The first word holds the base colours, the two table numbers and two flag bits; the second
    // holds the 2-bit index of each pixel.
    const uint32_t high = readBE32(block);
    const uint32_t low = readBE32(block + 4);
    Rgb base[2];
    // Bit 1 chooses the mode: set, one 5-bit colour and a 3-bit delta per channel; clear, two
    // independent 4-bit colours.
    if (high & 2) {
        const int r = (high >> 27) & 31, g = (high >> 19) & 31, b = (high >> 11) & 31;
        const int dr = signed3((high >> 24) & 7), dg = signed3((high >> 16) & 7), db = signed3((high >> 8) & 7);
        base[0] = {expand5(r), expand5(g), expand5(b)};
        // A delta that leaves 0-31 wraps within the 5 bits, as the hardware does.
        base[1] = {expand5((r + dr) & 31), expand5((g + dg) & 31), expand5((b + db) & 31)};
    } else {
        base[0] = {expand4((high >> 28) & 15), expand4((high >> 20) & 15), expand4((high >> 12) & 15)};
        base[1] = {expand4((high >> 24) & 15), expand4((high >> 16) & 15), expand4((high >> 8) & 15)};
    }
    const int* tables[2] = {kModifierTable[(high >> 5) & 7], kModifierTable[(high >> 2) & 7]};
    const bool flip = high & 1;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int sub = subBlockOf(x, y, flip);
            const int idx = pixelIndex(x, y);
            // The two bits of an index lie 16 apart: the pixel at x = 1, y = 2 has number 6, so
            // its high bit is bit 22 and its low bit is bit 6.
            const int m = (((low >> (idx + 16)) & 1) << 1) | ((low >> idx) & 1);
            const int mod = tables[sub][m];
            etc1_byte* p = rgb + (y * 4 + x) * 3;
            // Without the clamp a bright base would wrap round to dark: 250 + 47 = 297 would be
            // stored as 41 instead of 255.
            p[0] = etc1_byte(clamp255(base[sub].r + mod));
            p[1] = etc1_byte(clamp255(base[sub].g + mod));
            p[2] = etc1_byte(clamp255(base[sub].b + mod));
        }
    }
}

// ---- encoder ----

struct BlockPixels {
    Rgb px[16]; // row by row (y * 4 + x)
    // False for positions past the image's right or bottom edge, which count in neither the
    // averages nor the errors.
    bool inside[16];
};

// Squared differences weighted 3 for red, 6 for green and 1 for blue: being off by 2 costs 24 in
// green but 4 in blue. Sixteen pixels at the worst sum to 16 * 10 * 65025 = 10404000, which fits
// an int.
inline int weightedError(const Rgb& a, int r, int g, int b) {
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return 6 * dg * dg + 3 * dr * dr + db * db;
}

// The best modifier table and per-pixel modifiers for one sub-block whose
// base colour is fixed. Returns the error; fills table and the 2-bit indices.
int fitSubBlock(const BlockPixels& block, bool flip, int sub, const Rgb& base, int* tableOut, int indices[16]) {
    // Negative means no table tried yet; a real error is 0 or more.
    int bestError = -1;
    int bestIndices[16] = {};
    for (int t = 0; t < 8; ++t) {
        int error = 0;
        int chosen[16] = {};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int i = y * 4 + x;
                if (!block.inside[i] || subBlockOf(x, y, flip) != sub) {
                    continue;
                }
                int best = -1, bestM = 0;
                for (int m = 0; m < 4; ++m) {
                    const int mod = kModifierTable[t][m];
                    const int e = weightedError(block.px[i], clamp255(base.r + mod), clamp255(base.g + mod),
                                                clamp255(base.b + mod));
                    if (best < 0 || e < best) {
                        best = e;
                        bestM = m;
                    }
                }
                error += best;
                chosen[i] = bestM;
            }
        }
        // Strictly smaller, so a tie keeps the lower table number. A half with no pixel inside the
        // image scores 0 at once and keeps table 0 with zero indices.
        if (bestError < 0 || error < bestError) {
            bestError = error;
            *tableOut = t;
            std::memcpy(bestIndices, chosen, sizeof bestIndices);
        }
    }
    // Writes only this half's entries, so the calls for the two halves can fill one array between
    // them.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (subBlockOf(x, y, flip) == sub) {
                indices[y * 4 + x] = bestIndices[y * 4 + x];
            }
        }
    }
    return bestError;
}

// Scales 0-255 to 0-maxCode, rounding to nearest: 100 with maxCode 31 is (3100 + 127) / 255 = 12,
// which expand5 turns back into 99.
inline int quantise(int value, int maxCode) { return (value * maxCode + 127) / 255; }

struct EncodedBlock {
    uint32_t high, low;
    int error;
};

// Encodes the block for one split direction. The indices are fitted against the base colours after
// quantising and expanding, as decodeBlock will rebuild them, so the returned error is that of the
// stored block and the two directions can be compared.
EncodedBlock encodeLayout(const BlockPixels& block, bool flip) {
    Rgb average[2];
    for (int sub = 0; sub < 2; ++sub) {
        int sr = 0, sg = 0, sb = 0, n = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int i = y * 4 + x;
                if (block.inside[i] && subBlockOf(x, y, flip) == sub) {
                    sr += block.px[i].r;
                    sg += block.px[i].g;
                    sb += block.px[i].b;
                    ++n;
                }
            }
        }
        // A rounded mean. A half wholly outside the image, such as the right half when the image
        // is one pixel wide, has n = 0 and takes black instead of dividing by zero.
        average[sub] = n ? Rgb{(sr + n / 2) / n, (sg + n / 2) / n, (sb + n / 2) / n} : Rgb{0, 0, 0};
    }

    uint32_t high = flip ? 1u : 0u;
    Rgb base[2];
    const Rgb q0 = {quantise(average[0].r, 31), quantise(average[0].g, 31), quantise(average[0].b, 31)};
    const Rgb q1 = {quantise(average[1].r, 31), quantise(average[1].g, 31), quantise(average[1].b, 31)};
    const int dr = q1.r - q0.r, dg = q1.g - q0.g, db = q1.b - q0.b;
    // All three deltas must fit 3 signed bits to keep 5-bit colours. Codes 10 and 13 differ by 3
    // and fit; if any channel has 10 and 14, the whole block falls back to 4 bits per channel.
    if (dr >= -4 && dr <= 3 && dg >= -4 && dg <= 3 && db >= -4 && db <= 3) {
        high |= 2;
        // The mask keeps the low 3 bits of a delta: -2 is stored as 6, which signed3 reads back as
        // -2.
        high |= (uint32_t(q0.r) << 27) | (uint32_t(dr & 7) << 24) | (uint32_t(q0.g) << 19) | (uint32_t(dg & 7) << 16) |
                (uint32_t(q0.b) << 11) | (uint32_t(db & 7) << 8);
        base[0] = {expand5(q0.r), expand5(q0.g), expand5(q0.b)};
        base[1] = {expand5(q1.r), expand5(q1.g), expand5(q1.b)};
    } else {
        // Quantised afresh from the averages, not from the 5-bit codes, so the colour is rounded
        // to a code only once.
        const Rgb a = {quantise(average[0].r, 15), quantise(average[0].g, 15), quantise(average[0].b, 15)};
        const Rgb b = {quantise(average[1].r, 15), quantise(average[1].g, 15), quantise(average[1].b, 15)};
        high |= (uint32_t(a.r) << 28) | (uint32_t(b.r) << 24) | (uint32_t(a.g) << 20) | (uint32_t(b.g) << 16) |
                (uint32_t(a.b) << 12) | (uint32_t(b.b) << 8);
        base[0] = {expand4(a.r), expand4(a.g), expand4(a.b)};
        base[1] = {expand4(b.r), expand4(b.g), expand4(b.b)};
    }

    int indices[16] = {};
    int table0 = 0, table1 = 0;
    // The order in which the two calls run does not matter: each writes its own table number and
    // its own half of the indices.
    const int error =
        fitSubBlock(block, flip, 0, base[0], &table0, indices) + fitSubBlock(block, flip, 1, base[1], &table1, indices);
    high |= (uint32_t(table0) << 5) | (uint32_t(table1) << 2);

    uint32_t low = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int m = indices[y * 4 + x];
            const int idx = pixelIndex(x, y);
            // Mirrors the lookup in decodeBlock: index 2 for pixel 6 sets bit 22 and leaves bit 6
            // clear.
            low |= (uint32_t(m >> 1) << (idx + 16)) | (uint32_t(m & 1) << idx);
        }
    }
    return {high, low, error};
}

} // namespace

// Rounds each side up to a multiple of 4 and counts half a byte per pixel: 5 x 3 becomes 8 x 4 =
// 32 pixels, so 16 bytes or two blocks. Widening to 64 bits first keeps the + 3 from wrapping for
// a side near the 32-bit limit.
uint64_t etc1GetEncodedDataSize(etc1_uint32 width, etc1_uint32 height) {
    return ((uint64_t(width) + 3) & ~uint64_t(3)) * ((uint64_t(height) + 3) & ~uint64_t(3)) / 2;
}

// The input must hold etc1GetEncodedDataSize bytes, and stride is the length of an output row in
// bytes. A pixel size other than 2 (RGB565) or 3 (RGB888) returns -1 with nothing written.
int etc1DecodeImage(const etc1_byte* in, etc1_byte* out, etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize,
                    etc1_uint32 stride) {
    if (pixelSize != 2 && pixelSize != 3) {
        return -1;
    }
    etc1_byte block[16 * 3];
    // 64-bit counters, since adding 4 near the largest 32-bit height would wrap to a small value
    // and the loop would not end.
    for (uint64_t y = 0; y < height; y += 4) {
        // Edge blocks are stored whole but copied in part: with a height of 6, the second row of
        // blocks gives only 2 rows of pixels.
        const unsigned rows = height - y < 4 ? unsigned(height - y) : 4;
        for (uint64_t x = 0; x < width; x += 4) {
            const unsigned cols = width - x < 4 ? unsigned(width - x) : 4;
            decodeBlock(in, block);
            in += 8;
            for (unsigned by = 0; by < rows; ++by) {
                etc1_byte* row = out + (y + by) * stride + x * pixelSize;
                for (unsigned bx = 0; bx < cols; ++bx) {
                    const etc1_byte* p = block + (by * 4 + bx) * 3;
                    if (pixelSize == 3) {
                        row[bx * 3] = p[0];
                        row[bx * 3 + 1] = p[1];
                        row[bx * 3 + 2] = p[2];
                    } else {
                        // Drops the low bits without rounding, and the low byte goes first: 255,
                        // 128, 0 becomes 31, 32, 0, which is 0xFC00, stored as 00 FC.
                        const unsigned v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                        row[bx * 2] = etc1_byte(v);
                        row[bx * 2 + 1] = etc1_byte(v >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

// Writes blocks left to right, then top to bottom, the order etc1DecodeImage reads them in; the
// output needs room for etc1GetEncodedDataSize bytes.
int etc1EncodeImage(const etc1_byte* in, etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize,
                    etc1_uint32 stride, etc1_byte* out) {
    if (pixelSize != 2 && pixelSize != 3) {
        return -1;
    }
    for (uint64_t y = 0; y < height; y += 4) {
        for (uint64_t x = 0; x < width; x += 4) {
            // Zeroed for each block, so positions skipped below stay marked as outside.
            BlockPixels block = {};
            for (unsigned by = 0; by < 4; ++by) {
                for (unsigned bx = 0; bx < 4; ++bx) {
                    const int i = by * 4 + bx;
                    if (y + by >= height || x + bx >= width) {
                        continue;
                    }
                    block.inside[i] = true;
                    const etc1_byte* p = in + (y + by) * stride + (x + bx) * pixelSize;
                    if (pixelSize == 3) {
                        block.px[i] = {p[0], p[1], p[2]};
                    } else {
                        const unsigned v = p[0] | (unsigned(p[1]) << 8);
                        block.px[i] = {expand5((v >> 11) & 31), expand6((v >> 5) & 63), expand5(v & 31)};
                    }
                }
            }
            const EncodedBlock plain = encodeLayout(block, false);
            const EncodedBlock flipped = encodeLayout(block, true);
            // On a tie the unflipped layout wins, so the result is the same on every run.
            const EncodedBlock& best = flipped.error < plain.error ? flipped : plain;
            writeBE32(out, best.high);
            writeBE32(out + 4, best.low);
            out += 8;
        }
    }
    return 0;
}

// Stores the padded size, then the real one: 10 x 6 is recorded as 12 x 8 followed by 10 x 6. The
// caller provides 16 bytes.
void etc1PkmFormatHeader(etc1_byte* header, etc1_uint32 width, etc1_uint32 height) {
    std::memcpy(header, kPkmMagic, sizeof kPkmMagic);
    writeBE16(header + 6, kEtc1RgbNoMipmaps);
    writeBE16(header + 8, (width + 3) & ~3u);
    writeBE16(header + 10, (height + 3) & ~3u);
    writeBE16(header + 12, width);
    writeBE16(header + 14, height);
}

bool etc1PkmIsValid(const etc1_byte* header) {
    if (std::memcmp(header, kPkmMagic, sizeof kPkmMagic) != 0) {
        return false;
    }
    const unsigned format = readBE16(header + 6);
    const unsigned encodedWidth = readBE16(header + 8), encodedHeight = readBE16(header + 10);
    const unsigned width = readBE16(header + 12), height = readBE16(header + 14);
    // Each >= comes before its subtraction because the values are unsigned and would wrap. Padding
    // of 0 to 3 pixels passes: 12 for a width of 10 is accepted, 16 is not.
    return format == kEtc1RgbNoMipmaps && encodedWidth >= width && encodedWidth - width < 4 &&
           encodedHeight >= height && encodedHeight - height < 4;
}

// Gives the real width, not the padded one, without checking the magic; the number means something
// only for a header that etc1PkmIsValid accepts.
etc1_uint32 etc1PkmGetWidth(const etc1_byte* header) { return readBE16(header + 12); }

etc1_uint32 etc1PkmGetHeight(const etc1_byte* header) { return readBE16(header + 14); }

} // namespace kite2d
