#include "coder/CoderStageDecTemporalXOR.h"

#include <cstring>

#include "coder/StageFactory.h"

// out[i] = a[i] ^ b[i], eight bytes at a time.
static void XorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(out + i, &x, 8);
    }
    for (; i < n; ++i)
        out[i] = a[i] ^ b[i];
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

CCoderStageDecTemporalXOR::~CCoderStageDecTemporalXOR() { delete m_reference; }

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

int CCoderStageDecTemporalXOR::Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs,
                                    CDataBuffer** outputs) {
    if (!HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    m_bytesIn += inputs[0]->GetDataSize();
    int result = TemporalXOR_Code(input, inputCount, flags, inputs, outputs, m_reference, m_counter);
    if (result != SR_ERROR)
        m_bytesOut += outputs[0]->GetDataSize();
    return result;
}

int CCoderStageDecTemporalXOR::OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs,
                                          CDataBuffer** outputs) {
    static const int kNoPeriod = -1;
    return TemporalXOR_EndFrame(input, inputCount, flags, inputs, outputs, m_reference, m_counter, kNoPeriod);
}

bool CCoderStageDecTemporalXOR::GetStageStatistics(std::list<std::string>* lines) {
    return AppendStatistics(lines, "TXOR dec");
}
