#include "coder/CoderStageDecMoveToFront.h"

#include <cstring>

#include "coder/StageFactory.h"

void MoveToFrontDecode(const uint8_t* in, size_t size, uint8_t* out) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t m = in[i];
        const uint8_t value = table[m];
        std::memmove(table + 1, table, m);
        table[0] = value;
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
