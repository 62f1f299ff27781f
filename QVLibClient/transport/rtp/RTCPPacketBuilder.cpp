#include "transport/rtp/RTCPPacketBuilder.h"

#include <cmath>

#include "transport/rtp/RTCPCompoundPacketBuilder.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacketBuilder.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPSources.h"

namespace qvrtp {

namespace {
constexpr size_t kMinPacketSize = 600;
constexpr size_t kMaxItemLength = 255;

constexpr RTCPSDESPacket::ItemType kItemTypes[] = {
    RTCPSDESPacket::NAME,  RTCPSDESPacket::EMAIL, RTCPSDESPacket::LOC,
    RTCPSDESPacket::PHONE, RTCPSDESPacket::TOOL,  RTCPSDESPacket::NOTE,
};

// Wraps a double into the 32-bit RTP timestamp space; non-finite values add nothing.
uint32_t WrapToU32(double v) {
    if (!std::isfinite(v))
        return 0;
    v = std::fmod(std::trunc(v), 4294967296.0);
    if (v < 0)
        v += 4294967296.0;
    return static_cast<uint32_t>(static_cast<uint64_t>(v));
}

uint32_t ClampToU32(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}
} // namespace

RTCPPacketBuilder::RTCPPacketBuilder(RTPSources& sources, RTPPacketBuilder& rtpPacketBuilder, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), m_sources(sources), m_rtpPacketBuilder(rtpPacketBuilder), m_init(false), m_maxPacketSize(0),
      m_timestampUnit(0.0), m_firstPacket(true), m_ownSDES(mgr), m_interval(), m_scheduled(),
      m_sdesPassInProgress(false), m_sdesPassCount(0), m_clock(&RTPClock::System()) {}

RTCPPacketBuilder::~RTCPPacketBuilder() { Destroy(); }

void RTCPPacketBuilder::SetClock(const RTPClock* clock) { m_clock = clock ? clock : &RTPClock::System(); }

int RTCPPacketBuilder::Init(size_t maxPacketSize, double timestampUnit, const void* cname, size_t cnameLength) {
    if (m_init)
        return ERR_RTP_RTCPPACKETBUILDER_ALREADYINIT;
    if (maxPacketSize < kMinPacketSize)
        return ERR_RTP_RTCPPACKETBUILDER_ILLEGALMAXPACKSIZE;
    if (timestampUnit < 0.0)
        return ERR_RTP_RTCPPACKETBUILDER_ILLEGALTIMESTAMPUNIT;

    if (cnameLength > kMaxItemLength)
        cnameLength = kMaxItemLength;
    const int status = m_ownSDES.SetCNAME(static_cast<const uint8_t*>(cname), cnameLength);
    if (status < 0)
        return status;

    m_maxPacketSize = maxPacketSize;
    m_timestampUnit = timestampUnit;
    ClearAllSourceFlags();
    for (int i = 0; i < kNumItems; i++) {
        m_interval[i] = -1;
        m_scheduled[i] = false;
    }
    m_ownSDES.ClearFlags();
    m_sdesPassCount = 0;
    m_transmissionDelay = RTPTime(0, 0);
    m_firstPacket = true;
    m_sdesPassInProgress = false;
    m_init = true;
    return 0;
}

void RTCPPacketBuilder::Destroy() {
    if (!m_init)
        return;
    m_ownSDES.Clear();
    m_init = false;
}

int RTCPPacketBuilder::SetTimestampUnit(double unit) {
    if (!m_init)
        return ERR_RTP_RTCPPACKETBUILDER_NOTINIT;
    if (unit < 0.0)
        return ERR_RTP_RTCPPACKETBUILDER_ILLEGALTIMESTAMPUNIT;
    m_timestampUnit = unit;
    return 0;
}

int RTCPPacketBuilder::SetMaximumPacketSize(size_t maxPacketSize) {
    if (!m_init)
        return ERR_RTP_RTCPPACKETBUILDER_NOTINIT;
    if (maxPacketSize < kMinPacketSize)
        return ERR_RTP_RTCPPACKETBUILDER_ILLEGALMAXPACKSIZE;
    m_maxPacketSize = maxPacketSize;
    return 0;
}

int RTCPPacketBuilder::SetPreTransmissionDelay(const RTPTime& delay) {
    if (!m_init)
        return ERR_RTP_RTCPPACKETBUILDER_NOTINIT;
    m_transmissionDelay = delay;
    return 0;
}

namespace {
int SetOwnItem(RTCPSDESInfo& info, int item, const void* s, size_t len) {
    if (len > kMaxItemLength)
        return ERR_RTP_SDES_LENGTHTOOBIG;
    const auto* p = static_cast<const uint8_t*>(s);
    switch (item) {
    case 0: return info.SetName(p, len);
    case 1: return info.SetEMail(p, len);
    case 2: return info.SetLocation(p, len);
    case 3: return info.SetPhone(p, len);
    case 4: return info.SetTool(p, len);
    default: return info.SetNote(p, len);
    }
}

const uint8_t* GetOwnItem(const RTCPSDESInfo& info, int item, size_t* len) {
    switch (item) {
    case 0: return info.GetName(len);
    case 1: return info.GetEMail(len);
    case 2: return info.GetLocation(len);
    case 3: return info.GetPhone(len);
    case 4: return info.GetTool(len);
    default: return info.GetNote(len);
    }
}
} // namespace

int RTCPPacketBuilder::SetLocalName(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kName, s, len); }
int RTCPPacketBuilder::SetLocalEMail(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kEMail, s, len); }
int RTCPPacketBuilder::SetLocalLocation(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kLocation, s, len); }
int RTCPPacketBuilder::SetLocalPhone(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kPhone, s, len); }
int RTCPPacketBuilder::SetLocalTool(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kTool, s, len); }
int RTCPPacketBuilder::SetLocalNote(const void* s, size_t len) { return SetOwnItem(m_ownSDES, kNote, s, len); }

void RTCPPacketBuilder::ClearAllSourceFlags() {
    if (m_sources.GotoFirstSource()) {
        do {
            m_sources.GetCurrentSourceInfo()->SetProcessedInRTCP(false);
        } while (m_sources.GotoNextSource());
    }
}

void RTCPPacketBuilder::ClearAllSDESFlags() { m_ownSDES.ClearFlags(); }

uint32_t RTCPPacketBuilder::OwnSSRC() const {
    return m_rtpPacketBuilder.IsInitialized() ? m_rtpPacketBuilder.GetSSRC() : 0;
}

bool RTCPPacketBuilder::OwnIsSender() const {
    const RTPSourceData* own = m_sources.GetOwnSourceInfo();
    return own != nullptr && own->IsSender();
}

int RTCPPacketBuilder::StartReport(RTCPCompoundPacketBuilder* pack, const RTPTime& now, uint32_t ssrc, bool sender) {
    if (!sender)
        return pack->StartReceiverReport(ssrc);

    uint32_t rtpTimestamp = 0;
    uint32_t packetCount = 0;
    uint32_t octetCount = 0;
    if (m_rtpPacketBuilder.IsInitialized()) {
        const double elapsed = (now - m_rtpPacketBuilder.GetPacketTime()).GetDouble() + m_transmissionDelay.GetDouble();
        const double ticks = m_timestampUnit > 0.0 ? elapsed / m_timestampUnit + 0.5 : 0.0;
        rtpTimestamp = m_rtpPacketBuilder.GetPacketTimestamp() + WrapToU32(ticks);
        packetCount = m_rtpPacketBuilder.GetPacketCount();
        octetCount = m_rtpPacketBuilder.GetPayloadOctetCount();
    }
    return pack->StartSenderReport(ssrc, now.GetNTPTime(), rtpTimestamp, packetCount, octetCount);
}

int RTCPPacketBuilder::BuildNextPacket(RTCPCompoundPacket** packet) {
    if (!m_init)
        return ERR_RTP_RTCPPACKETBUILDER_NOTINIT;
    *packet = nullptr;

    auto* pack =
        RTPNew<RTCPCompoundPacketBuilder>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPCOMPOUNDPACKET, GetMemoryManager());
    if (pack == nullptr)
        return ERR_RTP_OUTOFMEM;

    auto fail = [&](int status) {
        RTPDelete(pack, GetMemoryManager());
        return status == ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT ? ERR_RTP_RTCPPACKETBUILDER_PACKETFILLEDTOOSOON
                                                                        : status;
    };

    int status = pack->InitBuild(m_maxPacketSize);
    if (status < 0) {
        RTPDelete(pack, GetMemoryManager());
        return status;
    }

    const bool sender = OwnIsSender();
    const uint32_t ssrc = OwnSSRC();
    const RTPTime now = m_clock->Now();

    status = StartReport(pack, now, ssrc, sender);
    if (status < 0)
        return fail(status);

    size_t cnameLen = 0;
    const uint8_t* cname = m_ownSDES.GetCNAME(&cnameLen);
    status = pack->AddSDESSource(ssrc);
    if (status < 0)
        return fail(status);
    status = pack->AddSDESNormalItem(RTCPSDESPacket::CNAME, cname, static_cast<uint8_t>(cnameLen));
    if (status < 0)
        return fail(status);

    const int numSources = m_sources.GetTotalCount();
    bool full = false;
    bool atEnd = false;
    int added = 0;
    int skipped = 0;

    if (!m_sdesPassInProgress) {
        status = FillInReportBlocks(pack, now, numSources, &full, &added, &skipped, &atEnd);
        if (status < 0)
            return fail(status);
        if (full && added == 0)
            return fail(ERR_RTP_RTCPPACKETBUILDER_PACKETFILLEDTOOSOON);

        if (!full) {
            m_sdesPassInProgress = true;
            m_sdesPassCount++;
            ClearAllSourceFlags();
            for (int i = 0; i < kNumItems; i++)
                m_scheduled[i] = m_interval[i] > 0 && (m_sdesPassCount % m_interval[i]) == 0;

            bool processedAll = false;
            int itemCount = 0;
            status = FillInSDES(pack, &full, &processedAll, &itemCount);
            if (status < 0)
                return fail(status);
            if (processedAll) {
                m_sdesPassInProgress = false;
                ClearAllSDESFlags();
                if (!full && skipped > 0) {
                    int added2 = 0;
                    int skipped2 = 0;
                    status = FillInReportBlocks(pack, now, skipped, &full, &added2, &skipped2, &atEnd);
                    if (status < 0)
                        return fail(status);
                }
            }
        }
    } else {
        bool processedAll = false;
        int itemCount = 0;
        status = FillInSDES(pack, &full, &processedAll, &itemCount);
        if (status < 0)
            return fail(status);
        if (itemCount == 0)
            return fail(ERR_RTP_RTCPPACKETBUILDER_PACKETFILLEDTOOSOON);
        if (processedAll) {
            m_sdesPassInProgress = false;
            ClearAllSDESFlags();
            if (!full) {
                status = FillInReportBlocks(pack, now, numSources, &full, &added, &skipped, &atEnd);
                if (status < 0)
                    return fail(status);
                if (atEnd)
                    ClearAllSourceFlags();
            }
        }
    }

    status = pack->EndBuild();
    if (status < 0)
        return fail(status);

    *packet = pack;
    m_firstPacket = false;
    m_prevBuildTime = now;
    return 0;
}

int RTCPPacketBuilder::FillInReportBlocks(RTCPCompoundPacketBuilder* pack, const RTPTime& now, int limit, bool* full,
                                          int* added, int* skipped, bool* atEnd) {
    *full = false;
    *added = 0;
    *skipped = 0;
    *atEnd = false;

    bool stoppedEarly = false;
    auto eligible = [&](const RTPSourceData* src) {
        if (src->IsOwnSSRC() || src->IsCSRC() || !src->GetStats().HasSentData())
            return false;
        return m_firstPacket || src->GetStats().GetLastRTPPacketTime() > m_prevBuildTime;
    };

    bool more = m_sources.GotoFirstSource();
    while (more) {
        RTPSourceData* src = m_sources.GetCurrentSourceInfo();
        if (!eligible(src)) {
            more = m_sources.GotoNextSource();
            continue;
        }
        if (src->IsProcessedInRTCP()) {
            (*skipped)++;
            more = m_sources.GotoNextSource();
            continue;
        }

        const RTPSourceStats& stats = src->GetStats();
        const uint32_t expected = stats.GetExtendedHighestSequenceNumber() - stats.GetSavedExtendedSequenceNumber();
        const uint32_t received = stats.GetNumPacketsReceivedInInterval();
        uint8_t fraction = 0;
        // No packet expected in the interval (expected == 0) means nothing was lost;
        // the division would be 0/0.
        if (expected > 0 && expected >= received) {
            const double lost = static_cast<double>(expected - received) / static_cast<double>(expected) * 256.0;
            fraction = static_cast<uint8_t>(static_cast<uint32_t>(lost) & 0xFF);
        }
        const uint32_t lostPackets =
            stats.GetExtendedHighestSequenceNumber() - stats.GetBaseSequenceNumber() - stats.GetNumPacketsReceived();

        uint32_t lsr = 0;
        uint32_t dlsr = 0;
        const RTCPSenderReportInfo& sr = src->GetSenderReport();
        if (sr.hasInfo) {
            lsr = ((sr.ntpMSW & 0xFFFF) << 16) | ((sr.ntpLSW >> 16) & 0xFFFF);
            dlsr = ClampToU32((now - sr.receiveTime).GetDouble() * 65536.0);
        }

        const int status = pack->AddReportBlock(src->GetSSRC(), fraction, static_cast<int32_t>(lostPackets),
                                                stats.GetExtendedHighestSequenceNumber(), stats.GetJitter(), lsr, dlsr);
        if (status == ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT) {
            *full = true;
            stoppedEarly = true;
            break;
        }
        if (status < 0)
            return status;

        static_cast<RTPInternalSourceData*>(src)->Stats().StartNewInterval();
        src->SetProcessedInRTCP(true);
        (*added)++;
        if (*added >= limit) {
            stoppedEarly = true;
            more = m_sources.GotoNextSource();
            break;
        }
        more = m_sources.GotoNextSource();
    }

    if (!stoppedEarly) {
        *atEnd = true;
        return 0;
    }

    // Does anyone still wait for a report block after this packet? When full, the
    // search starts at the source that did not fit.
    while (more) {
        const RTPSourceData* src = m_sources.GetCurrentSourceInfo();
        if (eligible(src) && !src->IsProcessedInRTCP())
            return 0;
        more = m_sources.GotoNextSource();
    }
    *atEnd = true;
    return 0;
}

int RTCPPacketBuilder::FillInSDES(RTCPCompoundPacketBuilder* pack, bool* full, bool* processedAll, int* added) {
    *full = false;
    *processedAll = false;
    *added = 0;
    for (int i = 0; i < kNumItems; i++) {
        if (!m_scheduled[i] || m_ownSDES.processed[i])
            continue;
        size_t len = 0;
        const uint8_t* data = GetOwnItem(m_ownSDES, i, &len);
        const int status = pack->AddSDESNormalItem(kItemTypes[i], data, static_cast<uint8_t>(len));
        if (status == ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT) {
            *full = true;
            return 0;
        }
        (*added)++;
        m_ownSDES.processed[i] = true;
    }
    *processedAll = true;
    return 0;
}

int RTCPPacketBuilder::BuildBYEPacket(RTCPCompoundPacket** packet, const void* reason, size_t reasonLength,
                                      bool useSRifPossible) {
    if (!m_init)
        return ERR_RTP_RTCPPACKETBUILDER_NOTINIT;
    *packet = nullptr;

    auto* pack =
        RTPNew<RTCPCompoundPacketBuilder>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPCOMPOUNDPACKET, GetMemoryManager());
    if (pack == nullptr)
        return ERR_RTP_OUTOFMEM;
    auto fail = [&](int status) {
        RTPDelete(pack, GetMemoryManager());
        return status == ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT ? ERR_RTP_RTCPPACKETBUILDER_PACKETFILLEDTOOSOON
                                                                        : status;
    };

    int status = pack->InitBuild(m_maxPacketSize);
    if (status < 0) {
        RTPDelete(pack, GetMemoryManager());
        return status;
    }

    uint32_t ssrc = OwnSSRC();
    const RTPTime now = m_clock->Now();
    status = StartReport(pack, now, ssrc, useSRifPossible && OwnIsSender());
    if (status < 0)
        return fail(status);

    size_t cnameLen = 0;
    const uint8_t* cname = m_ownSDES.GetCNAME(&cnameLen);
    status = pack->AddSDESSource(ssrc);
    if (status < 0)
        return fail(status);
    status = pack->AddSDESNormalItem(RTCPSDESPacket::CNAME, cname, static_cast<uint8_t>(cnameLen));
    if (status < 0)
        return fail(status);

    if (reasonLength > kMaxItemLength)
        reasonLength = kMaxItemLength;
    status = pack->AddBYEPacket(&ssrc, 1, reason, static_cast<uint8_t>(reasonLength));
    if (status < 0)
        return fail(status);

    status = pack->EndBuild();
    if (status < 0)
        return fail(status);
    *packet = pack;
    return 0;
}

} // namespace qvrtp
