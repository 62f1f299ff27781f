#pragma once
// Random number source of the RTP library (SSRCs, initial sequence numbers and
// timestamps, RTCP interval randomisation). One generator per session, shared
// by its parts; no locks.

#include <cstdint>

namespace qvrtp {

class RTPRandom {
public:
    virtual ~RTPRandom() = default;
    virtual uint8_t GetRandom8() = 0;
    virtual uint16_t GetRandom16() = 0;
    virtual uint32_t GetRandom32() = 0;
    // Uniform in [0, 1).
    virtual double GetRandomDouble() = 0;

protected:
    // (process id + time(0) + clock()) in 32 bits, exclusive-or the low 32
    // bits of this object's address, so two generators made in the same
    // second still differ.
    uint32_t PickSeed();
};

} // namespace qvrtp
