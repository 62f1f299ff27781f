/*
 * Turns a received datagram into header fields and pointers, or writes a new packet from given
 * values. Each constructor clears the fields first and then stores the outcome of its argument
 * check, ParseRawPacket or BuildPacket as the creation error, so callers test that before reading
 * anything else. The payload and extension pointers lie inside the one packet buffer, which the
 * destructor releases unless the caller supplied it.
 */
#include "transport/rtp/RTPPacket.h"

#include "transport/rtp/RTPByteOrder.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPRawPacket.h"

#include <cstring>

namespace qvrtp {

namespace {
constexpr size_t kFixedHeaderSize = 12;
constexpr int kMaxCSRCs = 15;
} // namespace

RTPPacket::RTPPacket(RTPRawPacket& rawpack, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), receivetime_(rawpack.GetReceiveTime()), receivestamp_(rawpack.GetReceiveStamp()) {
    Clear();
    error_ = ParseRawPacket(rawpack);
}

RTPPacket::RTPPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr,
                     uint32_t timestamp, uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs,
                     bool gotextension, uint16_t extensionid, uint16_t extensionlen_numwords, const void* extensiondata,
                     size_t maxpacksize, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), receivetime_(0, 0), receivestamp_(0) {
    Clear();
    error_ = BuildPacket(payloadtype, payloaddata, payloadlen, seqnr, timestamp, ssrc, gotmarker, numcsrcs, csrcs,
                         gotextension, extensionid, extensionlen_numwords, extensiondata, nullptr, maxpacksize);
}

RTPPacket::RTPPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr,
                     uint32_t timestamp, uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs,
                     bool gotextension, uint16_t extensionid, uint16_t extensionlen_numwords, const void* extensiondata,
                     void* buffer, size_t buffersize, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), receivetime_(0, 0), receivestamp_(0) {
    Clear();
    if (!buffer)
        error_ = ERR_RTP_PACKET_EXTERNALBUFFERNULL;
    else if (buffersize == 0)
        error_ = ERR_RTP_PACKET_ILLEGALBUFFERSIZE;
    else
        error_ = BuildPacket(payloadtype, payloaddata, payloadlen, seqnr, timestamp, ssrc, gotmarker, numcsrcs, csrcs,
                             gotextension, extensionid, extensionlen_numwords, extensiondata, buffer, buffersize);
}

RTPPacket::~RTPPacket() {
    if (packet_ && !externalbuffer_)
        RTPDeleteBuffer(GetMemoryManager(), packet_);
}

// Does not release packet_, so it suits only construction, before a buffer is held. The receive
// time and stamp are left out because the initialiser lists have already set them.
void RTPPacket::Clear() {
    error_ = 0;
    hasextension_ = false;
    hasmarker_ = false;
    numcsrcs_ = 0;
    payloadtype_ = 0;
    extseqnr_ = 0;
    timestamp_ = 0;
    ssrc_ = 0;
    packet_ = nullptr;
    payload_ = nullptr;
    packetlength_ = 0;
    payloadlength_ = 0;
    extid_ = 0;
    extension_ = nullptr;
    extensionlength_ = 0;
    externalbuffer_ = false;
}

uint32_t RTPPacket::GetCSRC(int num) const {
    if (num < 0 || num >= numcsrcs_)
        return 0;
    // CSRCs are read in place from the packet bytes; num 2 reads offset 12 + 8 = 20. The range
    // check above also covers a failed packet, whose count is 0 and whose packet_ is null.
    return RTPRead32(packet_ + kFixedHeaderSize + 4 * static_cast<size_t>(num));
}

int RTPPacket::ParseRawPacket(RTPRawPacket& rawpack) {
    if (!rawpack.IsRTP())
        return ERR_RTP_PACKET_INVALIDPACKET;
    uint8_t* data = rawpack.GetData();
    const size_t len = rawpack.GetDataLength();
    if (!data || len < kFixedHeaderSize)
        return ERR_RTP_PACKET_INVALIDPACKET;
    if ((data[0] & 0xC0) != 0x80)
        return ERR_RTP_PACKET_INVALIDPACKET;

    // Lengths are worked out in 64 bits so no field can wrap them; every
    // offset below is then checked against the datagram's size.
    int64_t padding = 0;
    if (data[0] & 0x20) {
        // The last padding octet counts the padding including itself, so a zero there contradicts
        // the padding bit.
        padding = data[len - 1];
        if (padding == 0)
            return ERR_RTP_PACKET_INVALIDPACKET;
    }
    const int numcsrcs = data[0] & 0x0F;
    const bool hasext = (data[0] & 0x10) != 0;
    int64_t headerlen = int64_t(kFixedHeaderSize) + 4 * int64_t(numcsrcs);
    uint16_t extid = 0;
    int64_t extlen = 0;
    if (hasext) {
        // The four-byte extension header must lie inside the datagram before its length is read:
        // with no CSRCs and 14 bytes, 16 > 14 is refused.
        if (headerlen + 4 > int64_t(len))
            return ERR_RTP_PACKET_INVALIDPACKET;
        extid = RTPRead16(data + headerlen);
        extlen = 4 * int64_t(RTPRead16(data + headerlen + 2));
        headerlen += 4 + extlen;
    }
    // One subtraction catches padding, CSRCs or extension running past the end. With 40 bytes, 1
    // CSRC, 2 extension words and 4 bytes of padding, headerlen is 12 + 4 + 4 + 8 = 28 and 8
    // payload bytes remain.
    const int64_t payloadlen = int64_t(len) - padding - headerlen;
    if (payloadlen < 0)
        return ERR_RTP_PACKET_INVALIDPACKET;

    // Members change only once the checks have passed, so a rejected datagram leaves this packet
    // in its cleared state.
    hasextension_ = hasext;
    if (hasext) {
        extid_ = extid;
        extensionlength_ = static_cast<size_t>(extlen);
        extension_ = data + kFixedHeaderSize + 4 * numcsrcs + 4;
    }
    hasmarker_ = (data[1] & 0x01) != 0;
    numcsrcs_ = numcsrcs;
    payloadtype_ = static_cast<uint8_t>((data[1] >> 7) & 0x01);
    extseqnr_ = RTPRead16(data + 2);
    timestamp_ = RTPRead32(data + 4);
    ssrc_ = RTPRead32(data + 8);
    packet_ = data;
    payload_ = data + headerlen;
    packetlength_ = len;
    payloadlength_ = static_cast<size_t>(payloadlen);
    externalbuffer_ = false;
    // Without this both objects would hold the same buffer. The destructor frees it through this
    // packet's manager, so it has to come from that same manager, or from the heap when there is
    // none.
    rawpack.ZeroData();
    return 0;
}

int RTPPacket::BuildPacket(uint8_t payloadtype, const void* payloaddata, size_t payloadlen, uint16_t seqnr,
                           uint32_t timestamp, uint32_t ssrc, bool gotmarker, uint8_t numcsrcs, const uint32_t* csrcs,
                           bool gotextension, uint16_t extensionid, uint16_t extensionlen_numwords,
                           const void* extensiondata, void* buffer, size_t maxsize) {
    if (numcsrcs > kMaxCSRCs)
        return ERR_RTP_PACKET_TOOMANYCSRCS;
    // In the standard second octet, 72 and 73 with the marker set read as 200 and 201, the RTCP
    // sender and receiver report types. The test is on the whole value, though only its lowest bit
    // is written.
    if (payloadtype > 127 || payloadtype == 72 || payloadtype == 73)
        return ERR_RTP_PACKET_BADPAYLOADTYPE;

    size_t size = payloadlen + 4 * size_t(numcsrcs);
    // 16 is the fixed header plus the four-byte extension header: 100 payload bytes, 2 CSRCs and 3
    // extension words need 100 + 8 + 16 + 12 = 136.
    size += gotextension ? 16 + 4 * size_t(extensionlen_numwords) : kFixedHeaderSize;
    if (maxsize > 0 && size > maxsize) {
        packetlength_ = 0;
        return ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE;
    }

    uint8_t* p;
    if (buffer) {
        p = static_cast<uint8_t*>(buffer);
        externalbuffer_ = true;
    } else {
        p = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_RTPPACKET, size);
        if (!p)
            return ERR_RTP_OUTOFMEM;
        externalbuffer_ = false;
    }

    p[0] = static_cast<uint8_t>(0x80 | (gotextension ? 0x10 : 0) | numcsrcs);
    // The server's layout: payload-type bit 0 in bit 7, marker in bit 0;
    // bits 1-6 are sent as zero and ignored by every receiver.
    p[1] = static_cast<uint8_t>(((payloadtype & 0x01) << 7) | (gotmarker ? 0x01 : 0x00));
    RTPWrite16(p + 2, seqnr);
    RTPWrite32(p + 4, timestamp);
    RTPWrite32(p + 8, ssrc);
    size_t off = kFixedHeaderSize;
    for (int i = 0; i < numcsrcs; i++, off += 4)
        RTPWrite32(p + off, csrcs ? csrcs[i] : 0);
    if (gotextension) {
        RTPWrite16(p + off, extensionid);
        RTPWrite16(p + off + 2, extensionlen_numwords);
        off += 4;
        extension_ = p + off;
        const size_t extbytes = 4 * size_t(extensionlen_numwords);
        if (extbytes > 0) {
            // A null source gives zeros, so old contents of a reused buffer do not go out as
            // extension data.
            if (extensiondata)
                std::memcpy(p + off, extensiondata, extbytes);
            else
                std::memset(p + off, 0, extbytes);
        }
        off += extbytes;
        extid_ = extensionid;
        extensionlength_ = extbytes;
    }
    payload_ = p + off;
    if (payloadlen > 0) {
        if (payloaddata)
            std::memcpy(p + off, payloaddata, payloadlen);
        else
            std::memset(p + off, 0, payloadlen);
    }

    packet_ = p;
    packetlength_ = size;
    payloadlength_ = payloadlen;
    hasextension_ = gotextension;
    hasmarker_ = gotmarker;
    numcsrcs_ = numcsrcs;
    payloadtype_ = payloadtype;
    extseqnr_ = seqnr;
    timestamp_ = timestamp;
    ssrc_ = ssrc;
    return 0;
}

} // namespace qvrtp
