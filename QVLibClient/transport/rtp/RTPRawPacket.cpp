/*
 * Keeps a received datagram's bytes and sender address and frees both through the object's own
 * memory manager.
 */
#include "transport/rtp/RTPRawPacket.h"

namespace qvrtp {

RTPRawPacket::RTPRawPacket(uint8_t* data, size_t datalen, RTPAddress* address, const RTPTime& recvtime, bool rtp,
                           RTPMemoryManager* mgr, uint32_t receivestamp)
    : RTPMemoryObject(mgr), packetdata_(data), packetdatalength_(datalen), receivetime_(recvtime),
      senderaddress_(address), receivestamp_(receivestamp), isrtp_(rtp) {}

RTPRawPacket::~RTPRawPacket() {
    // Null here once ZeroData has handed the bytes on.
    RTPDeleteBuffer(GetMemoryManager(), packetdata_);
    RTPDelete(senderaddress_, GetMemoryManager());
}

} // namespace qvrtp
