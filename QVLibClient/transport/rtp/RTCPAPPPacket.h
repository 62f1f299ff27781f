#pragma once
// Application-defined packet (type 204): subtype, SSRC, 4-octet name, data.

#include "transport/rtp/RTCPPacket.h"

namespace qvrtp {

class RTCPAPPPacket : public RTCPPacket {
public:
    // Known when at least 12 octets long (padding removed).
    RTCPAPPPacket(uint8_t* data, size_t datalen);
    ~RTCPAPPPacket() override = default;

    uint8_t GetSubType() const;
    uint32_t GetSSRC() const;
    // The 4 name octets (no terminator); null when unknown.
    uint8_t* GetName();
    // Null when there is no data.
    uint8_t* GetAPPData();
    size_t GetAPPDataLength() const;

private:
    size_t appdatalen_ = 0;
};

} // namespace qvrtp
