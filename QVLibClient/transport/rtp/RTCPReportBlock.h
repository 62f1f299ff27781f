#pragma once
// Reads one 24-octet reception report block of a sender or receiver report.

#include "transport/rtp/RTPByteOrder.h"

#include <cstdint>

namespace qvrtp {

struct RTCPReportBlockReader {
    // Offsets inside the block.
    static uint32_t SSRC(const uint8_t* b) { return RTPRead32(b); }
    static uint8_t FractionLost(const uint8_t* b) { return b[4]; }
    // 24 bits, sign-extended.
    static int32_t PacketsLost(const uint8_t* b) {
        uint32_t v = RTPRead24(b + 5);
        if (v & 0x800000u)
            v |= 0xFF000000u;
        return static_cast<int32_t>(v);
    }
    static uint32_t ExtendedHighestSequenceNumber(const uint8_t* b) { return RTPRead32(b + 8); }
    static uint32_t Jitter(const uint8_t* b) { return RTPRead32(b + 12); }
    static uint32_t LSR(const uint8_t* b) { return RTPRead32(b + 16); }
    static uint32_t DLSR(const uint8_t* b) { return RTPRead32(b + 20); }
};

} // namespace qvrtp
