/*
 * Collects packets into a block through the base class's FeedBlock and, once it is complete,
 * decompresses it in one call into the output. Each block is decoded on its own, and its result
 * replaces the output's data size instead of adding to it.
 */
#include "coder/CoderStageDecZstandard.h"

#include <zstd.h>

#include "coder/CoderStageDecLZ4.h"
#include "coder/StageFactory.h"
#include "log/QVLog.h"

static size_t ZstdCompressBound(size_t size) { return ZSTD_compressBound(size); }

CCoderStageDecZstandard::CCoderStageDecZstandard(eCoderClasses cls)
    : CCoderStageLossless(cls), m_block('Z', 's', ZstdCompressBound) {}

// ZSTD_freeDCtx accepts null, so a stage that never decoded a block needs no check.
CCoderStageDecZstandard::~CCoderStageDecZstandard() { ZSTD_freeDCtx(m_context); }

CCoderStage* CCoderStageDecZstandard::CreateStage(eCoderClasses cls, const char* params) {
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecZstandard* stage = new CCoderStageDecZstandard(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecZstandard(eCoderClasses cls, const char* params) {
    return CCoderStageDecZstandard::CreateStage(cls, params);
}

// While FeedBlock returns false, result already holds the answer for this packet. The block is
// closed on every path after that, so the next packet cannot add to a spent one.
int CCoderStageDecZstandard::Code(int, int inputCount, eCodeFlags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (!HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    CDataBuffer* out = outputs[0];
    int result = SR_ERROR;
    if (!FeedBlock(m_block, "CCoderStageDecZstandard", inputs[0], out, &result))
        return result;

    const uint32_t expected = m_block.GetDecompressedLength();
    if (m_context == nullptr)
        m_context = ZSTD_createDCtx();
    if (m_context == nullptr || !out->CheckAlloc(expected)) {
        m_block.Close();
        return SR_ERROR;
    }
    // The capacity is the whole allocation, which may exceed the announced length. If 1000 bytes
    // are expected, 4096 allocated and the frame yields 1200, the call succeeds and the comparison
    // with expected rejects it.
    size_t got = ZSTD_decompressDCtx(m_context, out->GetData(), out->GetAllocatedSize(), m_block.GetPayload(),
                                     m_block.GetCompressedLength());
    m_block.Close();
    if (ZSTD_isError(got) || got != expected) {
        QVLogLine(ERROR, "CCoderStageDecZstandard : block does not decode (%s, expected %u bytes)",
                  ZSTD_isError(got) ? ZSTD_getErrorName(got) : "length mismatch", expected);
        return SR_CORRUPTION;
    }
    out->SetDataSize(expected);
    m_bytesOut += expected;
    return SR_FORWARD | SR_READY;
}

// Leaves m_block as it is, so a partly collected block survives the end of a frame.
int CCoderStageDecZstandard::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) { return SR_READY; }

bool CCoderStageDecZstandard::GetStageStatistics(std::list<std::string>* lines) {
    return AppendStatistics(lines, "Zstandard dec");
}
