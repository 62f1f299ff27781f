#include "transport/rtp/RTCPSRPacket.h"

#include "transport/rtp/RTCPReportBlock.h"
#include "transport/rtp/RTPByteOrder.h"

namespace qvrtp {

RTCPSRPacket::RTCPSRPacket(uint8_t* data, size_t datalen) : RTCPPacket(SR, data, datalen) {
    size_t len;
    if (!LengthWithoutPadding(&len))
        return;
    knownformat_ = len == 28 + 24 * size_t(Count());
}

uint32_t RTCPSRPacket::GetSenderSSRC() const { return knownformat_ ? RTPRead32(data_ + 4) : 0; }

RTPNTPTime RTCPSRPacket::GetNTPTimestamp() const {
    if (!knownformat_)
        return RTPNTPTime(0, 0);
    return RTPNTPTime(RTPRead32(data_ + 8), RTPRead32(data_ + 12));
}

uint32_t RTCPSRPacket::GetRTPTimestamp() const { return knownformat_ ? RTPRead32(data_ + 16) : 0; }

uint32_t RTCPSRPacket::GetSenderPacketCount() const { return knownformat_ ? RTPRead32(data_ + 20) : 0; }

uint32_t RTCPSRPacket::GetSenderOctetCount() const { return knownformat_ ? RTPRead32(data_ + 24) : 0; }

int RTCPSRPacket::GetReceptionReportCount() const { return knownformat_ ? Count() : 0; }

const uint8_t* RTCPSRPacket::Block(int index) const {
    if (!knownformat_ || index < 0 || index >= Count())
        return nullptr;
    return data_ + 28 + 24 * size_t(index);
}

uint32_t RTCPSRPacket::GetSSRC(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::SSRC(b) : 0;
}

uint8_t RTCPSRPacket::GetFractionLost(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::FractionLost(b) : 0;
}

int32_t RTCPSRPacket::GetLostPacketCount(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::PacketsLost(b) : 0;
}

uint32_t RTCPSRPacket::GetExtendedHighestSequenceNumber(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::ExtendedHighestSequenceNumber(b) : 0;
}

uint32_t RTCPSRPacket::GetJitter(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::Jitter(b) : 0;
}

uint32_t RTCPSRPacket::GetLSR(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::LSR(b) : 0;
}

uint32_t RTCPSRPacket::GetDLSR(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::DLSR(b) : 0;
}

} // namespace qvrtp
