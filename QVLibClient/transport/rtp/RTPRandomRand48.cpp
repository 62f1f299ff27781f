/*
 * Runs a 48-bit linear congruential generator in which each draw, of whatever width, advances the
 * state by one Step, so a given seed always yields the same sequence.
 */
#include "transport/rtp/RTPRandomRand48.h"

namespace qvrtp {

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 11;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
} // namespace

RTPRandomRand48::RTPRandomRand48() { SetSeed(PickSeed()); }

RTPRandomRand48::RTPRandomRand48(uint32_t seed) { SetSeed(seed); }

void RTPRandomRand48::SetSeed(uint32_t seed) { state_ = ((static_cast<uint64_t>(seed) << 16) | 0x330EULL) & kMask48; }

void RTPRandomRand48::Step() { state_ = (kMultiplier * state_ + kIncrement) & kMask48; }

// Takes the high bits: in a generator modulo a power of two the lowest bits repeat after short
// periods.
uint8_t RTPRandomRand48::GetRandom8() { return static_cast<uint8_t>(GetRandom32() >> 24); }

uint16_t RTPRandomRand48::GetRandom16() { return static_cast<uint16_t>(GetRandom32() >> 16); }

uint32_t RTPRandomRand48::GetRandom32() {
    Step();
    return static_cast<uint32_t>(state_ >> 16);
}

double RTPRandomRand48::GetRandomDouble() {
    Step();
    // 48 bits fit a double's mantissa, so the product is exact.
    return static_cast<double>(state_) * (1.0 / 281474976710656.0);
}

} // namespace qvrtp
