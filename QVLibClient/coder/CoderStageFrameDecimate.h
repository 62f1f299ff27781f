// Stage "FD": passes one of every N buffers, e.g. [FD:2], and drops the rest.
// The position runs across frames.
#pragma once

#include <cstdint>

#include "coder/CoderStage.h"

class CCoderStageFrameDecimate : public CCoderStage {
public:
    // Null unless cls is audio or video; N is raised to 2 when smaller.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    explicit CCoderStageFrameDecimate(eCoderClasses cls) : m_coderClass(cls) {}

    CDataBuffer* CreateOutputBuffer() override;
    bool ParseParameters(const char* params) override;
    // One input only; restarts the position.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

    int32_t GetFactor() const { return m_factor; }

private:
    eCoderClasses m_coderClass;
    int32_t m_position = 0;
    int32_t m_factor = 2;
    uint64_t m_bytesIn = 0;
    uint64_t m_bytesOut = 0;
};
