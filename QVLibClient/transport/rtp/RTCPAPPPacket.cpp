/*
 * The constructor checks the length once and sets knownformat_; the getters read the packet bytes
 * in place and give 0 or null while it is unset.
 */
#include "transport/rtp/RTCPAPPPacket.h"

#include "transport/rtp/RTPByteOrder.h"

namespace qvrtp {

RTCPAPPPacket::RTCPAPPPacket(uint8_t* data, size_t datalen) : RTCPPacket(APP, data, datalen) {
    size_t len;
    if (!LengthWithoutPadding(&len) || len < 12)
        return;
    // A packet of exactly 12 octets is known but has data length 0.
    appdatalen_ = len - 12;
    knownformat_ = true;
}

uint8_t RTCPAPPPacket::GetSubType() const { return knownformat_ ? Count() : 0; }

uint32_t RTCPAPPPacket::GetSSRC() const { return knownformat_ ? RTPRead32(data_ + 4) : 0; }

uint8_t* RTCPAPPPacket::GetName() { return knownformat_ ? data_ + 8 : nullptr; }

uint8_t* RTCPAPPPacket::GetAPPData() { return (knownformat_ && appdatalen_ > 0) ? data_ + 12 : nullptr; }

size_t RTCPAPPPacket::GetAPPDataLength() const { return knownformat_ ? appdatalen_ : 0; }

} // namespace qvrtp
