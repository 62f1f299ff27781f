#include "coder/YUVToRGBA.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "coder/YUVToRGBAWeights.h"

namespace {
inline ptrdiff_t Offset(int index, int stride) { return static_cast<ptrdiff_t>(index) * stride; }

// ---- portable path ----

struct Chroma {
    int whole[3], part[3];
};

inline Chroma ChromaOf(const Weights& w, int u, int v) {
    const int d = u - 128, e = v - 128;
    Chroma c;
    for (int k = 0; k < 3; ++k) {
        c.whole[k] = w.wholeD[k] * d + w.wholeE[k] * e;
        c.part[k] = w.partD[k] * d + w.partE[k] * e + 128;
    }
    return c;
}

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::min(std::max(v, 0), 255)); }

inline void PixelOf(const Weights& w, const Chroma& c, int y, uint8_t* o) {
    const int yy = y - w.y0, t = w.yPart * yy;
    for (int k = 0; k < 3; ++k)
        o[k] = Clamp255(yy + c.whole[k] + ((t + c.part[k]) >> 8));
    o[3] = 255;
}

// Columns x..width-1 of the one row (S 0) or the two rows (S 1; y1 == y0 and
// o1 == o0 on an odd last row) that share a chroma row.
template <int S, bool Full>
void SpanScalar(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, int x, int width, uint8_t* o0,
                uint8_t* o1) {
    const Weights& w = W<Full>();
    for (; x + (1 << S) <= width; x += 1 << S) {
        const Chroma c = ChromaOf(w, u[x >> S], v[x >> S]);
        for (int i = x; i < x + (1 << S); ++i) {
            PixelOf(w, c, y0[i], o0 + Offset(i, 4));
            if (S == 1)
                PixelOf(w, c, y1[i], o1 + Offset(i, 4));
        }
    }
    if (S == 1 && x < width) // odd width: the last column has its own chroma sample
    {
        const Chroma c = ChromaOf(w, u[x >> S], v[x >> S]);
        PixelOf(w, c, y0[x], o0 + Offset(x, 4));
        PixelOf(w, c, y1[x], o1 + Offset(x, 4));
    }
}

// ---- SSE2 path: 16 pixels a step in 16-bit lanes ----

#if defined(__SSE2__)
// Named per channel (not arrays) so that every lane stays in a register.
struct ChromaLanes {
    __m128i wholeR, partR, wholeG, partG, wholeB, partB;
};

inline __m128i Set(int k) { return _mm_set1_epi16(static_cast<short>(k)); }

// a k. Compilers turn a multiply by a constant into shift and add chains,
// slower than one pmullw for the larger factors: those are hidden from them.
inline __m128i Times(__m128i a, int k) {
    __m128i f = Set(k);
#if defined(__GNUC__)
    if (k < -2 || k > 2)
        __asm__("" : "+x"(f));
#endif
    return _mm_mullo_epi16(a, f);
}

// wD D + wE E (+ 128 for a fractional sum).
inline __m128i Weighted(__m128i d, __m128i e, int wD, int wE, int bias) {
    return _mm_add_epi16(_mm_add_epi16(Times(d, wD), Times(e, wE)), Set(bias));
}

// The luma offset is taken in here, once per chroma sample: with raw Y,
// whole - y0 + Y and part - p_y y0 + p_y Y are the same sums as before.
template <bool Full> inline ChromaLanes ChromaLanesOf(__m128i d, __m128i e) {
    const Weights& w = W<Full>();
    const int wy = -w.y0, py = 128 - w.yPart * w.y0;
    return ChromaLanes{Weighted(d, e, w.wholeD[0], w.wholeE[0], wy), Weighted(d, e, w.partD[0], w.partE[0], py),
                       Weighted(d, e, w.wholeD[1], w.wholeE[1], wy), Weighted(d, e, w.partD[1], w.partE[1], py),
                       Weighted(d, e, w.wholeD[2], w.wholeE[2], wy), Weighted(d, e, w.partD[2], w.partE[2], py)};
}

inline __m128i Channel(__m128i y, __m128i t, __m128i whole, __m128i part) {
    return _mm_add_epi16(_mm_add_epi16(y, whole), _mm_srai_epi16(_mm_add_epi16(t, part), 8));
}

// 16 pixels: lo holds the chroma of pixels 0..7, hi of 8..15.
template <bool Full> inline void Pixels16(const uint8_t* y, const ChromaLanes& lo, const ChromaLanes& hi, uint8_t* o) {
    const Weights& w = W<Full>();
    const __m128i zero = _mm_setzero_si128();
    const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i yl = _mm_unpacklo_epi8(yv, zero);
    const __m128i yh = _mm_unpackhi_epi8(yv, zero);
    const __m128i tl = Times(yl, w.yPart);
    const __m128i th = Times(yh, w.yPart);
    // Unsigned saturation is the clamp to 0..255.
    const __m128i r = _mm_packus_epi16(Channel(yl, tl, lo.wholeR, lo.partR), Channel(yh, th, hi.wholeR, hi.partR));
    const __m128i g = _mm_packus_epi16(Channel(yl, tl, lo.wholeG, lo.partG), Channel(yh, th, hi.wholeG, hi.partG));
    const __m128i b = _mm_packus_epi16(Channel(yl, tl, lo.wholeB, lo.partB), Channel(yh, th, hi.wholeB, hi.partB));
    const __m128i alpha = _mm_set1_epi8(-1);
    const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
    const __m128i baLo = _mm_unpacklo_epi8(b, alpha), baHi = _mm_unpackhi_epi8(b, alpha);
    __m128i* dst = reinterpret_cast<__m128i*>(o);
    _mm_storeu_si128(dst, _mm_unpacklo_epi16(rgLo, baLo));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(rgLo, baLo));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(rgHi, baHi));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(rgHi, baHi));
}

// Each 16-bit lane twice: chroma of a pixel pair.
inline void Double(__m128i c, __m128i& lo, __m128i& hi) {
    lo = _mm_unpacklo_epi16(c, c);
    hi = _mm_unpackhi_epi16(c, c);
}

// Whole steps of 16 columns of the rows SpanScalar takes; returns the
// columns done. 4:2:0 chroma is worked out once per 2x2 block.
template <int S, bool Full>
int SpanSSE2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, int width, uint8_t* o0,
             uint8_t* o1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        ChromaLanes lo, hi;
        if (S == 1) {
            // 8 chroma samples for 16 columns, each doubled across its pair.
            const __m128i uv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
            const __m128i vv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
            const ChromaLanes c = ChromaLanesOf<Full>(_mm_sub_epi16(_mm_unpacklo_epi8(uv, zero), bias),
                                                      _mm_sub_epi16(_mm_unpacklo_epi8(vv, zero), bias));
            Double(c.wholeR, lo.wholeR, hi.wholeR);
            Double(c.partR, lo.partR, hi.partR);
            Double(c.wholeG, lo.wholeG, hi.wholeG);
            Double(c.partG, lo.partG, hi.partG);
            Double(c.wholeB, lo.wholeB, hi.wholeB);
            Double(c.partB, lo.partB, hi.partB);
        } else {
            const __m128i uv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
            const __m128i vv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
            lo = ChromaLanesOf<Full>(_mm_sub_epi16(_mm_unpacklo_epi8(uv, zero), bias),
                                     _mm_sub_epi16(_mm_unpacklo_epi8(vv, zero), bias));
            hi = ChromaLanesOf<Full>(_mm_sub_epi16(_mm_unpackhi_epi8(uv, zero), bias),
                                     _mm_sub_epi16(_mm_unpackhi_epi8(vv, zero), bias));
        }
        Pixels16<Full>(y0 + x, lo, hi, o0 + Offset(x, 4));
        if (S == 1)
            Pixels16<Full>(y1 + x, lo, hi, o1 + Offset(x, 4));
    }
    return x;
}
#endif

// The widest vector path a call may take.
enum class VectorPath { None, SSE2, AVX2 };

template <int S, bool Full>
void ConvertRows(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride, int width,
                 int height, uint8_t* out, int outStride, VectorPath path) {
    for (int row = 0; row < height; row += 1 << S) {
        const bool second = S == 1 && row + 1 < height;
        const uint8_t* y0 = y + Offset(row, yStride);
        const uint8_t* y1 = second ? y0 + yStride : y0;
        uint8_t* o0 = out + Offset(row, outStride);
        uint8_t* o1 = second ? o0 + outStride : o0;
        const uint8_t* ur = u + Offset(row >> S, uStride);
        const uint8_t* vr = v + Offset(row >> S, vStride);
        int x = 0;
        // 32 columns a step (row by row), then one step of 16, then single
        // pixels; x stays even, so the 4:2:0 chroma of column x is at x / 2.
        if (path == VectorPath::AVX2) {
            x = YUVToRGBARowAVX2(S, Full, y0, ur, vr, width, o0);
            if (second)
                YUVToRGBARowAVX2(S, Full, y1, ur, vr, width, o1);
        }
#if defined(__SSE2__)
        if (path != VectorPath::None)
            x += SpanSSE2<S, Full>(y0 + x, y1 + x, ur + (x >> S), vr + (x >> S), width - x, o0 + Offset(x, 4),
                                   o1 + Offset(x, 4));
#endif
        SpanScalar<S, Full>(y0, y1, ur, vr, x, width, o0, o1);
    }
}

// Subsampling beyond 4:2:0: the plain per-pixel loop.
void ConvertAnyShift(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                     int width, int height, int shift, const Weights& w, uint8_t* out, int outStride) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* yr = y + Offset(row, yStride);
        const uint8_t* ur = u + Offset(row >> shift, uStride);
        const uint8_t* vr = v + Offset(row >> shift, vStride);
        uint8_t* o = out + Offset(row, outStride);
        for (int x = 0; x < width; ++x)
            PixelOf(w, ChromaOf(w, ur[x >> shift], vr[x >> shift]), yr[x], o + Offset(x, 4));
    }
}

void Convert(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride, int width,
             int height, int chromaShift, bool fullRange, uint8_t* out, int outStride, VectorPath path) {
    if (width <= 0 || height <= 0 || chromaShift < 0)
        return;
    if (chromaShift == 1) {
        if (fullRange)
            ConvertRows<1, true>(y, yStride, u, uStride, v, vStride, width, height, out, outStride, path);
        else
            ConvertRows<1, false>(y, yStride, u, uStride, v, vStride, width, height, out, outStride, path);
    } else if (chromaShift == 0) {
        if (fullRange)
            ConvertRows<0, true>(y, yStride, u, uStride, v, vStride, width, height, out, outStride, path);
        else
            ConvertRows<0, false>(y, yStride, u, uStride, v, vStride, width, height, out, outStride, path);
    } else {
        const int shift = chromaShift < 31 ? chromaShift : 31;
        ConvertAnyShift(y, yStride, u, uStride, v, vStride, width, height, shift,
                        fullRange ? kFullWeights : kLimitedWeights, out, outStride);
    }
}

VectorPath BestPath() {
    if (YUVToRGBAHasAVX2())
        return VectorPath::AVX2;
#if defined(__SSE2__)
    return VectorPath::SSE2;
#else
    return VectorPath::None;
#endif
}
} // namespace

bool YUVToRGBAHasAVX2() {
#if defined(__x86_64__) || defined(__i386__)
    // Asked once: the answer cannot change while the process runs.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

const char* YUVToRGBAVectorPath() {
    switch (BestPath()) {
    case VectorPath::AVX2: return "AVX2";
    case VectorPath::SSE2: return "SSE2";
    case VectorPath::None: break;
    }
    return "none";
}

void ConvertYUVToRGBA(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                      int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride) {
    static const VectorPath best = BestPath();
    Convert(y, yStride, u, uStride, v, vStride, width, height, chromaShift, fullRange, out, outStride, best);
}

void ConvertYUVToRGBASSE2(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                          int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride) {
#if defined(__SSE2__)
    const VectorPath path = VectorPath::SSE2;
#else
    const VectorPath path = VectorPath::None;
#endif
    Convert(y, yStride, u, uStride, v, vStride, width, height, chromaShift, fullRange, out, outStride, path);
}

void ConvertYUVToRGBAScalar(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                            int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride) {
    Convert(y, yStride, u, uStride, v, vStride, width, height, chromaShift, fullRange, out, outStride,
            VectorPath::None);
}
