// The AVX2 rows of the YUV-to-RGBA conversion: the SSE2 path's sums, 32
// pixels a step. This file alone is compiled for AVX2 (see CMakeLists.txt)
// and is entered only after YUVToRGBAHasAVX2() said yes.
#include "coder/YUVToRGBAWeights.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

// 256-bit lanes of 16 values; 8-bit shuffles and packs work within each
// 128-bit half, so a register of 32 pixels holds pixels 0-7 and 16-23 in its
// "low" 16-bit form and 8-15, 24-31 in its "high" one. Packing low and high
// back gives 0-31 in order.
struct ChromaLanes {
    __m256i wholeR, partR, wholeG, partG, wholeB, partB;
};

inline __m256i Set(int k) { return _mm256_set1_epi16(static_cast<short>(k)); }

// a k, as one vpmullw: compilers turn larger constant factors into slower
// shift and add chains.
inline __m256i Times(__m256i a, int k) {
    __m256i f = Set(k);
#if defined(__GNUC__)
    if (k < -2 || k > 2)
        __asm__("" : "+x"(f));
#endif
    return _mm256_mullo_epi16(a, f);
}

inline __m256i Weighted(__m256i d, __m256i e, int wD, int wE, int bias) {
    return _mm256_add_epi16(_mm256_add_epi16(Times(d, wD), Times(e, wE)), Set(bias));
}

template <bool Full> inline ChromaLanes ChromaLanesOf(__m256i d, __m256i e) {
    const Weights& w = W<Full>();
    const int wy = -w.y0, py = 128 - w.yPart * w.y0;
    return ChromaLanes{Weighted(d, e, w.wholeD[0], w.wholeE[0], wy), Weighted(d, e, w.partD[0], w.partE[0], py),
                       Weighted(d, e, w.wholeD[1], w.wholeE[1], wy), Weighted(d, e, w.partD[1], w.partE[1], py),
                       Weighted(d, e, w.wholeD[2], w.wholeE[2], wy), Weighted(d, e, w.partD[2], w.partE[2], py)};
}

inline __m256i Channel(__m256i y, __m256i t, __m256i whole, __m256i part) {
    return _mm256_add_epi16(_mm256_add_epi16(y, whole), _mm256_srai_epi16(_mm256_add_epi16(t, part), 8));
}

// 32 pixels of one row: lo holds the chroma of pixels 0-7 and 16-23, hi of
// 8-15 and 24-31.
template <bool Full> inline void Pixels32(const uint8_t* y, const ChromaLanes& lo, const ChromaLanes& hi, uint8_t* o) {
    const Weights& w = W<Full>();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i yl = _mm256_unpacklo_epi8(yv, zero);
    const __m256i yh = _mm256_unpackhi_epi8(yv, zero);
    const __m256i tl = Times(yl, w.yPart);
    const __m256i th = Times(yh, w.yPart);
    // Unsigned saturation is the clamp to 0..255.
    const __m256i r = _mm256_packus_epi16(Channel(yl, tl, lo.wholeR, lo.partR), Channel(yh, th, hi.wholeR, hi.partR));
    const __m256i g = _mm256_packus_epi16(Channel(yl, tl, lo.wholeG, lo.partG), Channel(yh, th, hi.wholeG, hi.partG));
    const __m256i b = _mm256_packus_epi16(Channel(yl, tl, lo.wholeB, lo.partB), Channel(yh, th, hi.wholeB, hi.partB));
    const __m256i alpha = _mm256_set1_epi8(-1);
    const __m256i rgLo = _mm256_unpacklo_epi8(r, g), rgHi = _mm256_unpackhi_epi8(r, g);
    const __m256i baLo = _mm256_unpacklo_epi8(b, alpha), baHi = _mm256_unpackhi_epi8(b, alpha);
    // Pixels 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31.
    const __m256i q0 = _mm256_unpacklo_epi16(rgLo, baLo), q1 = _mm256_unpackhi_epi16(rgLo, baLo);
    const __m256i q2 = _mm256_unpacklo_epi16(rgHi, baHi), q3 = _mm256_unpackhi_epi16(rgHi, baHi);
    __m256i* dst = reinterpret_cast<__m256i*>(o);
    _mm256_storeu_si256(dst, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
}

// One row: 4:2:0 chroma is worked out again for each of the two rows that
// share it. With the picture coming cold from the decoder that is faster
// than the two-row step of the SSE2 path: one output stream and one luma
// stream at a time keep the prefetchers ahead.
template <int S, bool Full> int Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* o) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        ChromaLanes lo, hi;
        if (S == 1) {
            // 16 chroma samples for 32 columns, each doubled across its pair:
            // doubling within halves puts samples 0-3, 8-11 with pixels 0-7,
            // 16-23 and 4-7, 12-15 with 8-15, 24-31, as the luma lies.
            const __m256i uw = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2))), bias);
            const __m256i vw = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2))), bias);
            const ChromaLanes c = ChromaLanesOf<Full>(uw, vw);
            lo = ChromaLanes{_mm256_unpacklo_epi16(c.wholeR, c.wholeR), _mm256_unpacklo_epi16(c.partR, c.partR),
                             _mm256_unpacklo_epi16(c.wholeG, c.wholeG), _mm256_unpacklo_epi16(c.partG, c.partG),
                             _mm256_unpacklo_epi16(c.wholeB, c.wholeB), _mm256_unpacklo_epi16(c.partB, c.partB)};
            hi = ChromaLanes{_mm256_unpackhi_epi16(c.wholeR, c.wholeR), _mm256_unpackhi_epi16(c.partR, c.partR),
                             _mm256_unpackhi_epi16(c.wholeG, c.wholeG), _mm256_unpackhi_epi16(c.partG, c.partG),
                             _mm256_unpackhi_epi16(c.wholeB, c.wholeB), _mm256_unpackhi_epi16(c.partB, c.partB)};
        } else {
            const __m256i uv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + x));
            const __m256i vv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + x));
            lo = ChromaLanesOf<Full>(_mm256_sub_epi16(_mm256_unpacklo_epi8(uv, zero), bias),
                                     _mm256_sub_epi16(_mm256_unpacklo_epi8(vv, zero), bias));
            hi = ChromaLanesOf<Full>(_mm256_sub_epi16(_mm256_unpackhi_epi8(uv, zero), bias),
                                     _mm256_sub_epi16(_mm256_unpackhi_epi8(vv, zero), bias));
        }
        Pixels32<Full>(y + x, lo, hi, o + static_cast<std::ptrdiff_t>(x) * 4);
    }
    return x;
}

} // namespace

int YUVToRGBARowAVX2(int chromaShift, bool fullRange, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                     uint8_t* o) {
    if (chromaShift == 1)
        return fullRange ? Row<1, true>(y, u, v, width, o) : Row<1, false>(y, u, v, width, o);
    if (chromaShift == 0)
        return fullRange ? Row<0, true>(y, u, v, width, o) : Row<0, false>(y, u, v, width, o);
    return 0;
}

#else

int YUVToRGBARowAVX2(int, bool, const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*) { return 0; }

#endif
