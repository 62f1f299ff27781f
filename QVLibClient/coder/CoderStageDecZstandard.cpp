#include "coder/CoderStageDecZstandard.h"

#include <zstd.h>

#include "coder/CoderStageDecLZ4.h"
#include "coder/StageFactory.h"
#include "log/QVLog.h"

static size_t ZstdCompressBound(size_t size)
{
    return ZSTD_compressBound(size);
}

CCoderStageDecZstandard::CCoderStageDecZstandard(eCoderClasses cls)
    : CCoderStageLossless(cls), m_block('Z', 's', ZstdCompressBound)
{
}

CCoderStageDecZstandard::~CCoderStageDecZstandard()
{
    ZSTD_freeDCtx(m_context);
}

CCoderStage* CCoderStageDecZstandard::CreateStage(eCoderClasses cls, const char* params)
{
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecZstandard* stage = new CCoderStageDecZstandard(cls);
    if (!stage->ParseParameters(params))
    {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecZstandard(eCoderClasses cls, const char* params)
{
    return CCoderStageDecZstandard::CreateStage(cls, params);
}

int CCoderStageDecZstandard::Code(int, int inputCount, eCodeFlags, CDataBuffer** inputs, CDataBuffer** outputs)
{
    if (!HasBuffers(inputCount, inputs, outputs))
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];
    const size_t size = in->GetDataSize();
    eLosslessBlockFeed fed = m_block.Feed(in->GetData(), size, LosslessMaxDecompressed(out));
    if (fed != BLOCK_STRAY)
        m_bytesIn += size;
    in->Flush();

    switch (fed)
    {
    case BLOCK_STRAY:
    case BLOCK_MORE:
        return SR_MOREDATA;
    case BLOCK_CORRUPT:
        QVLogLine(ERROR, "CCoderStageDecZstandard : block lengths out of range (compressed %u, decompressed %u)",
                  m_block.GetCompressedLength(), m_block.GetDecompressedLength());
        return SR_CORRUPTION;
    case BLOCK_NO_MEMORY:
        QVLogLine(ERROR, "CCoderStageDecZstandard : could not hold a block");
        return SR_ERROR;
    case BLOCK_COMPLETE:
        break;
    }

    const uint32_t expected = m_block.GetDecompressedLength();
    if (m_context == nullptr)
        m_context = ZSTD_createDCtx();
    if (m_context == nullptr || !out->CheckAlloc(expected))
    {
        m_block.Close();
        return SR_ERROR;
    }
    size_t got = ZSTD_decompressDCtx(m_context, out->GetData(), out->GetAllocatedSize(), m_block.GetPayload(),
                                     m_block.GetCompressedLength());
    m_block.Close();
    if (ZSTD_isError(got) || got != expected)
    {
        QVLogLine(ERROR, "CCoderStageDecZstandard : block does not decode (%s, expected %u bytes)",
                  ZSTD_isError(got) ? ZSTD_getErrorName(got) : "length mismatch", expected);
        return SR_CORRUPTION;
    }
    out->SetDataSize(expected);
    m_bytesOut += expected;
    return SR_FORWARD | SR_READY;
}

int CCoderStageDecZstandard::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**)
{
    return SR_READY;
}

bool CCoderStageDecZstandard::GetStageStatistics(std::list<std::string>* lines)
{
    return AppendStatistics(lines, "Zstandard dec");
}
