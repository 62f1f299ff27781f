// "ZSD": decodes Zstandard frames sent as blocks split over packets.
// Reverse instruction "[ZSE:0]".
#pragma once

#include "coder/CoderStageLossless.h"
#include "coder/LosslessBlock.h"

struct ZSTD_DCtx_s;

class CCoderStageDecZstandard : public CCoderStageLossless {
public:
    explicit CCoderStageDecZstandard(eCoderClasses cls);
    ~CCoderStageDecZstandard() override;

    // Audio and video coders; P 1 to 6. Null otherwise.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    std::string CreateReverseInstruction() override { return "[ZSE:0]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

    bool IsBlockOpen() const { return m_block.IsOpen(); }

private:
    CLosslessBlockAssembler m_block;
    // Kept for the stage's life so a block costs no context allocation.
    ZSTD_DCtx_s* m_context = nullptr;
};
