#pragma once
// Sender report (type 200): sender info, then the report blocks.

#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTCPSRPacket : public RTCPPacket {
public:
    // Known when the length (padding removed) is exactly 28 + 24 x count.
    RTCPSRPacket(uint8_t* data, size_t datalen);
    ~RTCPSRPacket() override = default;

    uint32_t GetSenderSSRC() const;
    RTPNTPTime GetNTPTimestamp() const;
    uint32_t GetRTPTimestamp() const;
    uint32_t GetSenderPacketCount() const;
    uint32_t GetSenderOctetCount() const;

    int GetReceptionReportCount() const;
    // Block index reads give 0 for an index at or beyond the count.
    uint32_t GetSSRC(int index) const;
    uint8_t GetFractionLost(int index) const;
    int32_t GetLostPacketCount(int index) const;
    uint32_t GetExtendedHighestSequenceNumber(int index) const;
    uint32_t GetJitter(int index) const;
    uint32_t GetLSR(int index) const;
    uint32_t GetDLSR(int index) const;

private:
    const uint8_t* Block(int index) const;
};

} // namespace qvrtp
