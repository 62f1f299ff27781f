#include "coder/CoderStageDecTemporalXOR.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VL_TXOR_AVX2 1
#endif

#include "coder/StageFactory.h"
#include "log/QVLog.h"

#if defined(__SSE2__)
// Whether any of the 64 bytes at p is not zero.
static inline bool Changed(const __m128i* p) {
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// out[i] = a[i] ^ b[i]. With keep, keep[i] takes the same byte in the same
// pass (keep may be a): the decoded frame and its copy for the next frame
// come from one read of the frame before and the delta. Where keep (or out)
// is a and a block of b is all zero (the picture did not change there, most
// of a frame), it already holds the bytes and is not written.
#if defined(VL_TXOR_AVX2)
// The same, 128 bytes a step, for CPUs with AVX2 (asked at run time); built
// for AVX2 by its attribute alone. Returns the bytes done.
__attribute__((target("avx2"))) static size_t XorBytesAVX2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n,
                                                           uint8_t* keep) {
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const __m256i* pa = reinterpret_cast<const __m256i*>(a + i);
        const __m256i* pb = reinterpret_cast<const __m256i*>(b + i);
        const __m256i b0 = _mm256_loadu_si256(pb), b1 = _mm256_loadu_si256(pb + 1);
        const __m256i b2 = _mm256_loadu_si256(pb + 2), b3 = _mm256_loadu_si256(pb + 3);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(b2, b3));
        const bool unchanged = _mm256_testz_si256(any, any) != 0;
        if (out == a && unchanged)
            continue;
        const __m256i x0 = _mm256_xor_si256(_mm256_loadu_si256(pa), b0);
        const __m256i x1 = _mm256_xor_si256(_mm256_loadu_si256(pa + 1), b1);
        const __m256i x2 = _mm256_xor_si256(_mm256_loadu_si256(pa + 2), b2);
        const __m256i x3 = _mm256_xor_si256(_mm256_loadu_si256(pa + 3), b3);
        __m256i* po = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(po, x0);
        _mm256_storeu_si256(po + 1, x1);
        _mm256_storeu_si256(po + 2, x2);
        _mm256_storeu_si256(po + 3, x3);
        if (keep == nullptr || (keep == a && unchanged))
            continue;
        __m256i* pk = reinterpret_cast<__m256i*>(keep + i);
        _mm256_storeu_si256(pk, x0);
        _mm256_storeu_si256(pk + 1, x1);
        _mm256_storeu_si256(pk + 2, x2);
        _mm256_storeu_si256(pk + 3, x3);
    }
    return i;
}

static bool HasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

static void XorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint8_t* keep = nullptr) {
    size_t i = 0;
#if defined(VL_TXOR_AVX2)
    if (HasAVX2())
        i = XorBytesAVX2(a, b, out, n, keep);
#endif
#if defined(__SSE2__)
    // 64 bytes a step in named registers (an array of them ends up on the
    // stack); the keep test is hoisted out of the loop.
    auto step = [&](bool keepToo) {
        for (; i + 64 <= n; i += 64) {
            const __m128i* pa = reinterpret_cast<const __m128i*>(a + i);
            const __m128i* pb = reinterpret_cast<const __m128i*>(b + i);
            if (out == a && !Changed(pb))
                continue;
            const __m128i x0 = _mm_xor_si128(_mm_loadu_si128(pa), _mm_loadu_si128(pb));
            const __m128i x1 = _mm_xor_si128(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1));
            const __m128i x2 = _mm_xor_si128(_mm_loadu_si128(pa + 2), _mm_loadu_si128(pb + 2));
            const __m128i x3 = _mm_xor_si128(_mm_loadu_si128(pa + 3), _mm_loadu_si128(pb + 3));
            __m128i* po = reinterpret_cast<__m128i*>(out + i);
            _mm_storeu_si128(po, x0);
            _mm_storeu_si128(po + 1, x1);
            _mm_storeu_si128(po + 2, x2);
            _mm_storeu_si128(po + 3, x3);
            if (keepToo && (keep != a || Changed(pb))) {
                __m128i* pk = reinterpret_cast<__m128i*>(keep + i);
                _mm_storeu_si128(pk, x0);
                _mm_storeu_si128(pk + 1, x1);
                _mm_storeu_si128(pk + 2, x2);
                _mm_storeu_si128(pk + 3, x3);
            }
        }
    };
    if (keep != nullptr)
        step(true);
    else
        step(false);
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(out + i, &x, 8);
        if (keep != nullptr)
            std::memcpy(keep + i, &x, 8);
    }
    for (; i < n; ++i) {
        const uint8_t x = a[i] ^ b[i];
        out[i] = x;
        if (keep != nullptr)
            keep[i] = x;
    }
}

static CDataBuffer* NewBufferOfKind(const CDataBuffer* like) {
    if (like->GetBufferKind() == DATA_KIND_VIDEO)
        return new CVideoBuffer();
    return new CAudioBuffer();
}

// The reference keeps a copy of frame; one of another size is replaced.
static bool KeepReference(CDataBuffer*& reference, CDataBuffer* frame) {
    if (reference != nullptr && reference->GetDataSize() != frame->GetDataSize()) {
        delete reference;
        reference = nullptr;
    }
    if (reference == nullptr)
        reference = NewBufferOfKind(frame);
    return reference->CopyDataOnly(frame);
}

int TemporalXOR_Code(int, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs,
                     CDataBuffer*& reference, int& counter) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr)
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];
    const size_t size = in->GetDataSize();
    const uint8_t* src = in->GetData();

    if (counter < 0) {
        if (size == 0 || src == nullptr)
            return SR_ERROR;
        const size_t n = size - 1;
        if (!out->CheckAlloc(n))
            return SR_ERROR;
        uint8_t* dst = out->GetData();
        if (src[0] == 0 && reference != nullptr && reference->GetDataSize() == n) {
            // The usual delta frame: the reference becomes the decoded frame
            // in the same pass, so it needs no copy afterwards.
            XorBytes(reference->GetData(), src + 1, dst, n, reference->GetData());
            out->SetDataSize(n);
        } else {
            if (src[0] != 0) {
                std::memcpy(dst, src + 1, n);
            } else if (reference != nullptr) {
                if (reference->GetDataSize() < n)
                    return SR_ERROR;
                XorBytes(reference->GetData(), src + 1, dst, n);
            } else {
                std::memset(dst, 0, n);
            }
            out->SetDataSize(n);
            if (!KeepReference(reference, out))
                return SR_ERROR;
        }
    } else {
        if (reference != nullptr && reference->GetDataSize() != size) {
            delete reference;
            reference = nullptr;
            counter = 0;
        }
        if (reference == nullptr)
            counter = 0;
        if (!out->CheckAlloc(size + 1))
            return SR_ERROR;
        uint8_t* dst = out->GetData();
        if (counter == 0) {
            dst[0] = 255;
            if (size > 0)
                std::memcpy(dst + 1, src, size);
        } else {
            dst[0] = 0;
            XorBytes(src, reference->GetData(), dst + 1, size);
        }
        out->SetDataSize(size + 1);
        if (!KeepReference(reference, in))
            return SR_ERROR;
    }
    in->Flush();
    return (flags & CODE_FLAG_END_FRAME) ? (SR_FORWARD | SR_READY) : (SR_FORWARD | SR_MOREDATA);
}

int TemporalXOR_EndFrame(int, int inputCount, eCodeFlags, CDataBuffer** inputs, CDataBuffer** outputs, CDataBuffer*&,
                         int& counter, const int& period) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr)
        return SR_ERROR;
    if (counter >= 0) {
        ++counter;
        if (counter >= period)
            counter = 0;
    }
    return SR_READY;
}

CCoderStage* CCoderStageDecTemporalXOR::CreateStage(eCoderClasses cls, const char* params) {
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecTemporalXOR* stage = new CCoderStageDecTemporalXOR(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecTemporalXOR(eCoderClasses cls, const char* params) {
    return CCoderStageDecTemporalXOR::CreateStage(cls, params);
}

int CCoderStageDecTemporalXOR::Code(int, int inputCount, eCodeFlags flags, CDataBuffer** inputs,
                                    CDataBuffer** outputs) {
    if (!HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    m_bytesIn += inputs[0]->GetDataSize();
    int result = Decode(flags, inputs[0], outputs[0]);
    if (result & SR_FORWARD)
        m_bytesOut += outputs[0]->GetDataSize();
    return result;
}

// The decoding of TemporalXOR_Code with the frame kept in the output (see
// the header): the same results, without the copy.
int CCoderStageDecTemporalXOR::Decode(eCodeFlags flags, CDataBuffer* in, CDataBuffer* out) {
    const size_t size = in->GetDataSize();
    const uint8_t* src = in->GetData();
    if (size == 0 || src == nullptr)
        return SR_ERROR;
    const size_t n = size - 1;
    const bool delta = src[0] == 0;
    if (delta && m_lost) {
        in->Flush();
        return SR_CORRUPTION; // logged when the frame went
    }
    if (delta && m_held != nullptr && (m_held != out || out->GetData() != m_heldData)) {
        // Not the block the last frame was decoded into: that frame is gone.
        QVLogLine(
            ERROR,
            "CCoderStageDecTemporalXOR : the last frame's buffer changed; deltas dropped until a key frame (%zu bytes)",
            n);
        Forget();
        in->Flush();
        return SR_CORRUPTION;
    }
    if (delta && m_held != nullptr && m_heldSize < n)
        return SR_ERROR; // the reference must hold n bytes
    if (!out->CheckAlloc(n))
        return SR_ERROR;
    uint8_t* dst = out->GetData();
    if (n != 0) {
        if (!delta)
            std::memcpy(dst, src + 1, n);
        else if (m_held != nullptr)
            XorBytes(dst, src + 1, dst, n); // in place: unchanged blocks are not written
        else
            std::memset(dst, 0, n); // no frame yet
    }
    out->SetDataSize(n);
    m_held = out;
    m_heldData = out->GetData();
    m_heldSize = n;
    m_lost = false;
    in->Flush();
    return (flags & CODE_FLAG_END_FRAME) ? (SR_FORWARD | SR_READY) : (SR_FORWARD | SR_MOREDATA);
}

void CCoderStageDecTemporalXOR::Forget() {
    m_held = nullptr;
    m_heldData = nullptr;
    m_heldSize = 0;
    m_lost = true;
}

int CCoderStageDecTemporalXOR::OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs,
                                          CDataBuffer** outputs) {
    static const int kNoPeriod = -1;
    CDataBuffer* noReference = nullptr; // the frame is kept in the output
    return TemporalXOR_EndFrame(input, inputCount, flags, inputs, outputs, noReference, m_counter, kNoPeriod);
}

bool CCoderStageDecTemporalXOR::GetStageStatistics(std::list<std::string>* lines) {
    return AppendStatistics(lines, "TXOR dec");
}
