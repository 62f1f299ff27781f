// "LZD": decodes LZ4 blocks (raw block format) sent split over packets.
// Reverse instruction "[LZE]".
#pragma once

#include "coder/CoderStageLossless.h"
#include "coder/LosslessBlock.h"

class CCoderStageDecLZ4 : public CCoderStageLossless {
public:
    explicit CCoderStageDecLZ4(eCoderClasses cls);

    // Audio and video coders; P 1 to 6. Null otherwise.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    std::string CreateReverseInstruction() override { return "[LZE]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

    bool IsBlockOpen() const { return m_block.IsOpen(); }

private:
    CLosslessBlockAssembler m_block;
};
