// "ZD": inflates the server's raw deflate stream (window bits -15). The
// stream runs on across packets and frames, each packet ending with a sync
// flush, so one inflate stream lives as long as the stage and its history
// window carries over. Reverse instruction "[ZE:1]".
#pragma once

#include <zlib.h>

#include "coder/CoderStageLossless.h"

class CCoderStageDecZlib : public CCoderStageLossless {
public:
    explicit CCoderStageDecZlib(eCoderClasses cls);
    ~CCoderStageDecZlib() override;

    // Audio and video coders; P 1 to 6 and a working inflate stream.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    bool ParseParameters(const char* params) override;
    std::string CreateReverseInstruction() override { return "[ZE:1]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

private:
    // Inflates what is left of the input after a fixed frame is full: only a
    // flush marker may remain. False when it would produce more pixels.
    bool DrainAfterFull();

    z_stream m_stream;
    bool m_streamReady = false;
    // Write position in a fixed-size output, valid while m_frameOpen.
    size_t m_outputPosition = 0;
    bool m_frameOpen = false;
};
