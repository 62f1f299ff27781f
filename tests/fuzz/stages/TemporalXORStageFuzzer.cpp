// Fuzzes the TemporalXOR decode stage: the first byte picks the coder class and
// whether the output is a fixed-size frame or variable-size data; the rest
// is packets.
#include "StageFuzzHarness.h"
#include "coder/CoderStageDecTemporalXOR.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return stagefuzz::FuzzLosslessStage(CCoderStageDecTemporalXOR::CreateStage, data, size);
}
