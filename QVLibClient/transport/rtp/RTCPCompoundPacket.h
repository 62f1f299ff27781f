#pragma once
// An RTCP compound packet, received or built: the bytes and one typed view
// per RTCP packet inside (RTCPSRPacket, RTCPRRPacket, RTCPSDESPacket,
// RTCPBYEPacket, RTCPAPPPacket, RTCPUnknownPacket). Uses the server's first
// octet layout (see RTCPPacket.h). One thread at a time; no locks.
//
// A fault in the compound structure gives creation error -30 and no views;
// a fault inside one packet only marks that view as unknown format.

#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTPMemoryObject.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace qvrtp {

class RTPRawPacket;

class RTCPCompoundPacket : public RTPMemoryObject {
public:
    // A raw packet marked as RTP gives -30 untouched. On success the bytes
    // are taken over (the raw packet is left empty); on failure the raw
    // packet keeps them.
    RTCPCompoundPacket(RTPRawPacket& rawpack, RTPMemoryManager* mgr = nullptr);
    // On success keeps data and frees it on destruction when deletedata is
    // set (it must then come from RTPNewBuffer with mgr). On failure the
    // caller keeps ownership.
    RTCPCompoundPacket(uint8_t* packet, size_t len, bool deletedata = true, RTPMemoryManager* mgr = nullptr);
    ~RTCPCompoundPacket() override;

    RTCPCompoundPacket(const RTCPCompoundPacket&) = delete;
    RTCPCompoundPacket& operator=(const RTCPCompoundPacket&) = delete;

    int GetCreationError() const { return error_; }
    uint8_t* GetCompoundPacketData() const { return compoundpacket_; }
    size_t GetCompoundPacketLength() const { return compoundpacketlength_; }

    void GotoFirstPacket() { rtcppackit_ = rtcppacklist_.begin(); }
    // The view under the iterator, which then advances; null past the end.
    // The view belongs to the compound packet.
    RTCPPacket* GetNextPacket();

protected:
    // For the compound packet builder: no data yet, delete-data set.
    explicit RTCPCompoundPacket(RTPMemoryManager* mgr);

    void ClearPacketList();
    // Makes the views of data; 0 or -30 (views made so far are deleted).
    int ParseData(uint8_t* packet, size_t len);

    int error_ = 0;
    uint8_t* compoundpacket_ = nullptr;
    size_t compoundpacketlength_ = 0;
    bool deletepacket_ = true;
    std::list<RTCPPacket*> rtcppacklist_;
    std::list<RTCPPacket*>::const_iterator rtcppackit_;
};

} // namespace qvrtp
