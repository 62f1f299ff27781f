#pragma once
// Base of the typed views over one RTCP packet inside a compound packet. A
// view points into the compound packet's bytes and never copies them.
//
// First octet, the game server's layout (not RFC 3550's): bits 0-1 version
// (2), bit 2 padding, bits 3-7 count. So the octet is count x 8 + padding x 4
// + 2, e.g. 0x02 for a receiver report without blocks. The second octet
// (type), the 16-bit length and all later fields are as in RFC 3550.
//
// A view whose packet is malformed stays with IsKnownFormat() false; every
// read of it then gives 0 or null.

#include "transport/rtp/RTPMemoryObject.h"

#include <cstddef>
#include <cstdint>

namespace qvrtp {

class RTCPPacket {
public:
    enum PacketType { SR = 0, RR = 1, SDES = 2, BYE = 3, APP = 4, Unknown = 5 };

    virtual ~RTCPPacket() = default;

    RTCPPacket(const RTCPPacket&) = delete;
    RTCPPacket& operator=(const RTCPPacket&) = delete;

    bool IsKnownFormat() const { return knownformat_; }
    PacketType GetPacketType() const { return packettype_; }
    uint8_t* GetPacketData() const { return data_; }
    // Whole packet, padding included.
    size_t GetPacketLength() const { return datalen_; }

    // Fields of the first octet in the server's layout.
    static uint8_t VersionOf(uint8_t octet0) { return octet0 & 0x03; }
    static bool PaddingOf(uint8_t octet0) { return (octet0 & 0x04) != 0; }
    static uint8_t CountOf(uint8_t octet0) { return static_cast<uint8_t>(octet0 >> 3); }
    static uint8_t MakeFirstOctet(uint8_t count, bool padding) {
        return static_cast<uint8_t>((count << 3) | (padding ? 0x04 : 0x00) | 0x02);
    }

protected:
    RTCPPacket(PacketType t, uint8_t* data, size_t datalen)
        : data_(data), datalen_(datalen), knownformat_(false), packettype_(t) {}

    // Length without the padding the last octet announces. False when the
    // padding count is not a multiple of 4 or not below the length.
    bool LengthWithoutPadding(size_t* len) const;
    uint8_t Count() const { return CountOf(data_[0]); }

    uint8_t* data_;
    size_t datalen_;
    bool knownformat_;

private:
    PacketType packettype_;
};

inline bool RTCPPacket::LengthWithoutPadding(size_t* len) const {
    *len = datalen_;
    if (datalen_ == 0 || !PaddingOf(data_[0]))
        return true;
    size_t pad = data_[datalen_ - 1];
    if ((pad & 0x03) != 0 || pad >= datalen_)
        return false;
    *len = datalen_ - pad;
    return true;
}

} // namespace qvrtp
