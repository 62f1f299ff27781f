#pragma once
// Random numbers read from the kernel's /dev/urandom. Like every generator,
// used by one session's thread at a time; no locks.

#include "transport/rtp/RTPRandom.h"

#include <cstdio>

namespace qvrtp {

class RTPRandomURandom : public RTPRandom {
public:
    RTPRandomURandom() = default;
    ~RTPRandomURandom() override;

    RTPRandomURandom(const RTPRandomURandom&) = delete;
    RTPRandomURandom& operator=(const RTPRandomURandom&) = delete;

    // Opens the device: -161 when already open, -160 when it cannot be opened.
    int Init();

    // 1, 2 or 4 bytes in host order; 0 when the device is not open or a read
    // comes up short.
    uint8_t GetRandom8() override;
    uint16_t GetRandom16() override;
    uint32_t GetRandom32() override;
    // 8 bytes with the top bit cleared, times 2^-63; 0 when not open.
    double GetRandomDouble() override;

private:
    bool Read(void* out, size_t n);
    FILE* device_ = nullptr;
};

} // namespace qvrtp
