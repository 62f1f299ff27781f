#pragma once
// A packet of a type the library does not know; only its bytes are offered.

#include "transport/rtp/RTCPPacket.h"

namespace qvrtp {

class RTCPUnknownPacket : public RTCPPacket {
public:
    // Always counts as known format: there is nothing to check.
    RTCPUnknownPacket(uint8_t* data, size_t datalen) : RTCPPacket(Unknown, data, datalen) { knownformat_ = true; }
    ~RTCPUnknownPacket() override = default;
};

} // namespace qvrtp
