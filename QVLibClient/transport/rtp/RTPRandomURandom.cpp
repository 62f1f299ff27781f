/*
 * Serves each draw from one stdio stream over /dev/urandom, which Init opens and the destructor
 * closes. Init has to succeed before the first draw, because without a device the getters return
 * 0, which a caller cannot tell from a drawn 0.
 */
#include "transport/rtp/RTPRandomURandom.h"

#include "transport/rtp/RTPErrors.h"

#include <cmath>
#include <cstdint>

namespace qvrtp {

RTPRandomURandom::~RTPRandomURandom() {
    if (device_)
        std::fclose(device_);
}

int RTPRandomURandom::Init() {
    if (device_)
        return ERR_RTP_RTPRANDOMURANDOM_ALREADYOPEN;
    device_ = std::fopen("/dev/urandom", "rbe"); // held for the session: close-on-exec
    if (!device_)
        return ERR_RTP_RTPRANDOMURANDOM_CANTOPEN;
    return 0;
}

bool RTPRandomURandom::Read(void* out, size_t n) {
    if (!device_)
        return false;
    return std::fread(out, 1, n, device_) == n;
}

uint8_t RTPRandomURandom::GetRandom8() {
    uint8_t v = 0;
    if (!Read(&v, sizeof(v)))
        return 0;
    return v;
}

uint16_t RTPRandomURandom::GetRandom16() {
    uint16_t v = 0;
    if (!Read(&v, sizeof(v)))
        return 0;
    return v;
}

uint32_t RTPRandomURandom::GetRandom32() {
    uint32_t v = 0;
    if (!Read(&v, sizeof(v)))
        return 0;
    return v;
}

double RTPRandomURandom::GetRandomDouble() {
    uint64_t v = 0;
    if (!Read(&v, sizeof(v)))
        return 0.0;
    // Leaves 63 bits, so v / 2^63 is below 1 before rounding; v = 2^62 gives 0.5.
    v &= 0x7FFFFFFFFFFFFFFFULL;
    double d = static_cast<double>(v) * (1.0 / 9223372036854775808.0);
    // Values within 2^10 of 2^63 round up to 1.0 in a double; keep [0, 1).
    if (d >= 1.0)
        d = std::nextafter(1.0, 0.0);
    return d;
}

} // namespace qvrtp
