// Feeds one datagram to both parsers of the RTP library, as RTPThread would:
// an RTP data packet and an RTCP compound packet, then reads every field of
// every view. The bytes sit in an exact-size heap copy so any read past the
// datagram is caught.

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPRawPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace qvrtp;

namespace {

// Parses a datagram once as RTP and once as RTCP, each time from a fresh heap copy, and walks the
// resulting views. Values read are added to this volatile sink, so the compiler must keep the
// reads and the address sanitizer can see them. Packet types with their own fields get a reader
// after the raw bytes of the packet have been touched.
volatile uint64_t g_sink;

void Use(uint64_t v) { g_sink = g_sink + v; }

void Touch(const uint8_t* p, size_t n) {
    uint64_t s = 0;
    for (size_t i = 0; i < n; i++)
        s += p[i];
    Use(s);
}

// Hands the copy and the new address object to the raw packet; callers delete only the raw packet.
// An empty datagram passes a null pointer with size 0. The rtp flag marks the bytes as data or
// control.
RTPRawPacket* MakeRaw(const uint8_t* data, size_t size, bool rtp) {
    uint8_t* copy = size ? new uint8_t[size] : nullptr;
    if (size)
        std::memcpy(copy, data, size);
    return new RTPRawPacket(copy, size, new RTPIPv4Address(0x7F000001, 5000), RTPTime(1, 0), rtp);
}

void ReadBlocks(RTCPSRPacket* p) {
    Use(p->GetSenderSSRC() + p->GetNTPTimestamp().GetLSW() + p->GetRTPTimestamp() + p->GetSenderOctetCount());
    // The loop goes one index past the last block on purpose: with two reports it asks for 0, 1
    // and 2, so the getters' answer to an index equal to the count is tested too. The CSRC and BYE
    // loops do the same.
    for (int i = 0; i <= p->GetReceptionReportCount(); i++)
        Use(p->GetSSRC(i) + p->GetLostPacketCount(i) + p->GetJitter(i) + p->GetDLSR(i) + p->GetFractionLost(i));
}

void ReadBlocks(RTCPRRPacket* p) {
    Use(p->GetSenderSSRC());
    for (int i = 0; i <= p->GetReceptionReportCount(); i++)
        Use(p->GetSSRC(i) + p->GetLostPacketCount(i) + p->GetLSR(i) + p->GetExtendedHighestSequenceNumber(i));
}

void ReadSDES(RTCPSDESPacket* p) {
    for (bool c = p->GotoFirstChunk(); c; c = p->GotoNextChunk()) {
        Use(p->GetChunkSSRC());
        for (bool i = p->GotoFirstItem(); i; i = p->GotoNextItem()) {
            if (uint8_t* d = p->GetItemData())
                Touch(d, p->GetItemLength());
            // The PRIV getters are asked for every item, whatever its type, and a null result is
            // skipped.
            if (uint8_t* d = p->GetPRIVPrefixData())
                Touch(d, p->GetPRIVPrefixLength());
            if (uint8_t* d = p->GetPRIVValueData())
                Touch(d, p->GetPRIVValueLength());
        }
        // Here the item walk has run out, or the chunk had no items, so this asks the getters with
        // no further item to stand on.
        Use(p->GetItemType() + p->GetItemLength());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        RTPRawPacket* raw = MakeRaw(data, size, true);
        RTPPacket pack(*raw);
        // The views are read only when the parser accepted the packet.
        if (pack.GetCreationError() == 0) {
            Touch(pack.GetPayloadData(), pack.GetPayloadLength());
            if (pack.HasExtension())
                Touch(pack.GetExtensionData(), pack.GetExtensionLength());
            for (int i = 0; i <= pack.GetCSRCCount(); i++)
                Use(pack.GetCSRC(i));
        }
        // Deleted after the last read, since the packet was built from this object's bytes.
        delete raw;
    }
    {
        RTPRawPacket* raw = MakeRaw(data, size, false);
        RTCPCompoundPacket comp(*raw);
        // The walk starts without asking for a creation error, so iteration over a refused
        // datagram is exercised as well.
        comp.GotoFirstPacket();
        while (RTCPPacket* p = comp.GetNextPacket()) {
            Touch(p->GetPacketData(), p->GetPacketLength());
            // The casts below are unchecked and rely on the reported type matching the object's
            // class. Other types get no more than the byte read above.
            switch (p->GetPacketType()) {
            case RTCPPacket::SR: ReadBlocks(static_cast<RTCPSRPacket*>(p)); break;
            case RTCPPacket::RR: ReadBlocks(static_cast<RTCPRRPacket*>(p)); break;
            case RTCPPacket::SDES: ReadSDES(static_cast<RTCPSDESPacket*>(p)); break;
            case RTCPPacket::BYE: {
                auto* b = static_cast<RTCPBYEPacket*>(p);
                for (int i = 0; i <= b->GetSSRCCount(); i++)
                    Use(b->GetSSRC(i));
                if (uint8_t* r = b->GetReasonData())
                    Touch(r, b->GetReasonLength());
                break;
            }
            case RTCPPacket::APP: {
                auto* a = static_cast<RTCPAPPPacket*>(p);
                if (uint8_t* n = a->GetName())
                    Touch(n, 4);
                if (uint8_t* d = a->GetAPPData())
                    Touch(d, a->GetAPPDataLength());
                Use(a->GetSubType() + a->GetSSRC());
                break;
            }
            default: break;
            }
        }
        delete raw;
    }
    return 0;
}
