#pragma once
// Millisecond receive stamp that every transmitter puts on a received
// datagram: by default seconds x 1000 + microseconds / 1000 of gettimeofday,
// truncated to 32 bits, the same clock as the OS layer's
// OSA_ReadAccurateMillisecondTimer. The library does not link the OS layer;
// its owner may install that timer (or a test clock) here.

#include <cstdint>

namespace qvrtp {

using RTPReceiveStampClock = uint32_t (*)();

// Reads the installed clock. Any thread.
uint32_t RTPReadReceiveStamp();

// Installs the clock (null restores the default). Call before transmitters
// run; an atomic pointer, so a late change is still safe.
void RTPSetReceiveStampClock(RTPReceiveStampClock clock);

} // namespace qvrtp
