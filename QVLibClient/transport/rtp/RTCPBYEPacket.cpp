/*
 * The constructor checks that the SSRC list and the reason text fit in the packet, and the getters
 * rely on that check when they read the bytes in place.
 */
#include "transport/rtp/RTCPBYEPacket.h"

#include "transport/rtp/RTPByteOrder.h"

namespace qvrtp {

RTCPBYEPacket::RTCPBYEPacket(uint8_t* data, size_t datalen) : RTCPPacket(BYE, data, datalen) {
    size_t len;
    if (!LengthWithoutPadding(&len))
        return;
    // With two SSRCs this is 4 + 8 = 12, so a reason's length octet would sit at offset 12.
    const size_t ssrclen = 4 + 4 * size_t(Count());
    if (len < ssrclen)
        return;
    if (len > ssrclen) {
        size_t reasonlen = data_[ssrclen];
        if (reasonlen > len - 1 - ssrclen)
            return;
        // ssrclen is at least 4, so offset 0 is free to mean that there is no reason.
        reasonoffset_ = ssrclen;
    }
    knownformat_ = true;
}

int RTCPBYEPacket::GetSSRCCount() const { return knownformat_ ? Count() : 0; }

uint32_t RTCPBYEPacket::GetSSRC(int index) const {
    if (!knownformat_ || index < 0 || index >= Count())
        return 0;
    return RTPRead32(data_ + 4 + 4 * size_t(index));
}

bool RTCPBYEPacket::HasReasonForLeaving() const { return knownformat_ && reasonoffset_ != 0; }

size_t RTCPBYEPacket::GetReasonLength() const {
    if (!HasReasonForLeaving())
        return 0;
    return data_[reasonoffset_];
}

uint8_t* RTCPBYEPacket::GetReasonData() {
    if (GetReasonLength() == 0)
        return nullptr;
    return data_ + reasonoffset_ + 1;
}

} // namespace qvrtp
