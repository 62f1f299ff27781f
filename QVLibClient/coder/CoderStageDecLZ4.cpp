/*
 * Code passes its input to FeedBlock, and once that returns true it decompresses the gathered
 * block in one go into output 0. m_block carries a partly gathered block from call to call, and
 * each path past that point closes it.
 */
#include "coder/CoderStageDecLZ4.h"

#include <lz4.h>

#include <climits>

#include "coder/StageFactory.h"
#include "log/QVLog.h"

// Worst-case compressed size, 0 for sizes LZ4 cannot take; testing before the cast keeps a large
// size_t from wrapping in int. For 1000 bytes it gives 1000 + 1000/255 + 16 = 1019.
static size_t Lz4CompressBound(size_t size) {
    if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<size_t>(LZ4_compressBound(static_cast<int>(size)));
}

CCoderStageDecLZ4::CCoderStageDecLZ4(eCoderClasses cls)
    : CCoderStageLossless(cls), m_block('L', 'Z', Lz4CompressBound) {}

CCoderStage* CCoderStageDecLZ4::CreateStage(eCoderClasses cls, const char* params) {
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecLZ4* stage = new CCoderStageDecLZ4(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecLZ4(eCoderClasses cls, const char* params) {
    return CCoderStageDecLZ4::CreateStage(cls, params);
}

int CCoderStageDecLZ4::Code(int, int inputCount, eCodeFlags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (!HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    CDataBuffer* out = outputs[0];
    int result = SR_ERROR;
    if (!FeedBlock(m_block, "CCoderStageDecLZ4", inputs[0], out, &result))
        return result;

    const uint32_t expected = m_block.GetDecompressedLength();
    if (!out->CheckAlloc(expected)) {
        m_block.Close();
        return SR_ERROR;
    }
    // The limit is the allocation, not the expected length, clamped because LZ4 takes an int. With
    // 100 bytes expected and 128 allocated, a block yielding 110 decodes but fails the length test
    // below.
    size_t room = out->GetAllocatedSize();
    if (room > static_cast<size_t>(INT_MAX))
        room = INT_MAX;
    int got = LZ4_decompress_safe(reinterpret_cast<const char*>(m_block.GetPayload()),
                                  reinterpret_cast<char*>(out->GetData()),
                                  static_cast<int>(m_block.GetCompressedLength()), static_cast<int>(room));
    // Closed only after decoding, which reads the payload, and before the test, so a corrupt block
    // is dropped too.
    m_block.Close();
    if (got < 0 || static_cast<uint32_t>(got) != expected) {
        QVLogLine(ERROR, "CCoderStageDecLZ4 : block does not decode (result %d, expected %u bytes)", got, expected);
        return SR_CORRUPTION;
    }
    out->SetDataSize(expected);
    m_bytesOut += expected;
    return SR_FORWARD | SR_READY;
}

int CCoderStageDecLZ4::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) { return SR_READY; }

bool CCoderStageDecLZ4::GetStageStatistics(std::list<std::string>* lines) { return AppendStatistics(lines, "LZ4 dec"); }
