#include "transport/rtp/RTCPRRPacket.h"

#include "transport/rtp/RTCPReportBlock.h"
#include "transport/rtp/RTPByteOrder.h"

namespace qvrtp {

RTCPRRPacket::RTCPRRPacket(uint8_t* data, size_t datalen) : RTCPPacket(RR, data, datalen) {
    size_t len;
    if (!LengthWithoutPadding(&len))
        return;
    knownformat_ = len == 8 + 24 * size_t(Count());
}

uint32_t RTCPRRPacket::GetSenderSSRC() const { return knownformat_ ? RTPRead32(data_ + 4) : 0; }

int RTCPRRPacket::GetReceptionReportCount() const { return knownformat_ ? Count() : 0; }

const uint8_t* RTCPRRPacket::Block(int index) const {
    if (!knownformat_ || index < 0 || index >= Count())
        return nullptr;
    return data_ + 8 + 24 * size_t(index);
}

uint32_t RTCPRRPacket::GetSSRC(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::SSRC(b) : 0;
}

uint8_t RTCPRRPacket::GetFractionLost(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::FractionLost(b) : 0;
}

int32_t RTCPRRPacket::GetLostPacketCount(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::PacketsLost(b) : 0;
}

uint32_t RTCPRRPacket::GetExtendedHighestSequenceNumber(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::ExtendedHighestSequenceNumber(b) : 0;
}

uint32_t RTCPRRPacket::GetJitter(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::Jitter(b) : 0;
}

uint32_t RTCPRRPacket::GetLSR(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::LSR(b) : 0;
}

uint32_t RTCPRRPacket::GetDLSR(int index) const {
    const uint8_t* b = Block(index);
    return b ? RTCPReportBlockReader::DLSR(b) : 0;
}

} // namespace qvrtp
