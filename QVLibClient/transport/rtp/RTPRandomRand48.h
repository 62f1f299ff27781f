#pragma once
// The 48-bit linear congruential generator of the POSIX drand48 family
// (multiplier 0x5DEECE66D, increment 11, modulus 2^48), kept in the object so
// it does not share the C library's global state.

#include "transport/rtp/RTPRandom.h"

#include <cstdint>

namespace qvrtp {

class RTPRandomRand48 : public RTPRandom {
public:
    RTPRandomRand48();
    explicit RTPRandomRand48(uint32_t seed);
    ~RTPRandomRand48() override = default;

    // State becomes (seed << 16) | 0x330E, as srand48 sets it.
    void SetSeed(uint32_t seed);
    uint64_t GetState() const { return state_; }

    uint8_t GetRandom8() override;
    uint16_t GetRandom16() override;
    // Steps the state and gives its top 32 bits (mrand48's value).
    uint32_t GetRandom32() override;
    // Steps the state and gives it times 2^-48 (drand48's value).
    double GetRandomDouble() override;

private:
    void Step();
    uint64_t state_;
};

} // namespace qvrtp
