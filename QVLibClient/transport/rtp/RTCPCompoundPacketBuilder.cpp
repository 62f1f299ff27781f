/*
 * Collects the parts of an RTCP compound packet and writes them out in one pass. InitBuild opens
 * the build, the Start and Add methods store parts in any order except that report blocks need a
 * started report and SDES items a source, and EndBuild lays out reports, SDES, APP and BYE in that
 * order. Each addition first computes the size of the whole packet with the new part included and
 * is refused, with nothing stored, if that exceeds m_maxPacketSize. After EndBuild the inherited
 * members hold the bytes and the views, as if the packet had been parsed.
 */
#include "transport/rtp/RTCPCompoundPacketBuilder.h"

#include <cstring>

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
#include "transport/rtp/RTPByteOrder.h"
#include "transport/rtp/RTPErrors.h"

namespace qvrtp {

namespace {
constexpr size_t kMinPacketSize = 600;
constexpr uint8_t kTypeSR = 200;
constexpr uint8_t kTypeRR = 201;
constexpr uint8_t kTypeSDES = 202;
constexpr uint8_t kTypeBYE = 203;
constexpr uint8_t kTypeAPP = 204;
// The APP length field counts 32-bit words minus one in 16 bits.
constexpr size_t kMaxAPPWords = 65535;

// RoundUp4(13) is 16 and RoundUp4(16) stays 16.
size_t RoundUp4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }
size_t CeilDiv(size_t n, size_t d) { return (n + d - 1) / d; }

// size covers the header itself and must be a multiple of 4, as the division drops any remainder;
// 28 bytes are stored as 28 / 4 - 1 = 6.
void WriteHeader(uint8_t* p, uint8_t count, uint8_t type, size_t size) {
    p[0] = RTCPPacket::MakeFirstOctet(count, false);
    p[1] = type;
    RTPWrite16(p + 2, static_cast<uint16_t>(size / 4 - 1));
}
} // namespace

// Gives the size of all report packets together, or 0 if no report was started. Each packet costs
// 8 bytes for header and SSRC, and a sender report adds its 20 bytes of sender information once. A
// sender report with 40 blocks of 24 bytes, split at 31, takes 960 + 16 + 20 = 996. EndBuild must
// split the blocks in the same way, or its buffer would have the wrong size.
size_t RTCPCompoundPacketBuilder::Report::NeededBytes(size_t numBlocks) const {
    if (headerLength == 0)
        return 0;
    if (numBlocks == 0)
        return 4 + headerLength;
    size_t n = kBlockSize * numBlocks + 8 * CeilDiv(numBlocks, kMaxPerPacket);
    if (isSR)
        n += 20;
    return n;
}

// A chunk is the SSRC, the items and at least one zero octet that ends the item list, rounded up
// to 32 bits. With 7 item bytes it takes 12, with 8 it takes 16.
size_t RTCPCompoundPacketBuilder::SDESSource::ChunkBytes(size_t extra) const {
    return RoundUp4(4 + items.size() + extra + 1);
}

// Answers what the SDES part would take after one more addition. extraItemBytes go to the last
// source because new items are appended there, and they may cost nothing if they fit in that
// chunk's padding.
size_t RTCPCompoundPacketBuilder::SDES::NeededBytes(size_t extraItemBytes, bool extraSource) const {
    size_t n = 0;
    size_t count = 0;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const bool last = std::next(it) == sources.end();
        n += it->ChunkBytes(last && !extraSource ? extraItemBytes : 0);
        count++;
    }
    if (extraSource) {
        // An empty chunk takes 8 bytes: 4 for the SSRC and 1 for the end marker, rounded up.
        n += 8;
        count++;
    }
    if (count == 0)
        return 0;
    return n + 4 * CeilDiv(count, kMaxPerPacket);
}

RTCPCompoundPacketBuilder::RTCPCompoundPacketBuilder(RTPMemoryManager* mgr)
    : RTCPCompoundPacket(mgr), m_maxPacketSize(0), m_buffer(nullptr), m_externalBuffer(false), m_building(false),
      m_built(false), m_byeSize(0), m_appSize(0) {}

// The base destructor frees the compound data when it is ours (delete-data set).
RTCPCompoundPacketBuilder::~RTCPCompoundPacketBuilder() = default;

void RTCPCompoundPacketBuilder::ResetParts() {
    m_report = Report();
    m_sdes.sources.clear();
    m_byePackets.clear();
    m_byeSize = 0;
    m_appPackets.clear();
    m_appSize = 0;
}

// A build in progress or a completed one makes both forms of InitBuild fail, so an object yields
// at most one finished packet. In this form EndBuild allocates a buffer of the exact size.
int RTCPCompoundPacketBuilder::InitBuild(size_t maxPacketSize) {
    if (m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILDING;
    if (m_built)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILT;
    if (maxPacketSize < kMinPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_MAXPACKETSIZETOOSMALL;
    m_maxPacketSize = maxPacketSize;
    m_buffer = nullptr;
    m_externalBuffer = false;
    ResetParts();
    m_building = true;
    return 0;
}

// EndBuild writes straight into the caller's buffer and the views point there, so it must outlive
// the use of this object; the destructor does not free it.
int RTCPCompoundPacketBuilder::InitBuild(void* externalBuffer, size_t bufferSize) {
    if (m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILDING;
    if (m_built)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILT;
    if (bufferSize < kMinPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_BUFFERSIZETOOSMALL;
    m_maxPacketSize = bufferSize;
    m_buffer = static_cast<uint8_t*>(externalBuffer);
    m_externalBuffer = true;
    ResetParts();
    m_building = true;
    return 0;
}

// Sums the stored parts. An Add method leaves out the part it is about to enlarge and adds that
// part's new size itself, since rounding and extra headers make the growth uneven.
size_t RTCPCompoundPacketBuilder::OtherBytes(bool report, bool sdes, bool byeApp) const {
    size_t n = 0;
    if (report)
        n += m_report.NeededBytes(m_report.NumBlocks());
    if (sdes)
        n += m_sdes.NeededBytes(0, false);
    if (byeApp)
        n += m_byeSize + m_appSize;
    return n;
}

int RTCPCompoundPacketBuilder::StartSenderReport(uint32_t senderSSRC, const RTPNTPTime& ntpTimestamp,
                                                 uint32_t rtpTimestamp, uint32_t packetCount, uint32_t octetCount) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_report.headerLength != 0)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYGOTREPORT;
    // 28 is the 4-byte RTCP header plus the 24 bytes stored below. SDES, APP and BYE parts may
    // have been added before the report, so they count here.
    if (OtherBytes(false, true, true) + 28 > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;
    m_report.isSR = true;
    RTPWrite32(m_report.header, senderSSRC);
    RTPWrite32(m_report.header + 4, ntpTimestamp.GetMSW());
    RTPWrite32(m_report.header + 8, ntpTimestamp.GetLSW());
    RTPWrite32(m_report.header + 12, rtpTimestamp);
    RTPWrite32(m_report.header + 16, packetCount);
    RTPWrite32(m_report.header + 20, octetCount);
    // A nonzero length also marks the report as started, which AddReportBlock and EndBuild test.
    m_report.headerLength = 24;
    return 0;
}

int RTCPCompoundPacketBuilder::StartReceiverReport(uint32_t senderSSRC) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_report.headerLength != 0)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYGOTREPORT;
    // 8 is the 4-byte RTCP header plus the SSRC.
    if (OtherBytes(false, true, true) + 8 > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;
    m_report.isSR = false;
    RTPWrite32(m_report.header, senderSSRC);
    m_report.headerLength = 4;
    return 0;
}

int RTCPCompoundPacketBuilder::AddReportBlock(uint32_t ssrc, uint8_t fractionLost, int32_t packetsLost,
                                              uint32_t extHighestSeqNr, uint32_t jitter, uint32_t lsr, uint32_t dlsr) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_report.headerLength == 0)
        return ERR_RTP_RTCPCOMPPACKBUILDER_REPORTNOTSTARTED;
    // A block usually adds 24 bytes, but the 32nd adds 32 because it opens a further receiver
    // report.
    if (m_report.NeededBytes(m_report.NumBlocks() + 1) + OtherBytes(false, true, true) > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;

    uint8_t b[kBlockSize];
    RTPWrite32(b, ssrc);
    b[4] = fractionLost;
    // The loss count is sent as 24-bit two's complement: -1 becomes FF FF FF. Higher bits are
    // dropped, so values outside -8388608 to 8388607 change.
    const uint32_t lost = static_cast<uint32_t>(packetsLost);
    b[5] = static_cast<uint8_t>(lost >> 16);
    b[6] = static_cast<uint8_t>(lost >> 8);
    b[7] = static_cast<uint8_t>(lost);
    RTPWrite32(b + 8, extHighestSeqNr);
    RTPWrite32(b + 12, jitter);
    RTPWrite32(b + 16, lsr);
    RTPWrite32(b + 20, dlsr);
    m_report.blocks.insert(m_report.blocks.end(), b, b + kBlockSize);
    return 0;
}

// Later SDES items go to the source added last, so a source's items must all be added before the
// next source. Equal SSRCs are not merged.
int RTCPCompoundPacketBuilder::AddSDESSource(uint32_t ssrc) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (OtherBytes(true, false, true) + m_sdes.NeededBytes(0, true) > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;
    SDESSource s;
    s.ssrc = ssrc;
    m_sdes.sources.push_back(std::move(s));
    return 0;
}

int RTCPCompoundPacketBuilder::AddSDESNormalItem(RTCPSDESPacket::ItemType type, const void* itemData,
                                                 uint8_t itemLength) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_sdes.sources.empty())
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOCURRENTSOURCE;
    if (type < RTCPSDESPacket::CNAME || type > RTCPSDESPacket::NOTE)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALSDESTYPE;
    // Two octets for type and length precede the text, so a 5-byte item takes 7.
    const size_t itemBytes = 2 + static_cast<size_t>(itemLength);
    if (OtherBytes(true, false, true) + m_sdes.NeededBytes(itemBytes, false) > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;

    std::vector<uint8_t>& items = m_sdes.sources.back().items;
    items.push_back(static_cast<uint8_t>(type));
    items.push_back(itemLength);
    if (itemLength > 0 && itemData != nullptr) {
        const auto* d = static_cast<const uint8_t*>(itemData);
        items.insert(items.end(), d, d + itemLength);
    } else {
        // With null itemData the announced length is still filled, with zeros, so that the item's
        // length octet stays true.
        items.insert(items.end(), itemLength, 0);
    }
    return 0;
}

int RTCPCompoundPacketBuilder::AddSDESPrivateItem(const void* prefixData, uint8_t prefixLength, const void* valueData,
                                                  uint8_t valueLength) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_sdes.sources.empty())
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOCURRENTSOURCE;
    // The item's own length octet covers the prefix length octet too: a prefix of 10 and a value
    // of 20 give 31. The sum must fit in one octet, so prefix and value together may have at most
    // 254 bytes.
    const size_t total = static_cast<size_t>(prefixLength) + valueLength + 1;
    if (total >= 256)
        return ERR_RTP_RTCPCOMPPACKBUILDER_TOTALITEMLENGTHTOOBIG;
    if (OtherBytes(true, false, true) + m_sdes.NeededBytes(2 + total, false) > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;

    std::vector<uint8_t>& items = m_sdes.sources.back().items;
    items.push_back(static_cast<uint8_t>(RTCPSDESPacket::PRIV));
    items.push_back(static_cast<uint8_t>(total));
    items.push_back(prefixLength);
    const auto* p = static_cast<const uint8_t*>(prefixData);
    const auto* v = static_cast<const uint8_t*>(valueData);
    if (p != nullptr)
        items.insert(items.end(), p, p + prefixLength);
    else
        items.insert(items.end(), prefixLength, 0);
    if (v != nullptr)
        items.insert(items.end(), v, v + valueLength);
    else
        items.insert(items.end(), valueLength, 0);
    return 0;
}

int RTCPCompoundPacketBuilder::AddBYEPacket(const uint32_t* ssrcs, uint8_t numSSRCs, const void* reasonData,
                                            uint8_t reasonLength) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    // The count field of the header has five bits, so 31 is the largest number of SSRCs.
    if (numSSRCs >= 32)
        return ERR_RTP_RTCPCOMPPACKBUILDER_TOOMANYSSRCS;

    // The reason and its length octet are padded to 32 bits. A reason of 6 bytes gives 7 and needs
    // 1 more, so with two SSRCs the packet has 4 + 8 + 7 + 1 = 20 bytes. Without a reason the
    // length octet is left out as well.
    size_t pad = 0;
    if (reasonLength > 0 && ((static_cast<size_t>(reasonLength) + 1) % 4) != 0)
        pad = 4 - ((static_cast<size_t>(reasonLength) + 1) % 4);
    size_t size = 4 + 4 * static_cast<size_t>(numSSRCs);
    if (reasonLength > 0)
        size += 1 + reasonLength + pad;
    if (OtherBytes(true, true, true) + size > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;

    // The zero fill supplies the padding, and also the reason text when reasonData is null.
    std::vector<uint8_t> pkt(size, 0);
    WriteHeader(pkt.data(), numSSRCs, kTypeBYE, size);
    for (size_t i = 0; i < numSSRCs; i++)
        RTPWrite32(pkt.data() + 4 + 4 * i, ssrcs[i]);
    if (reasonLength > 0) {
        uint8_t* r = pkt.data() + 4 + 4 * static_cast<size_t>(numSSRCs);
        r[0] = reasonLength;
        if (reasonData != nullptr)
            std::memcpy(r + 1, reasonData, reasonLength);
    }
    m_byePackets.push_back(std::move(pkt));
    m_byeSize += size;
    return 0;
}

int RTCPCompoundPacketBuilder::AddAPPPacket(uint8_t subtype, uint32_t ssrc, const uint8_t name[4], const void* appData,
                                            size_t appDataLength) {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    // The subtype travels in the five-bit count field of the header.
    if (subtype >= 32)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALSUBTYPE;
    if (appDataLength % 4 != 0)
        return ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALAPPDATALENGTH;
    // The length field will hold (12 + appDataLength) / 4 - 1, which is appDataLength / 4 + 2; 8
    // data bytes give 4.
    if (appDataLength / 4 + 2 > kMaxAPPWords)
        return ERR_RTP_RTCPCOMPPACKBUILDER_APPDATALENTOOBIG;
    const size_t size = 12 + appDataLength;
    if (OtherBytes(true, true, true) + size > m_maxPacketSize)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT;

    std::vector<uint8_t> pkt(size, 0);
    WriteHeader(pkt.data(), subtype, kTypeAPP, size);
    RTPWrite32(pkt.data() + 4, ssrc);
    std::memcpy(pkt.data() + 8, name, 4);
    if (appDataLength > 0 && appData != nullptr)
        std::memcpy(pkt.data() + 12, appData, appDataLength);
    m_appPackets.push_back(std::move(pkt));
    m_appSize += size;
    return 0;
}

// Writes the stored parts into one buffer and makes a view for each packet. On an error the build
// stays open with its parts intact, so further parts can be added or EndBuild called again.
int RTCPCompoundPacketBuilder::EndBuild() {
    if (!m_building)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING;
    if (m_report.headerLength == 0)
        return ERR_RTP_RTCPCOMPPACKBUILDER_NOREPORTPRESENT;

    // The size formulas match the layout below byte for byte, so the writes end exactly at total.
    // The checks made at each addition keep total within m_maxPacketSize, and thus within an
    // external buffer.
    const size_t total = OtherBytes(true, true, true);
    uint8_t* buf = m_buffer;
    if (!m_externalBuffer) {
        buf = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_RTCPCOMPOUNDPACKET, total);
        if (buf == nullptr)
            return ERR_RTP_OUTOFMEM;
    }

    // Views gather in a local list, so the inherited members stay unchanged until everything has
    // succeeded.
    std::list<RTCPPacket*> views;
    auto addView = [&](RTCPPacket* v) -> bool {
        if (v == nullptr)
            return false;
        views.push_back(v);
        return true;
    };
    bool ok = true;
    uint8_t* p = buf;

    // Reports: the first carries the header (SR or RR), further ones are RRs.
    {
        const size_t numBlocks = m_report.NumBlocks();
        size_t done = 0;
        bool first = true;
        // The body runs once even with no blocks, because a started report needs its packet. With
        // 40 blocks a sender report takes 31 of them in 28 + 744 = 772 bytes, and a receiver
        // report takes the other 9 in 8 + 216 = 224.
        do {
            const size_t n = std::min(numBlocks - done, static_cast<size_t>(kMaxPerPacket));
            const bool sr = first && m_report.isSR;
            const size_t hdr = sr ? 28 : 8;
            const size_t size = hdr + kBlockSize * n;
            // The header has to be written before the view is made, as a view reads its bytes on
            // construction. Follow-on receiver reports copy just the first 4 bytes of the stored
            // header, the sender's SSRC.
            WriteHeader(p, static_cast<uint8_t>(n), sr ? kTypeSR : kTypeRR, size);
            if (sr)
                std::memcpy(p + 4, m_report.header, 24);
            else
                std::memcpy(p + 4, m_report.header, 4);
            if (n > 0)
                std::memcpy(p + hdr, m_report.blocks.data() + kBlockSize * done, kBlockSize * n);
            if (sr)
                ok = ok && addView(RTPNew<RTCPSRPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPPACKET, p, size));
            else
                ok = ok && addView(RTPNew<RTCPRRPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPPACKET, p, size));
            p += size;
            done += n;
            first = false;
        } while (done < numBlocks);
    }

    // SDES: up to 31 chunks per packet.
    for (auto it = m_sdes.sources.begin(); it != m_sdes.sources.end();) {
        // The header's place is kept free and filled in afterwards, when the chunk count and size
        // are known.
        uint8_t* start = p;
        p += 4;
        int chunks = 0;
        for (; it != m_sdes.sources.end() && chunks < kMaxPerPacket; ++it, ++chunks) {
            const size_t chunkSize = it->ChunkBytes(0);
            // The zeros left after the items form the end marker and the padding.
            std::memset(p, 0, chunkSize);
            RTPWrite32(p, it->ssrc);
            if (!it->items.empty())
                std::memcpy(p + 4, it->items.data(), it->items.size());
            p += chunkSize;
        }
        const size_t size = static_cast<size_t>(p - start);
        WriteHeader(start, static_cast<uint8_t>(chunks), kTypeSDES, size);
        ok = ok && addView(RTPNew<RTCPSDESPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPPACKET, start, size));
    }

    // APP packets go before BYE packets whatever order they were added in.
    for (const auto& pkt : m_appPackets) {
        std::memcpy(p, pkt.data(), pkt.size());
        ok = ok && addView(RTPNew<RTCPAPPPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPPACKET, p, pkt.size()));
        p += pkt.size();
    }
    for (const auto& pkt : m_byePackets) {
        std::memcpy(p, pkt.data(), pkt.size());
        ok = ok && addView(RTPNew<RTCPBYEPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPPACKET, p, pkt.size()));
        p += pkt.size();
    }

    // After a failed allocation the && chain makes no more views, while the bytes are still
    // written. The views made so far are deleted before the buffer they point into.
    if (!ok) {
        for (RTCPPacket* v : views)
            RTPDelete(v, GetMemoryManager());
        if (!m_externalBuffer)
            RTPDeleteBuffer(GetMemoryManager(), buf);
        return ERR_RTP_OUTOFMEM;
    }

    ClearPacketList();
    rtcppacklist_ = std::move(views);
    compoundpacket_ = buf;
    compoundpacketlength_ = total;
    // The base destructor frees the buffer only if it was allocated here.
    deletepacket_ = !m_externalBuffer;
    rtcppackit_ = rtcppacklist_.begin();
    m_building = false;
    m_built = true;
    // The bytes now live in the buffer, so the stored parts are no longer needed.
    ResetParts();
    return 0;
}

} // namespace qvrtp
