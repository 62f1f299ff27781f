#pragma once
// Goodbye (type 203): the leaving SSRCs and an optional reason.

#include "transport/rtp/RTCPPacket.h"

namespace qvrtp {

class RTCPBYEPacket : public RTCPPacket {
public:
    RTCPBYEPacket(uint8_t* data, size_t datalen);
    ~RTCPBYEPacket() override = default;

    int GetSSRCCount() const;
    // 0 for an index at or beyond the count.
    uint32_t GetSSRC(int index) const;
    bool HasReasonForLeaving() const;
    size_t GetReasonLength() const;
    // Null when the length is 0.
    uint8_t* GetReasonData();

private:
    size_t reasonoffset_ = 0;
};

} // namespace qvrtp
