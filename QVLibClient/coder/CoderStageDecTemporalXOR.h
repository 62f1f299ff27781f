// "TXD": undoes the temporal XOR against the previous decoded frame. Each
// packet is one whole frame: a marker byte (non-zero: key frame, the payload
// is the frame; 0: the payload is the frame XOR the previous one), then the
// payload. Reverse instruction "[TXE:100]".
#pragma once

#include "coder/CoderStageLossless.h"

// The transform of both directions: counter < 0 decodes, counter >= 0
// encodes with a key frame whenever the counter is 0. reference is the last
// frame, owned by the caller's stage (created, replaced and kept here).
int TemporalXOR_Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs,
                     CDataBuffer*& reference, int& counter);
// Advances an encoder's counter, wrapping to 0 at period; a negative
// counter (decoding) stays as it is.
int TemporalXOR_EndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs,
                         CDataBuffer*& reference, int& counter, const int& period);

class CCoderStageDecTemporalXOR : public CCoderStageLossless {
public:
    using CCoderStageLossless::CCoderStageLossless;
    ~CCoderStageDecTemporalXOR() override;

    // Audio and video coders; P 1 to 6. Null otherwise.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    std::string CreateReverseInstruction() override { return "[TXE:100]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    // Each packet must stay a frame of its own, with its marker.
    bool SupportsCombinedPackets() override { return false; }
    bool GetStageStatistics(std::list<std::string>* lines) override;

private:
    CDataBuffer* m_reference = nullptr; // owned
    int m_counter = -1;
};
