#include "osa/OSAClock.h"

#include <ctime>
#include <cerrno>

namespace {
uint32_t ReadMonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Truncation to 32 bits is the clock's contract (it wraps).
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
} // namespace

uint32_t OSA_ReadMillisecondTimer() { return ReadMonotonicMs(); }

uint32_t OSA_ReadAccurateMillisecondTimer() { return ReadMonotonicMs(); }

uint32_t toAccurateOsaMillisecs(uint32_t seconds, uint32_t microseconds) {
    return seconds * 1000u + microseconds / 1000u;
}

void osa_sleep(uint32_t milliseconds) {
    if (milliseconds == 0)
        return;
    // nanosleep rather than usleep: no 32-bit product to overflow, and an
    // interrupting signal only resumes the remaining time.
    timespec req{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

void osa_platform_time_setup() {}

void osa_platform_time_cleanup() {}
