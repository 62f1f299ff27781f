/*
 * Splits the bytes of an RTCP compound packet into typed views that point into those same bytes.
 * Both public constructors run ParseData first and record the buffer only when it succeeds, so
 * after a failure the destructor has no buffer to free. Callers check GetCreationError and then
 * walk the views with GetNextPacket; the position is kept in the object, so two interleaved walks
 * disturb each other.
 */
#include "transport/rtp/RTCPCompoundPacket.h"

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
#include "transport/rtp/RTCPUnknownPacket.h"
#include "transport/rtp/RTPByteOrder.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPRawPacket.h"

namespace qvrtp {

namespace {
// 200 and 201 differ only in the lowest bit, which lets ParseData accept either report with the
// mask 0xFE.
constexpr uint8_t kTypeSR = 200;
constexpr uint8_t kTypeRR = 201;
constexpr uint8_t kTypeSDES = 202;
constexpr uint8_t kTypeBYE = 203;
constexpr uint8_t kTypeAPP = 204;
} // namespace

RTCPCompoundPacket::RTCPCompoundPacket(RTPRawPacket& rawpack, RTPMemoryManager* mgr) : RTPMemoryObject(mgr) {
    rtcppackit_ = rtcppacklist_.begin();
    if (rawpack.IsRTP()) {
        error_ = ERR_RTP_RTCPCOMPOUND_INVALIDPACKET;
        return;
    }
    uint8_t* data = rawpack.GetData();
    size_t len = rawpack.GetDataLength();
    error_ = ParseData(data, len);
    if (error_ < 0)
        return;
    compoundpacket_ = data;
    compoundpacketlength_ = len;
    deletepacket_ = true;
    // Ownership has moved to this object, so the raw packet must let go of the pointer.
    rawpack.ZeroData();
    // The iterator was set while the list was empty, so it equals end() and appending views does
    // not move it; without this step GetNextPacket would return null at once.
    rtcppackit_ = rtcppacklist_.begin();
}

RTCPCompoundPacket::RTCPCompoundPacket(uint8_t* packet, size_t len, bool deletedata, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr) {
    rtcppackit_ = rtcppacklist_.begin();
    error_ = ParseData(packet, len);
    if (error_ < 0)
        return;
    compoundpacket_ = packet;
    compoundpacketlength_ = len;
    deletepacket_ = deletedata;
    rtcppackit_ = rtcppacklist_.begin();
}

RTCPCompoundPacket::RTCPCompoundPacket(RTPMemoryManager* mgr) : RTPMemoryObject(mgr) {
    rtcppackit_ = rtcppacklist_.begin();
}

RTCPCompoundPacket::~RTCPCompoundPacket() {
    // The views point into the buffer, so they are deleted before it is freed.
    ClearPacketList();
    if (compoundpacket_ && deletepacket_)
        RTPDeleteBuffer(GetMemoryManager(), compoundpacket_);
}

RTCPPacket* RTCPCompoundPacket::GetNextPacket() {
    if (rtcppackit_ == rtcppacklist_.end())
        return nullptr;
    RTCPPacket* p = *rtcppackit_;
    ++rtcppackit_;
    return p;
}

void RTCPCompoundPacket::ClearPacketList() {
    for (RTCPPacket* p : rtcppacklist_)
        RTPDelete(p, GetMemoryManager());
    rtcppacklist_.clear();
    // Clearing the list invalidates iterators to its elements, so the position is set anew.
    rtcppackit_ = rtcppacklist_.begin();
}

int RTCPCompoundPacket::ParseData(uint8_t* data, size_t datalen) {
    if (!data || datalen < 4)
        return ERR_RTP_RTCPCOMPOUND_INVALIDPACKET;
    bool first = true;
    size_t off = 0;
    for (;;) {
        const size_t left = datalen - off;
        uint8_t* p = data + off;
        const uint8_t type = p[1];
        bool ok = RTCPPacket::VersionOf(p[0]) == 2;
        // A compound packet must open with a sender or receiver report.
        if (ok && first && (type & 0xFE) != kTypeSR)
            ok = false;
        // The length field counts 32-bit words minus one: a value of 6 means (6 + 1) * 4 = 28
        // bytes. The result is at least 4, so every round of the loop advances.
        const size_t packlen = (size_t(RTPRead16(p + 2)) + 1) * 4;
        if (ok && packlen > left)
            ok = false;
        // Padding is only allowed on the last packet.
        if (ok && RTCPPacket::PaddingOf(p[0]) && packlen != left)
            ok = false;
        if (!ok) {
            ClearPacketList();
            return ERR_RTP_RTCPCOMPOUND_INVALIDPACKET;
        }

        RTCPPacket* view;
        RTPMemoryManager* mgr = GetMemoryManager();
        switch (type) {
        case kTypeSR: view = RTPNew<RTCPSRPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        case kTypeRR: view = RTPNew<RTCPRRPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        case kTypeSDES: view = RTPNew<RTCPSDESPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        case kTypeBYE: view = RTPNew<RTCPBYEPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        case kTypeAPP: view = RTPNew<RTCPAPPPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        default: view = RTPNew<RTCPUnknownPacket>(mgr, RTPMEM_TYPE_CLASS_RTCPPACKET, p, packlen); break;
        }
        if (!view) {
            ClearPacketList();
            return ERR_RTP_OUTOFMEM;
        }
        rtcppacklist_.push_back(view);

        off += packlen;
        first = false;
        const size_t rest = datalen - off;
        if (rest == 0)
            return 0;
        // The next round reads a 4-byte header before any other check, so a tail of 1 to 3 bytes
        // has to be refused here.
        if (rest < 4) {
            ClearPacketList();
            return ERR_RTP_RTCPCOMPOUND_INVALIDPACKET;
        }
    }
}

} // namespace qvrtp
