// "MFD": undoes the move-to-front byte transform; the table starts afresh
// with every call. Reverse instruction "[MFE]".
#pragma once

#include <cstddef>
#include <cstdint>

#include "coder/CoderStageLossless.h"

// out[i] = table[in[i]], each used entry then moving to the front of the
// table (t[i] = i at the start). in and out may be the same.
void MoveToFrontDecode(const uint8_t* in, size_t size, uint8_t* out);

class CCoderStageDecMoveToFront : public CCoderStageLossless {
public:
    using CCoderStageLossless::CCoderStageLossless;

    // Audio and video coders; P 1 to 6. Null otherwise.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    std::string CreateReverseInstruction() override { return "[MFE]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;
};
