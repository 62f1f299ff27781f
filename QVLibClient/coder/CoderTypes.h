// Enumerations shared by the coder, its stages and the engine.
#pragma once

#include <cstdint>

// Class of a coder and of the stages it creates.
enum eCoderClasses {
    CODER_CLASS_NONE = 0,
    CODER_CLASS_AUDIO = 1,
    CODER_CLASS_VIDEO = 2,
};

// Result of CCoder::Code and CCoder::EndFrame.
enum eCoderResult {
    CR_ERROR = 0,
    CR_READY = 2,
    CR_MOREDATA = 4,
    CR_CORRUPTION = 5,
    CR_DROPPED = 6,
};

// "CR_ERROR" ... "CR_DROPPED"; "**UNRECOGNISED**" for 1, 3 and anything above 6.
const char* eCoderResultToString(int result);

// Bit flags that travel with every work item to the stages.
enum eCodeFlags {
    CODE_FLAG_NONE = 0,
    CODE_FLAG_END_FRAME = 1,
    CODE_FLAG_SHARED = 2,
    CODE_FLAG_RESET = 4,
};

inline eCodeFlags operator|(eCodeFlags a, eCodeFlags b) {
    return static_cast<eCodeFlags>(static_cast<int>(a) | static_cast<int>(b));
}

// Bits of the byte a stage call returns. Only these combinations are valid:
// 0 (error), SR_READY, SR_MOREDATA, SR_CORRUPTION, SR_DROPPED,
// SR_FORWARD|SR_READY, SR_FORWARD|SR_AGAIN, SR_FORWARD|SR_MOREDATA.
enum eStageResultBits {
    SR_ERROR = 0x00,
    SR_READY = 0x02,
    SR_AGAIN = 0x04,
    SR_MOREDATA = 0x08,
    SR_CORRUPTION = 0x20,
    SR_DROPPED = 0x40,
    SR_FORWARD = 0x80,
};

enum eCoderBandwidthStatus {
    CODER_BANDWIDTH_NO_CHANGE = 0,
    CODER_BANDWIDTH_MAY_INCREASE = 1,
    CODER_BANDWIDTH_MUST_DECREASE = 2,
};

// Stage-table flag bits (tCoderStageInfo::flags, kept in the stage).
enum : int64_t {
    // One stage of the step takes every output of the previous step.
    STAGE_FLAG_COMBINATION = 0x01,
    // Forwarding and end-of-frame use only the stage's selected output.
    STAGE_FLAG_SELECTED_OUTPUT = 0x20,
};
