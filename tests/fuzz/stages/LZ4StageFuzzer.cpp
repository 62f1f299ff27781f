// Fuzzes the LZ4 decode stage: the first byte picks the coder class and
// whether the output is a fixed-size frame or variable-size data; the rest
// is packets.
#include "StageFuzzHarness.h"
#include "coder/CoderStageDecLZ4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return stagefuzz::FuzzLosslessStage(CCoderStageDecLZ4::CreateStage, data, size);
}
