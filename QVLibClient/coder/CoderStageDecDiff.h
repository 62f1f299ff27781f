// "DRD": the difference decoder. Takes the coded packets of one frame and
// writes the pixels into a fixed-size frame that keeps its contents from one
// frame to the next; each finished frame becomes the newest reference frame.
// Runs on the thread that owns the coder (EngineThread); no locks.
#pragma once

#include "coder/CoderStage.h"
#include "coder/DiffStreamDecoder.h"
#include "coder/LastDataStore.h"

class CCoderStageDecDiff : public CCoderStage {
public:
    CCoderStageDecDiff() = default;

    // Video coders only; null for parameters the codec does not accept.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    CDataBuffer* CreateOutputBuffer() override { return new CVideoBuffer(); }
    bool ParseParameters(const char* params) override;
    // "[DRE:" + the parameter text + "]".
    std::string CreateReverseInstruction() override;
    // One coded input (data format 3) decoding to 1, 2, 4 or 5.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    // Keeps output 0 as the newest reference, also for an incomplete frame.
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

    CDiffStreamDecoder& GetDecoder() { return m_decoder; }
    CLastDataStore& GetReferences() { return m_references; }

private:
    CDiffStreamDecoder m_decoder;
    CLastDataStore m_references;
    bool m_resetDone = false;
};
