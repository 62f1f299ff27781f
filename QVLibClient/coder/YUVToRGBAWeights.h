// The fixed-point factors of the YUV-to-RGBA conversion and the rows of its
// wider vector path, shared by YUVToRGBA.cpp and YUVToRGBAAVX2.cpp (which is
// compiled for AVX2 and called only where the CPU has it). Internal to the
// coder folder. Everything here has internal linkage, so nothing built for
// AVX2 can stand in for code of the other file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace {
// 8.8 fixed-point factors of one range (see the header).
struct Factors {
    int y0, ky, kr, kgu, kgv, kb;
};
constexpr Factors kLimited{16, 298, 409, 100, 208, 516};
constexpr Factors kFull{0, 256, 359, 88, 183, 454};

// Each factor k is split as 256 w + p with |p| <= 128, so that
// (ky Y' + k C + 128) >> 8 == Y' + w C + ((p_y Y' + p C + 128) >> 8) exactly
// (ky = 256 + p_y) and every term fits a 16-bit lane.
constexpr int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }
constexpr int Whole(int k) { return FloorDiv256(k + 128); }
constexpr int Part(int k) { return k - 256 * Whole(k); }

// Per channel (R, G, B): whole and fractional weights of D and E.
struct Weights {
    int y0, yPart;
    int wholeD[3], wholeE[3], partD[3], partE[3];
};

constexpr Weights MakeWeights(const Factors& f) {
    return Weights{f.y0,
                   Part(f.ky),
                   {0, Whole(-f.kgu), Whole(f.kb)},
                   {Whole(f.kr), Whole(-f.kgv), 0},
                   {0, Part(-f.kgu), Part(f.kb)},
                   {Part(f.kr), Part(-f.kgv), 0}};
}

constexpr int MaxOf(int k, int lo, int hi) { return k * lo > k * hi ? k * lo : k * hi; }
constexpr int MinOf(int k, int lo, int hi) { return k * lo < k * hi ? k * lo : k * hi; }

// The fractional sum p_y Y' + p_D D + p_E E + 128 must fit int16 for the
// vector path; so then does each partial sum it forms, as Y, Y', D and E can
// each be 0.
constexpr bool FitsInt16(const Weights& w) {
    for (int c = 0; c < 3; ++c) {
        const int hi =
            MaxOf(w.yPart, -w.y0, 255 - w.y0) + MaxOf(w.partD[c], -128, 127) + MaxOf(w.partE[c], -128, 127) + 128;
        const int lo =
            MinOf(w.yPart, -w.y0, 255 - w.y0) + MinOf(w.partD[c], -128, 127) + MinOf(w.partE[c], -128, 127) + 128;
        if (hi > 32767 || lo < -32768)
            return false;
    }
    return true;
}

constexpr Weights kLimitedWeights = MakeWeights(kLimited);
constexpr Weights kFullWeights = MakeWeights(kFull);
static_assert(Whole(kLimited.ky) == 1 && Whole(kFull.ky) == 1, "luma factor is 256 + a fraction");
static_assert(FitsInt16(kLimitedWeights) && FitsInt16(kFullWeights), "fractional sums fit 16-bit lanes");

template <bool Full> constexpr const Weights& W() { return Full ? kFullWeights : kLimitedWeights; }

} // namespace

// Whole steps of 32 columns of one row, chroma read at x / 2 (4:2:0, chroma
// shift 1) or at x (4:4:4, shift 0), as the portable path computes them;
// returns the columns done (0 without AVX2 in the build). Call only when
// YUVToRGBAHasAVX2().
int YUVToRGBARowAVX2(int chromaShift, bool fullRange, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                     uint8_t* o);
bool YUVToRGBAHasAVX2();
