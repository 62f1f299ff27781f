#pragma once
// One RTP data packet, parsed from a received datagram or built for sending.
//
// Wire layout: the RTP fixed header of RFC 3550 section 5.1 except octet 1,
// which the game server writes with the marker in bit 0 and only the lowest
// bit of the payload type in bit 7 (bits 1-6 are not read). A payload type of
// 127 therefore goes out with bit 7 set and reads back as 1.
//
// The creation error (GetCreationError) is 0 or a negative code of
// RTPErrors.h; a packet with an error holds no data. One thread at a time.

#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

#include <cstddef>
#include <cstdint>

namespace qvrtp {

class RTPRawPacket;

class RTPPacket : public RTPMemoryObject {
public:
    // Parses a received datagram. On success the packet takes the raw
    // packet's bytes over (the raw packet is left empty); on failure (-25)
    // the raw packet keeps them. Copies the receive time and receive stamp.
    RTPPacket(RTPRawPacket& rawpack, RTPMemoryManager* mgr = nullptr);

    // Builds into a buffer of its own; maxpacksize 0 means no limit.
    RTPPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr, uint32_t timestamp,
              uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs, bool gotextension,
              uint16_t extensionid, uint16_t extensionlen_numwords, const void* extensiondata, size_t maxpacksize,
              RTPMemoryManager* mgr = nullptr);

    // Builds into buffer (not owned; it must outlive the packet). A null
    // buffer gives -23, a size of 0 gives -24.
    RTPPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr, uint32_t timestamp,
              uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs, bool gotextension,
              uint16_t extensionid, uint16_t extensionlen_numwords, const void* extensiondata, void* buffer,
              size_t buffersize, RTPMemoryManager* mgr = nullptr);

    ~RTPPacket() override;

    RTPPacket(const RTPPacket&) = delete;
    RTPPacket& operator=(const RTPPacket&) = delete;

    int GetCreationError() const { return error_; }

    bool HasExtension() const { return hasextension_; }
    bool HasMarker() const { return hasmarker_; }
    int GetCSRCCount() const { return numcsrcs_; }
    // CSRC num in host order; 0 at or beyond the CSRC count.
    uint32_t GetCSRC(int num) const;
    // Parsed: the single carried bit (0 or 1). Built: the value given.
    uint8_t GetPayloadType() const { return payloadtype_; }

    // The 16-bit sequence number after parsing; the source table replaces it
    // with cycles x 65536 + sequence number.
    uint32_t GetExtendedSequenceNumber() const { return extseqnr_; }
    uint16_t GetSequenceNumber() const { return static_cast<uint16_t>(extseqnr_ & 0xFFFF); }
    void SetExtendedSequenceNumber(uint32_t seq) { extseqnr_ = seq; }

    uint32_t GetTimestamp() const { return timestamp_; }
    uint32_t GetSSRC() const { return ssrc_; }

    uint8_t* GetPacketData() const { return packet_; }
    uint8_t* GetPayloadData() const { return payload_; }
    size_t GetPacketLength() const { return packetlength_; }
    // Without padding.
    size_t GetPayloadLength() const { return payloadlength_; }

    uint16_t GetExtensionID() const { return extid_; }
    uint8_t* GetExtensionData() const { return extension_; }
    // In bytes.
    size_t GetExtensionLength() const { return extensionlength_; }

    // Zero for a built packet.
    RTPTime GetReceiveTime() const { return receivetime_; }
    // Millisecond stamp taken when the datagram was read; received packets
    // only.
    uint32_t GetReceiveStamp() const { return receivestamp_; }

private:
    void Clear();
    int ParseRawPacket(RTPRawPacket& rawpack);
    int BuildPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr, uint32_t timestamp,
                    uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs, bool gotextension,
                    uint16_t extensionid, uint16_t extensionlen_numwords, const void* extensiondata, void* buffer,
                    size_t maxsize);

    int error_;
    bool hasextension_;
    bool hasmarker_;
    int numcsrcs_;
    uint8_t payloadtype_;
    uint32_t extseqnr_;
    uint32_t timestamp_;
    uint32_t ssrc_;
    uint8_t* packet_;
    uint8_t* payload_;
    size_t packetlength_;
    size_t payloadlength_;
    uint16_t extid_;
    uint8_t* extension_;
    size_t extensionlength_;
    bool externalbuffer_;
    RTPTime receivetime_;
    uint32_t receivestamp_;
};

} // namespace qvrtp
