#include "coder/CoderStageDecMoveToFront.h"

#include <cstring>

#include "coder/StageFactory.h"

void MoveToFrontDecode(const uint8_t* in, size_t size, uint8_t* out) {
    // The transform is serial: every byte changes the table the next one
    // reads. Nearly all indices of real data are small, so the front of the
    // table lives in two registers, t[0..7] in a and t[8..15] in b (byte k of
    // a is t[k]); a small index moves bytes there with shifts and masks
    // instead of a store and a reload. The rest, t[16..255], is in memory.
    uint64_t a = 0x0706050403020100ull;
    uint64_t b = 0x0F0E0D0C0B0A0908ull;
    uint8_t rest[256];
    for (int i = 16; i < 256; ++i)
        rest[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < size; ++i) {
        const unsigned m = in[i];
        uint8_t value;
        if (m < 8) {
            const unsigned shift = 8 * m;
            value = static_cast<uint8_t>(a >> shift);
            // Bytes 0..m: bytes 1..m take the old 0..m-1, byte 0 the value.
            const uint64_t moved = ~0ull >> (56 - shift);
            a = (a & ~moved) | ((a << 8) & moved) | value;
        } else if (m < 16) {
            const unsigned shift = 8 * (m - 8);
            value = static_cast<uint8_t>(b >> shift);
            const uint64_t moved = ~0ull >> (56 - shift);
            b = (b & ~moved) | ((b << 8) & moved) | (a >> 56);
            a = (a << 8) | value;
        } else {
            value = rest[m];
            std::memmove(rest + 17, rest + 16, m - 16);
            rest[16] = static_cast<uint8_t>(b >> 56);
            b = (b << 8) | (a >> 56);
            a = (a << 8) | value;
        }
        out[i] = value;
    }
}

CCoderStage* CCoderStageDecMoveToFront::CreateStage(eCoderClasses cls, const char* params) {
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecMoveToFront* stage = new CCoderStageDecMoveToFront(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecMoveToFront(eCoderClasses cls, const char* params) {
    return CCoderStageDecMoveToFront::CreateStage(cls, params);
}

int CCoderStageDecMoveToFront::Code(int input, int inputCount, eCodeFlags, CDataBuffer** inputs,
                                    CDataBuffer** outputs) {
    if (input != 0 || !HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];
    const size_t size = in->GetDataSize();
    m_bytesIn += size;
    m_bytesOut += size;
    if (!out->CheckAlloc(size))
        return SR_ERROR;
    if (size > 0)
        MoveToFrontDecode(in->GetData(), size, out->GetData());
    in->Flush();
    out->SetDataSize(size);
    return SR_FORWARD | SR_READY;
}

int CCoderStageDecMoveToFront::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) { return SR_READY; }

bool CCoderStageDecMoveToFront::GetStageStatistics(std::list<std::string>* lines) {
    return AppendStatistics(lines, "MTF dec");
}
