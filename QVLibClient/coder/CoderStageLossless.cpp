/*
 * Shared base of the lossless decoders: it reads the format number, writes it into the output
 * format, and keeps the byte counts behind the statistics. Stages whose data comes as blocks pass
 * each packet through FeedBlock, which maps the assembler's answer to a stage result and lets the
 * caller go on only with a complete block.
 */
#include "coder/CoderStageLossless.h"

#include <cstdlib>

#include "coder/BoundedPrint.h"
#include "log/QVLog.h"

CDataBuffer* CCoderStageLossless::CreateOutputBuffer() {
    if (m_coderClass == CODER_CLASS_VIDEO)
        return new CVideoBuffer();
    return new CAudioBuffer();
}

// atoi stops at the first character that is not a digit, so "3,5" gives 3; text without a leading
// number gives 0 and is refused.
bool CCoderStageLossless::ParseParameters(const char* params) {
    if (params == nullptr)
        return false;
    m_format = std::atoi(params);
    return m_format >= 1 && m_format <= 6;
}

// The base call comes first because it supplies the output format changed below. Only the format
// field is overwritten, and the kind is checked before each cast, as the wrong type would write
// into unrelated memory.
bool CCoderStageLossless::SetInputFormat(int count, const CDataBufferInfo** formats) {
    if (count != 1 || formats == nullptr || formats[0] == nullptr)
        return false;
    if (!CCoderStage::SetInputFormat(count, formats))
        return false;
    CDataBufferInfo* out = m_outputFormats.empty() ? nullptr : m_outputFormats[0];
    if (out == nullptr)
        return false;
    if (m_coderClass == CODER_CLASS_VIDEO) {
        if (out->GetInfoKind() != DATA_KIND_VIDEO)
            return false;
        static_cast<CVideoBufferInfo*>(out)->dataFormat = m_format;
    } else {
        if (out->GetInfoKind() != DATA_KIND_AUDIO)
            return false;
        static_cast<CAudioBufferInfo*>(out)->dataEncoding = static_cast<uint32_t>(m_format);
    }
    return true;
}

bool CCoderStageLossless::AppendStatistics(std::list<std::string>* lines, const char* label) const {
    if (lines == nullptr)
        return false;
    char line[256];
    // Compressed over decoded size: 250 bytes in and 1000 out give 25 %. Zero output gives 0
    // instead of a division by zero.
    double ratio = m_bytesOut ? static_cast<double>(m_bytesIn) * 100.0 / static_cast<double>(m_bytesOut) : 0.0;
    osa_snprintf_s(line, sizeof(line), sizeof(line) - 1, "   %s: bytes in %lu, bytes out %lu, ratio %3.2f %%", label,
                   static_cast<unsigned long>(m_bytesIn), static_cast<unsigned long>(m_bytesOut), ratio);
    lines->push_back(line);
    lines->push_back("");
    return true;
}

bool CCoderStageLossless::HasBuffers(int inputCount, CDataBuffer** inputs, CDataBuffer** outputs) {
    return inputCount == 1 && inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && outputs[0] != nullptr;
}

// Returns true only for a complete block, leaving result unset; otherwise result holds what the
// stage should return. The packet is flushed in every case, but only after Feed has read it.
bool CCoderStageLossless::FeedBlock(CLosslessBlockAssembler& block, const char* stageName, CDataBuffer* in,
                                    const CDataBuffer* out, int* result) {
    const size_t size = in->GetDataSize();
    eLosslessBlockFeed fed = block.Feed(in->GetData(), size, LosslessMaxDecompressed(out));
    // Stray packets are left out of the count, so they do not distort the ratio.
    if (fed != BLOCK_STRAY)
        m_bytesIn += size;
    in->Flush();

    switch (fed) {
    // Neither case has output yet, so SR_FORWARD is not set.
    case BLOCK_STRAY:
    case BLOCK_MORE: *result = SR_MOREDATA; return false;
    case BLOCK_CORRUPT:
        QVLogLine(ERROR, "%s : block lengths out of range (compressed %u, decompressed %u)", stageName,
                  block.GetCompressedLength(), block.GetDecompressedLength());
        *result = SR_CORRUPTION;
        return false;
    case BLOCK_NO_MEMORY:
        QVLogLine(ERROR, "%s : could not hold a block", stageName);
        *result = SR_ERROR;
        return false;
    case BLOCK_COMPLETE: break;
    }
    return true;
}

// Upper limit for the decoded length a block may announce. A fixed-size output is held to the
// memory it already has; others get the general cap.
uint64_t LosslessMaxDecompressed(const CDataBuffer* output) {
    if (output->IsFixedSize())
        return output->GetAllocatedSize();
    return kLosslessMaxOutputBytes;
}
