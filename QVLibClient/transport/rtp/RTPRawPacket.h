#pragma once
// One received datagram as a transmitter hands it to the session: the bytes,
// the sender, the wall-clock receive time and the millisecond receive stamp.

#include "transport/rtp/RTPAddress.h"
#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

#include <cstddef>
#include <cstdint>

namespace qvrtp {

class RTPRawPacket : public RTPMemoryObject {
public:
    // Takes ownership of data (made with RTPNewBuffer and mgr) and of address
    // (made with RTPNew and mgr). receivestamp is the millisecond clock read
    // just before the datagram was read (RTPReadReceiveStamp).
    RTPRawPacket(uint8_t* data, size_t datalen, RTPAddress* address, const RTPTime& recvtime, bool rtp,
                 RTPMemoryManager* mgr = nullptr, uint32_t receivestamp = 0);
    ~RTPRawPacket() override;

    RTPRawPacket(const RTPRawPacket&) = delete;
    RTPRawPacket& operator=(const RTPRawPacket&) = delete;

    uint8_t* GetData() { return packetdata_; }
    const uint8_t* GetData() const { return packetdata_; }
    size_t GetDataLength() const { return packetdatalength_; }
    RTPTime GetReceiveTime() const { return receivetime_; }
    const RTPAddress* GetSenderAddress() const { return senderaddress_; }
    uint32_t GetReceiveStamp() const { return receivestamp_; }
    bool IsRTP() const { return isrtp_; }

    // A parsed packet took the bytes over: forget them without freeing.
    void ZeroData() {
        packetdata_ = nullptr;
        packetdatalength_ = 0;
    }

private:
    uint8_t* packetdata_;
    size_t packetdatalength_;
    RTPTime receivetime_;
    RTPAddress* senderaddress_;
    uint32_t receivestamp_;
    bool isrtp_;
};

} // namespace qvrtp
