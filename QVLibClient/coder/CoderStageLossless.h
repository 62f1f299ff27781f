// Common part of the lossless decode stages ("ZD", "LZD", "ZSD", "MFD",
// "TXD"): the coder class they serve, the format parameter P that names what
// their output bytes are, and their byte counters. They run on the thread
// that owns the coder (EngineThread) and take no locks.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "coder/CoderStage.h"
#include "coder/LosslessBlock.h"

class CCoderStageLossless : public CCoderStage {
public:
    explicit CCoderStageLossless(eCoderClasses cls) : m_coderClass(cls) {}

    // A CVideoBuffer for a video coder, a CAudioBuffer otherwise.
    CDataBuffer* CreateOutputBuffer() override;
    // P: the decimal value of the text, 1 to 6.
    bool ParseParameters(const char* params) override;
    // One input; output 0's data format (video) or data encoding (audio) becomes P.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;

    int32_t GetFormatParameter() const { return m_format; }
    uint64_t GetBytesIn() const { return m_bytesIn; }
    uint64_t GetBytesOut() const { return m_bytesOut; }

    // The five stages serve audio and video coders only.
    static bool ServesClass(eCoderClasses cls) { return cls == CODER_CLASS_AUDIO || cls == CODER_CLASS_VIDEO; }

protected:
    // Appends "<label>: bytes in %lu, bytes out %lu, ratio %3.2f %%" and an
    // empty line; ratio bytes in * 100 / bytes out.
    bool AppendStatistics(std::list<std::string>* lines, const char* label) const;
    // True when the call carries one input and both buffers.
    static bool HasBuffers(int inputCount, CDataBuffer** inputs, CDataBuffer** outputs);
    // Feeds input `in` into `block` (R bounded by LosslessMaxDecompressed of
    // `out`), counts its bytes when they belong to a block and empties it.
    // True when the block is complete: the caller decodes and closes it.
    // Otherwise false with the stage result in *result (SR_MOREDATA, or
    // SR_CORRUPTION / SR_ERROR logged under `stageName`).
    bool FeedBlock(CLosslessBlockAssembler& block, const char* stageName, CDataBuffer* in, const CDataBuffer* out,
                   int* result);

    eCoderClasses m_coderClass;
    int32_t m_format = 0;
    uint64_t m_bytesIn = 0;
    uint64_t m_bytesOut = 0;
};

// Largest output a lossless stage writes into a variable-size buffer in one
// frame, and the largest decompressed block it accepts: a whole 4096x4096
// XRGB frame. Larger lengths come only from corrupt or hostile streams.
constexpr uint64_t kLosslessMaxOutputBytes = 4096ull * 4096ull * 4ull;

// R bounded by the output: the frame of a fixed-size output, a fixed limit
// for a variable one. Shared by the LZ4 and Zstandard stages.
uint64_t LosslessMaxDecompressed(const CDataBuffer* output);
