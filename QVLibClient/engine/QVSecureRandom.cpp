/*
 * Draws 32-bit values from getrandom, then from /dev/urandom, then from std::random_device, and
 * redraws for as long as the result is 0.
 */
#include "engine/QVSecureRandom.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <sys/random.h>

namespace {

bool KernelRandom(uint32_t& out) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t n = getrandom(&out, sizeof out, 0);
        if (n == static_cast<ssize_t>(sizeof out))
            return true;
        // Signal interruptions and short reads are retried, up to eight attempts; other errors go
        // straight to the device file.
        if (n < 0 && errno != EINTR)
            break;
    }
    FILE* f = std::fopen("/dev/urandom", "rbe");
    if (!f)
        return false;
    bool ok = std::fread(&out, sizeof out, 1, f) == 1;
    std::fclose(f);
    return ok;
}

} // namespace

uint32_t QVSecureRandomNonZero32() {
    uint32_t v = 0;
    while (v == 0) {
        if (!KernelRandom(v)) {
            std::random_device device; // last resort; still not time-seeded
            v = device();
        }
    }
    return v;
}
