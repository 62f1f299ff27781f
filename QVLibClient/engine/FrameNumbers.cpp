/*
 * Does the arithmetic on 16-bit frame numbers that skip 0 on wrapping.
 */
#include "engine/FrameNumbers.h"

int64_t GetFrameDifference(unsigned short from, unsigned short to) {
    if (to >= from)
        return static_cast<int64_t>(to) - from;
    // From 65534 to 2 gives 65535 - 65534 + 2 = 3 steps: 65535, 1, 2.
    return 65535 - static_cast<int64_t>(from) + to;
}

bool FrameNumberProbablyWrapped(unsigned short current, unsigned short incoming) {
    return current >= 20000 && incoming < current - 20000;
}

unsigned short NextFrameNumber(unsigned short frame) {
    return frame >= 65535 ? 1 : static_cast<unsigned short>(frame + 1);
}
