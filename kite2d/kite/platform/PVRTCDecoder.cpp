#include "kite/platform/PVRTCDecoder.h"

namespace kite2d {

namespace {

inline uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

inline int log2Of(uint32_t v) {
    int n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// A block colour at the format's precision: 5 bits of red, green and blue,
// 4 bits of alpha.
struct Colour5554 {
    int r, g, b, a;
};

inline int rep3to5(int c) { return (c << 2) | (c >> 1); }
inline int rep4to5(int c) { return (c << 1) | (c >> 3); }

// Colour B: the top 16 bits of the colour word. Opaque (bit 15 set) is
// 5:5:5; translucent is 3:4:4:4 alpha first.
inline Colour5554 colourB(uint32_t word) {
    const uint32_t c = word >> 16;
    if (c & 0x8000) {
        return {int((c >> 10) & 31), int((c >> 5) & 31), int(c & 31), 15};
    }
    return {rep4to5((c >> 8) & 15), rep4to5((c >> 4) & 15), rep4to5(c & 15), int(((c >> 12) & 7) << 1)};
}

// Colour A: bits 1-15 of the colour word, one bit of blue short of colour B.
inline Colour5554 colourA(uint32_t word) {
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        return {int((c >> 10) & 31), int((c >> 5) & 31), rep4to5((c >> 1) & 15), 15};
    }
    return {rep4to5((c >> 8) & 15), rep4to5((c >> 4) & 15), rep3to5((c >> 1) & 7), int(((c >> 12) & 7) << 1)};
}

class Decoder {
public:
    Decoder(const uint8_t* data, int width, int height, bool is2bpp)
        : data_(data), is2bpp_(is2bpp), blockW_(is2bpp ? 8 : 4), blocksX_(uint32_t(width) / blockW_),
          blocksY_(uint32_t(height) / kBlockH) {
        if (blocksX_ < 2) {
            blocksX_ = 2;
        }
        if (blocksY_ < 2) {
            blocksY_ = 2;
        }
        const uint32_t minDim = blocksX_ < blocksY_ ? blocksX_ : blocksY_;
        interleaveBits_ = log2Of(minDim);
        paddedW_ = blocksX_ * blockW_;
        paddedH_ = blocksY_ * kBlockH;
    }

    void decodePixel(uint32_t x, uint32_t y, uint8_t* out) const {
        // Block colours sit at the centres of their blocks; a pixel blends the
        // four centres around it.
        const uint32_t u = (x + paddedW_ - blockW_ / 2) % paddedW_;
        const uint32_t v = (y + paddedH_ - kBlockH / 2) % paddedH_;
        const uint32_t bx0 = u / blockW_, by0 = v / kBlockH;
        const uint32_t bx1 = (bx0 + 1) % blocksX_, by1 = (by0 + 1) % blocksY_;
        const int fx = int(u % blockW_), fy = int(v % kBlockH);
        const int w00 = (blockW_ - fx) * (kBlockH - fy), w10 = fx * (kBlockH - fy);
        const int w01 = (blockW_ - fx) * fy, w11 = fx * fy;
        const int total = blockW_ * kBlockH;

        const uint32_t c00 = colourWord(bx0, by0), c10 = colourWord(bx1, by0);
        const uint32_t c01 = colourWord(bx0, by1), c11 = colourWord(bx1, by1);
        const Colour5554 a[4] = {colourA(c00), colourA(c10), colourA(c01), colourA(c11)};
        const Colour5554 b[4] = {colourB(c00), colourB(c10), colourB(c01), colourB(c11)};
        const int weights[4] = {w00, w10, w01, w11};

        bool punchThrough = false;
        const int m = modulation(x, y, &punchThrough);

        int channelsA[4], channelsB[4];
        blend(a, weights, total, channelsA);
        blend(b, weights, total, channelsB);
        for (int c = 0; c < 4; ++c) {
            out[c] = uint8_t((channelsA[c] * (8 - m) + channelsB[c] * m + 4) / 8);
        }
        if (punchThrough) {
            out[3] = 0;
        }
    }

private:
    static constexpr int kBlockH = 4;

    // Bilinear sum of four colours, then 5 bits (colour) and 4 bits (alpha)
    // widened to 8 the way bit replication would.
    static void blend(const Colour5554 c[4], const int w[4], int total, int out[4]) {
        int r = 0, g = 0, b = 0, a = 0;
        for (int i = 0; i < 4; ++i) {
            r += c[i].r * w[i];
            g += c[i].g * w[i];
            b += c[i].b * w[i];
            a += c[i].a * w[i];
        }
        out[0] = r * 33 / (4 * total);
        out[1] = g * 33 / (4 * total);
        out[2] = b * 33 / (4 * total);
        out[3] = a * 17 / total;
    }

    // Block index in the twiddled order: the low bits of the block row in
    // the even positions and of the column in the odd ones, as far as the
    // smaller dimension reaches; the larger dimension's high bits above.
    uint32_t blockIndex(uint32_t bx, uint32_t by) const {
        uint32_t index = 0;
        for (int bit = 0; bit < interleaveBits_; ++bit) {
            index |= ((by >> bit) & 1u) << (2 * bit);
            index |= ((bx >> bit) & 1u) << (2 * bit + 1);
        }
        const uint32_t rest = blocksX_ > blocksY_ ? (bx >> interleaveBits_) : (by >> interleaveBits_);
        return index | (rest << (2 * interleaveBits_));
    }

    uint32_t modulationWord(uint32_t bx, uint32_t by) const { return readLE32(data_ + 8 * blockIndex(bx, by)); }
    uint32_t colourWord(uint32_t bx, uint32_t by) const { return readLE32(data_ + 8 * blockIndex(bx, by) + 4); }

    // Modulation weight 0-8 of colour B against colour A at a pixel.
    int modulation(uint32_t x, uint32_t y, bool* punchThrough) const {
        static const int kFourLevels[4] = {0, 3, 5, 8};
        const uint32_t bx = x / blockW_, by = y / kBlockH;
        const uint32_t mod = modulationWord(bx, by);
        const bool mode = colourWord(bx, by) & 1;
        const uint32_t px = x % blockW_, py = y % kBlockH;
        if (!is2bpp_) {
            const int value = (mod >> (2 * (py * 4 + px))) & 3;
            if (!mode) {
                return kFourLevels[value];
            }
            // Punch-through: the two middle values are both half way, the
            // second of them transparent.
            static const int kPunchThrough[4] = {0, 4, 4, 8};
            *punchThrough = value == 2;
            return kPunchThrough[value];
        }
        if (!mode) {
            return ((mod >> (py * 8 + px)) & 1) ? 8 : 0;
        }
        if (((px + py) & 1) == 0) {
            return storedModulation(mod, px, py);
        }
        // The other half of the checkerboard is interpolated from its
        // neighbours, which may lie in neighbouring blocks.
        const uint32_t left = (x + paddedW_ - 1) % paddedW_, right = (x + 1) % paddedW_;
        const uint32_t up = (y + paddedH_ - 1) % paddedH_, down = (y + 1) % paddedH_;
        switch (interpolationKind(mod)) {
        case Interpolation::Horizontal: return (storedAt(left, y) + storedAt(right, y) + 1) / 2;
        case Interpolation::Vertical: return (storedAt(x, up) + storedAt(x, down) + 1) / 2;
        case Interpolation::Both: break;
        }
        return (storedAt(left, y) + storedAt(right, y) + storedAt(x, up) + storedAt(x, down) + 2) / 4;
    }

    enum class Interpolation { Both, Horizontal, Vertical };

    // In the 2 bpp interpolated mode the low bit of the first stored value
    // says whether the missing pixels use all four neighbours; if not, the
    // low bit of the eleventh (bit 20) chooses horizontal or vertical.
    static Interpolation interpolationKind(uint32_t mod) {
        if (!(mod & 1)) {
            return Interpolation::Both;
        }
        return (mod & (1u << 20)) ? Interpolation::Vertical : Interpolation::Horizontal;
    }

    // A stored 2-bit value of the 2 bpp interpolated mode; the low bits that
    // carry the interpolation choice read as copies of their high bits.
    static int storedModulation(uint32_t mod, uint32_t px, uint32_t py) {
        static const int kFourLevels[4] = {0, 3, 5, 8};
        const uint32_t k = (py * 8 + px) / 2;
        int value = (mod >> (2 * k)) & 3;
        if (k == 0 || (k == 10 && (mod & 1))) {
            value = (value & 2) | (value >> 1);
        }
        return kFourLevels[value];
    }

    // The modulation weight of a stored pixel (x + y even), in whatever mode its block is.
    int storedAt(uint32_t x, uint32_t y) const {
        const uint32_t bx = x / blockW_, by = y / kBlockH;
        const uint32_t mod = modulationWord(bx, by);
        const uint32_t px = x % blockW_, py = y % kBlockH;
        if (!(colourWord(bx, by) & 1)) {
            return ((mod >> (py * 8 + px)) & 1) ? 8 : 0;
        }
        return storedModulation(mod, px, py);
    }

    const uint8_t* data_;
    bool is2bpp_;
    int blockW_;
    uint32_t blocksX_, blocksY_;
    int interleaveBits_ = 0;
    uint32_t paddedW_ = 0, paddedH_ = 0;
};

} // namespace

uint64_t pvrtcCompressedSize(uint64_t width, uint64_t height, bool is2bpp) {
    uint64_t across = width / (is2bpp ? 8 : 4), down = height / 4;
    if (across < 2) {
        across = 2;
    }
    if (down < 2) {
        down = 2;
    }
    return across * down * 8;
}

int pvrtcDecodeImage(const uint8_t* data, int width, int height, uint8_t* out, int is2bpp) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        return 0;
    }
    const Decoder decoder(data, width, height, is2bpp != 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + int64_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            decoder.decodePixel(uint32_t(x), uint32_t(y), row + x * 4);
        }
    }
    const int64_t half = int64_t(width) * height / 2;
    return half > INT32_MAX ? INT32_MAX : int(half);
}

} // namespace kite2d
