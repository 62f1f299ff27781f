/*
 * Routes each stamp read through one atomic function pointer that starts at the gettimeofday
 * clock, so readers need no lock.
 */
#include "transport/rtp/RTPReceiveStamp.h"

#include <atomic>
#include <sys/time.h>

namespace qvrtp {

namespace {

uint32_t DefaultReceiveStamp() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Wraps modulo 2^32, about every 49.7 days, so compare stamps by unsigned difference.
    return static_cast<uint32_t>(tv.tv_sec) * 1000u + static_cast<uint32_t>(tv.tv_usec) / 1000u;
}

std::atomic<RTPReceiveStampClock> g_clock{&DefaultReceiveStamp};

} // namespace

uint32_t RTPReadReceiveStamp() { return g_clock.load(std::memory_order_relaxed)(); }

void RTPSetReceiveStampClock(RTPReceiveStampClock clock) {
    g_clock.store(clock ? clock : &DefaultReceiveStamp, std::memory_order_relaxed);
}

} // namespace qvrtp
