// Video and audio frame numbers: unsigned 16-bit, counting 1..65535 and then
// starting again at 1; 0 is never a valid frame number. Pure, any thread.
#pragma once

#include <cstdint>

// Steps from `from` forward to `to`, going from 65535 on to 1 when to < from.
int64_t GetFrameDifference(unsigned short from, unsigned short to);

// True when incoming is so far below current that it has wrapped rather than
// being an old frame (current >= 20000 and incoming < current - 20000).
bool FrameNumberProbablyWrapped(unsigned short current, unsigned short incoming);

// The number after frame: 65535 is followed by 1, and 0 (none yet) by 1.
unsigned short NextFrameNumber(unsigned short frame);
