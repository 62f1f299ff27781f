/*
 * Keeps the state of one outgoing RTP stream and writes each packet into a single reused buffer.
 * Init must succeed before packets can be built; the BuildPacket and BuildPacketEx overloads check
 * that and the defaults they need, then hand over to PrivateBuildPacket, which advances sequence
 * number, timestamp and counts after a successful build. Each such build overwrites the previous
 * packet, so its bytes have to be sent or copied first.
 */
#include "transport/rtp/RTPPacketBuilder.h"

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacket.h"

namespace qvrtp {

RTPPacketBuilder::RTPPacketBuilder(RTPRandom& rtprand, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), rtprnd_(rtprand) {}

RTPPacketBuilder::~RTPPacketBuilder() {
    // Destroy does nothing before Init, yet SetMaximumPacketSize may already have allocated a
    // buffer, so it is released here as well. After a full Destroy buffer_ is null and the second
    // release does nothing.
    Destroy();
    RTPDeleteBuffer(GetMemoryManager(), buffer_);
    buffer_ = nullptr;
}

int RTPPacketBuilder::Init(size_t maxpacksize) {
    if (init_)
        return ERR_RTP_PACKBUILD_ALREADYINIT;
    if (maxpacksize == 0)
        return ERR_RTP_PACKBUILD_INVALIDMAXPACKETSIZE;
    uint8_t* buf = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_RTPPACKETBUILDERBUFFER, maxpacksize);
    if (!buf)
        return ERR_RTP_OUTOFMEM;
    // A buffer may remain from SetMaximumPacketSize called before Init; it is replaced, and its
    // size gives way to maxpacksize.
    RTPDeleteBuffer(GetMemoryManager(), buffer_);
    buffer_ = buf;
    maxpacksize_ = maxpacksize;
    packetlength_ = 0;
    ssrc_ = rtprnd_.GetRandom32();
    timestamp_ = rtprnd_.GetRandom32();
    seqnr_ = rtprnd_.GetRandom16();
    numpayloadbytes_ = 0;
    numpackets_ = 0;
    deftsset_ = false;
    defptset_ = false;
    defmarkset_ = false;
    numcsrcs_ = 0;
    init_ = true;
    return 0;
}

void RTPPacketBuilder::Destroy() {
    if (!init_)
        return;
    RTPDeleteBuffer(GetMemoryManager(), buffer_);
    buffer_ = nullptr;
    packetlength_ = 0;
    init_ = false;
}

int RTPPacketBuilder::SetMaximumPacketSize(size_t maxpacksize) {
    if (maxpacksize == 0)
        return ERR_RTP_PACKBUILD_INVALIDMAXPACKETSIZE;
    uint8_t* buf = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_RTPPACKETBUILDERBUFFER, maxpacksize);
    if (!buf)
        return ERR_RTP_OUTOFMEM;
    RTPDeleteBuffer(GetMemoryManager(), buffer_);
    buffer_ = buf;
    maxpacksize_ = maxpacksize;
    // The old packet went with the old buffer.
    packetlength_ = 0;
    return 0;
}

int RTPPacketBuilder::AddCSRC(uint32_t csrc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    if (numcsrcs_ >= 15)
        return ERR_RTP_PACKBUILD_CSRCLISTFULL;
    for (int i = 0; i < numcsrcs_; i++) {
        if (csrcs_[i] == csrc)
            return ERR_RTP_PACKBUILD_CSRCALREADYINLIST;
    }
    csrcs_[numcsrcs_++] = csrc;
    return 0;
}

int RTPPacketBuilder::DeleteCSRC(uint32_t csrc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    for (int i = 0; i < numcsrcs_; i++) {
        if (csrcs_[i] == csrc) {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            csrcs_[i] = csrcs_[numcsrcs_ - 1];
            numcsrcs_--;
            return 0;
        }
    }
    return ERR_RTP_PACKBUILD_CSRCNOTINLIST;
}

void RTPPacketBuilder::ClearCSRCList() {
    if (init_)
        numcsrcs_ = 0;
}

// CSRCs and defaults survive. The packet count of 0 also makes the next build record a fresh
// wall-clock time, even if the new timestamp happens to equal the previous one.
void RTPPacketBuilder::StartNewSSRC(uint32_t ssrc) {
    ssrc_ = ssrc;
    timestamp_ = rtprnd_.GetRandom32();
    seqnr_ = rtprnd_.GetRandom16();
    numpayloadbytes_ = 0;
    numpackets_ = 0;
}

uint32_t RTPPacketBuilder::CreateNewSSRC() {
    StartNewSSRC(rtprnd_.GetRandom32());
    return ssrc_;
}

// Unlike StartNewSSRC, this keeps the running timestamp and sequence number.
int RTPPacketBuilder::SetSSRC(uint32_t ssrc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    ssrc_ = ssrc;
    numpayloadbytes_ = 0;
    numpackets_ = 0;
    return 0;
}

int RTPPacketBuilder::SetDefaultPayloadType(uint8_t pt) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    defptset_ = true;
    // The value is not checked here: 200 is accepted, and a build using it then fails with
    // ERR_RTP_PACKET_BADPAYLOADTYPE.
    defaultpayloadtype_ = pt;
    return 0;
}

int RTPPacketBuilder::SetDefaultMark(bool m) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    defmarkset_ = true;
    defaultmark_ = m;
    return 0;
}

int RTPPacketBuilder::SetDefaultTimestampIncrement(uint32_t timestampinc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    deftsset_ = true;
    defaulttimestampinc_ = timestampinc;
    return 0;
}

int RTPPacketBuilder::IncrementTimestamp(uint32_t inc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    // Unsigned arithmetic wraps at 32 bits, as RTP timestamps do: 0xFFFFFFF0 plus 0x20 gives 0x10.
    timestamp_ += inc;
    return 0;
}

int RTPPacketBuilder::IncrementTimestampDefault() {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    if (!deftsset_)
        return ERR_RTP_PACKBUILD_DEFAULTTSINCNOTSET;
    timestamp_ += defaulttimestampinc_;
    return 0;
}

int RTPPacketBuilder::BuildPacket(const void* data, size_t len) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    if (!defptset_)
        return ERR_RTP_PACKBUILD_DEFAULTPAYLOADTYPENOTSET;
    if (!defmarkset_)
        return ERR_RTP_PACKBUILD_DEFAULTMARKNOTSET;
    if (!deftsset_)
        return ERR_RTP_PACKBUILD_DEFAULTTSINCNOTSET;
    return PrivateBuildPacket(data, len, defaultpayloadtype_, defaultmark_, defaulttimestampinc_, false);
}

int RTPPacketBuilder::BuildPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    return PrivateBuildPacket(data, len, pt, mark, timestampinc, false);
}

int RTPPacketBuilder::BuildPacketEx(const void* data, size_t len, uint16_t hdrextID, const void* hdrextdata,
                                    size_t numhdrextwords) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    if (!defptset_)
        return ERR_RTP_PACKBUILD_DEFAULTPAYLOADTYPENOTSET;
    if (!defmarkset_)
        return ERR_RTP_PACKBUILD_DEFAULTMARKNOTSET;
    if (!deftsset_)
        return ERR_RTP_PACKBUILD_DEFAULTTSINCNOTSET;
    return PrivateBuildPacket(data, len, defaultpayloadtype_, defaultmark_, defaulttimestampinc_, true, hdrextID,
                              hdrextdata, numhdrextwords);
}

int RTPPacketBuilder::BuildPacketEx(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc,
                                    uint16_t hdrextID, const void* hdrextdata, size_t numhdrextwords) {
    if (!init_)
        return ERR_RTP_PACKBUILD_NOTINIT;
    return PrivateBuildPacket(data, len, pt, mark, timestampinc, true, hdrextID, hdrextdata, numhdrextwords);
}

int RTPPacketBuilder::PrivateBuildPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc,
                                         bool gotextension, uint16_t hdrextID, const void* hdrextdata,
                                         size_t numhdrextwords) {
    // The extension length field is 16 bits on the wire; a larger count
    // would be written cut and misframe the packet.
    if (numhdrextwords > 0xFFFF)
        return ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE;
    // p writes straight into buffer_ and does not own it, so its destructor leaves the bytes in
    // place for GetPacket. Its checks run before the first write, so on an error the previous
    // packet and packetlength_ stay as they were.
    RTPPacket p(pt, data, len, seqnr_, timestamp_, ssrc_, mark, static_cast<uint8_t>(numcsrcs_), csrcs_, gotextension,
                hdrextID, static_cast<uint16_t>(numhdrextwords), hdrextdata, buffer_, maxpacksize_, GetMemoryManager());
    int status = p.GetCreationError();
    if (status < 0)
        return status;
    packetlength_ = p.GetPacketLength();

    // Packets sharing a timestamp keep the clock time of the first one. With an increment of 0,
    // three packets at timestamp 9000 record the time once; after IncrementTimestamp(160) the
    // next, at 9160, records it again. Refreshing on each packet would pair a later time with the
    // same timestamp.
    if (numpackets_ == 0 || timestamp_ != prevrtptimestamp_) {
        lastwallclocktime_ = RTPTime::CurrentTime();
        lastrtptimestamp_ = timestamp_;
        prevrtptimestamp_ = timestamp_;
    }
    numpayloadbytes_ += static_cast<uint32_t>(p.GetPayloadLength());
    numpackets_++;
    timestamp_ += timestampinc;
    // Runs from 65535 to 0, as the 16-bit wire field does; the packet just built carries the value
    // before the step.
    seqnr_++;
    return 0;
}

} // namespace qvrtp
