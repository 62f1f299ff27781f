/*
 * Mixes process id, wall clock, CPU time and object address into a seed; the unsigned sums wrap
 * modulo 2^32.
 */
#include "transport/rtp/RTPRandom.h"

#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace qvrtp {

uint32_t RTPRandom::PickSeed() {
    uint32_t x = static_cast<uint32_t>(getpid());
    x += static_cast<uint32_t>(time(nullptr));
    x += static_cast<uint32_t>(clock());
    x ^= static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    return x;
}

} // namespace qvrtp
