#include "kite/platform/PVRTCDecoder.h"

#include <cstring>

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

// Decodes cell by cell: a cell is the block-sized area between four block
// centres, so its pixels share the same four blocks, which are read and
// unpacked once per cell. Every neighbour a 2 bpp pixel interpolates from
// lies in those four blocks too.
template <bool Is2bpp> class Decoder {
public:
    Decoder(const uint8_t* data, int width, int height, uint8_t* out)
        : data_(data), out_(out), width_(uint32_t(width)), height_(uint32_t(height)),
          blocksX_(uint32_t(width) / blockW_), blocksY_(uint32_t(height) / kBlockH) {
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

    void run() {
        for (uint32_t cy = 0; cy < blocksY_; ++cy) {
            for (uint32_t cx = 0; cx < blocksX_; ++cx) {
                decodeCell(cx, cy);
            }
        }
    }

private:
    static constexpr int kBlockH = 4;
    static constexpr int blockW_ = Is2bpp ? 8 : 4;
    static constexpr bool is2bpp_ = Is2bpp;
    // log2 of the pixels a block covers: the bilinear weights sum to this power of two.
    static constexpr int kTotalShift = Is2bpp ? 5 : 4;

    // The four blocks of a cell, [row][column], the cell's own block first.
    // Colours as eight channels: A's red, green, blue, alpha, then B's.
    struct Neighbourhood {
        uint32_t mod[2][2];
        bool mode[2][2];
        int colours[2][2][8];
    };

    void decodeCell(uint32_t cx, uint32_t cy) {
        Neighbourhood n;
        for (int ly = 0; ly < 2; ++ly) {
            for (int lx = 0; lx < 2; ++lx) {
                const uint8_t* block = data_ + 8 * blockIndex((cx + lx) & (blocksX_ - 1), (cy + ly) & (blocksY_ - 1));
                const uint32_t word = readLE32(block + 4);
                n.mod[ly][lx] = readLE32(block);
                n.mode[ly][lx] = word & 1;
                const Colour5554 a = colourA(word), b = colourB(word);
                const int channels[8] = {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a};
                std::memcpy(n.colours[ly][lx], channels, sizeof channels);
            }
        }
        for (int fy = 0; fy < kBlockH; ++fy) {
            const uint32_t y = (cy * kBlockH + kBlockH / 2 + fy) & (paddedH_ - 1);
            if (y >= height_) {
                continue;
            }
            // Bilinear weights (width - fx)(4 - fy), fx (4 - fy), ... taken
            // as a vertical blend of each column, then a step along the row.
            int sum[8], step[8];
            for (int k = 0; k < 8; ++k) {
                const int left = n.colours[0][0][k] * (kBlockH - fy) + n.colours[1][0][k] * fy;
                const int right = n.colours[0][1][k] * (kBlockH - fy) + n.colours[1][1][k] * fy;
                sum[k] = left * blockW_;
                step[k] = right - left;
            }
            for (int fx = 0; fx < blockW_; ++fx) {
                const uint32_t x = (cx * blockW_ + blockW_ / 2 + fx) & (paddedW_ - 1);
                if (x < width_) {
                    bool punchThrough = false;
                    // The pixel's place inside the 2 x 2 blocks.
                    const int m = modulation(n, blockW_ / 2 + fx, kBlockH / 2 + fy, &punchThrough);
                    uint8_t* p = out_ + (uint64_t(y) * width_ + x) * 4;
                    for (int c = 0; c < 4; ++c) {
                        const int a = widen(sum[c], c == 3), b = widen(sum[c + 4], c == 3);
                        p[c] = uint8_t((a * (8 - m) + b * m + 4) >> 3);
                    }
                    if (punchThrough) {
                        p[3] = 0;
                    }
                }
                for (int k = 0; k < 8; ++k) {
                    sum[k] += step[k];
                }
            }
        }
    }

    // A bilinear sum of 5-bit colour (or 4-bit alpha) values to 8 bits, as
    // bit replication would widen them: x 33 / 4 keeps c << 3 | c >> 2
    // fractional, x 17 widens 4 bits.
    static int widen(int sum, bool alpha) {
        return alpha ? (sum * 17) >> kTotalShift : (sum * 33) >> (kTotalShift + 2);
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

    // Modulation weight 0-8 of colour B against colour A at a pixel given in
    // the neighbourhood's coordinates (0 to 2 x block width, 0 to 7).
    int modulation(const Neighbourhood& n, int lx, int ly, bool* punchThrough) const {
        static const int kFourLevels[4] = {0, 3, 5, 8};
        const int bx = lx / blockW_, by = ly / kBlockH;
        const uint32_t mod = n.mod[by][bx];
        const bool mode = n.mode[by][bx];
        const int px = lx % blockW_, py = ly % kBlockH;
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
            return storedModulation(mod, uint32_t(px), uint32_t(py));
        }
        // The other half of the checkerboard is interpolated from its
        // neighbours, which may lie in the neighbouring blocks.
        switch (interpolationKind(mod)) {
        case Interpolation::Horizontal: return (storedAt(n, lx - 1, ly) + storedAt(n, lx + 1, ly) + 1) / 2;
        case Interpolation::Vertical: return (storedAt(n, lx, ly - 1) + storedAt(n, lx, ly + 1) + 1) / 2;
        case Interpolation::Both: break;
        }
        return (storedAt(n, lx - 1, ly) + storedAt(n, lx + 1, ly) + storedAt(n, lx, ly - 1) + storedAt(n, lx, ly + 1) +
                2) /
               4;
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

    // The modulation weight of a stored pixel (x + y even) of the
    // neighbourhood, in whatever mode its block is.
    int storedAt(const Neighbourhood& n, int lx, int ly) const {
        const int bx = lx / blockW_, by = ly / kBlockH;
        const uint32_t mod = n.mod[by][bx];
        const uint32_t px = uint32_t(lx % blockW_), py = uint32_t(ly % kBlockH);
        if (!n.mode[by][bx]) {
            return ((mod >> (py * 8 + px)) & 1) ? 8 : 0;
        }
        return storedModulation(mod, px, py);
    }

    const uint8_t* data_;
    uint8_t* out_;
    uint32_t width_, height_;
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
    if (is2bpp) {
        Decoder<true>(data, width, height, out).run();
    } else {
        Decoder<false>(data, width, height, out).run();
    }
    const int64_t half = int64_t(width) * height / 2;
    return half > INT32_MAX ? INT32_MAX : int(half);
}

} // namespace kite2d
