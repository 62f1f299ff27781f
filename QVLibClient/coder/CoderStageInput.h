// Stage "I": declares the format of the data a coder is given, e.g.
// [I:[1280,720,1,3]], and copies each input buffer into the pipeline.
#pragma once

#include "coder/CoderStage.h"

class CCoderStageInput : public CCoderStage {
public:
    // Null unless cls is audio or video and the parameters parse.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    explicit CCoderStageInput(eCoderClasses cls) : m_coderClass(cls) {}

    CDataBuffer* CreateOutputBuffer() override;
    // Exactly one bracketed format text and nothing after it.
    bool ParseParameters(const char* params) override;
    // The input stage is always the first step, which is not asked.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;

private:
    eCoderClasses m_coderClass;
};
