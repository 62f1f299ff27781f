#include "transport/rtp/RTPSourceData.h"

#include <cmath>
#include <cstring>

#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPAddress.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPSources.h"

namespace qvrtp {

namespace {
// Largest SDES item and BYE reason the wire can carry (one length octet).
constexpr size_t kMaxSDESItemLength = 255;
// Timestamp differences of this size or more are read as a wrap the other way.
constexpr uint32_t kTimestampWrapLimit = 0x10000000u;
// Jitter is sent as a 32-bit field; a hostile clock or timestamp unit must not
// push the accumulator beyond what that field holds.
constexpr double kMaxJitter = 4294967295.0;

double Seconds(const RTPTime& t) { return t.GetDouble(); }
} // namespace

RTPSourceStats::RTPSourceStats()
    : m_sentData(false), m_packetsReceived(0), m_numCycles(0), m_baseSeqNr(0), m_extHighestSeqNr(0),
      m_prevExtHighestSeqNr(0), m_jitter(0), m_prevTimestamp(0), m_djitter(0.0), m_newPackets(0), m_savedExtSeqNr(0),
      m_probationSeqNr(0), m_probationCount(0) {}

void RTPSourceStats::ProcessPacket(RTPPacket* packet, const RTPTime& receiveTime, double timestampUnit, bool ownPacket,
                                   bool* accept, bool applyProbation, bool* onProbation) {
    const uint16_t seq = static_cast<uint16_t>(packet->GetExtendedSequenceNumber() & 0xFFFF);
    *onProbation = false;

    if (!m_sentData) {
        if (applyProbation) {
            if (m_probationCount == 0) {
                m_probationCount = 2;
                m_probationSeqNr = seq;
                *accept = false;
                *onProbation = true;
                m_lastMessageTime = receiveTime;
                return;
            }
            if (seq == static_cast<uint16_t>(m_probationSeqNr + 1)) {
                m_probationSeqNr = seq;
                m_probationCount--;
            } else {
                m_probationCount = 2;
                m_probationSeqNr = seq;
            }
            if (m_probationCount > 0) {
                *accept = false;
                *onProbation = true;
                m_lastMessageTime = receiveTime;
                return;
            }
        }

        // First accepted packet.
        *accept = true;
        m_sentData = true;
        m_packetsReceived++;
        m_newPackets++;
        if (seq == 0) {
            m_baseSeqNr = 0xFFFF;
            m_numCycles = 0x10000;
        } else {
            m_baseSeqNr = static_cast<uint32_t>(seq) - 1;
        }
        m_extHighestSeqNr = m_baseSeqNr + 1;
        packet->SetExtendedSequenceNumber(m_extHighestSeqNr);
        m_prevExtHighestSeqNr = m_baseSeqNr;
        m_savedExtSeqNr = m_baseSeqNr;
        m_prevPacketTime = receiveTime;
        m_lastMessageTime = receiveTime;
        if (!ownPacket)
            m_lastRTPPacketTime = receiveTime;
        m_prevTimestamp = packet->GetTimestamp();
        return;
    }

    *accept = true;
    m_packetsReceived++;
    m_newPackets++;

    const uint16_t h = static_cast<uint16_t>(m_extHighestSeqNr & 0xFFFF);
    uint32_t ext;
    if (seq >= h) {
        ext = m_numCycles + seq;
        m_prevExtHighestSeqNr = m_extHighestSeqNr;
        m_extHighestSeqNr = ext;
    } else {
        const uint16_t forward = static_cast<uint16_t>(seq - h);
        const uint16_t backward = static_cast<uint16_t>(h - seq);
        if (forward < backward) {
            m_numCycles += 0x10000;
            ext = m_numCycles + seq;
            m_prevExtHighestSeqNr = m_extHighestSeqNr;
            m_extHighestSeqNr = ext;
        } else {
            ext = m_numCycles + seq;
        }
    }
    packet->SetExtendedSequenceNumber(ext);

    if (timestampUnit > 0.0) {
        const uint32_t ts = packet->GetTimestamp();
        // Timestamp difference as a signed value: a large step either way is a wrap of
        // the 32-bit counter in the other direction.
        double tsDiff;
        if (ts >= m_prevTimestamp) {
            const uint32_t up = ts - m_prevTimestamp;
            tsDiff = up < kTimestampWrapLimit ? static_cast<double>(up) : -(4294967296.0 - static_cast<double>(up));
        } else {
            const uint32_t down = m_prevTimestamp - ts;
            tsDiff = down < kTimestampWrapLimit ? -static_cast<double>(down) : 4294967296.0 - static_cast<double>(down);
        }

        const double arrival = (Seconds(receiveTime) - Seconds(m_prevPacketTime)) / timestampUnit;
        const double d = arrival - tsDiff;
        if (std::isfinite(d)) {
            m_djitter += (std::fabs(d) - m_djitter) / 16.0;
            if (!(m_djitter >= 0.0))
                m_djitter = 0.0;
            if (m_djitter > kMaxJitter)
                m_djitter = kMaxJitter;
            m_jitter = static_cast<uint32_t>(m_djitter);
        }
    } else {
        m_djitter = 0.0;
        m_jitter = 0;
    }

    m_prevPacketTime = receiveTime;
    m_prevTimestamp = packet->GetTimestamp();
    m_lastMessageTime = receiveTime;
    if (!ownPacket)
        m_lastRTPPacketTime = receiveTime;
}

RTPSourceData::RTPSourceData(uint32_t ssrc, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), m_queuedBytes(0), m_ssrc(ssrc), m_ownSSRC(false), m_isCSRC(false), m_timestampUnit(-1.0),
      m_receivedBYE(false), m_validated(false), m_processedInRTCP(false), m_isSender(false), m_sdesInfo(mgr),
      m_isRTPAddrSet(false), m_isRTCPAddrSet(false), m_rtpAddr(nullptr), m_rtcpAddr(nullptr), m_byeReason(nullptr),
      m_byeReasonLen(0) {}

RTPSourceData::~RTPSourceData() {
    FlushPackets();
    RTPDeleteBuffer(GetMemoryManager(), m_byeReason);
    RTPDelete(m_rtpAddr, GetMemoryManager());
    RTPDelete(m_rtcpAddr, GetMemoryManager());
}

RTPPacket* RTPSourceData::GetNextPacket() {
    if (!m_validated || m_packetList.empty())
        return nullptr;
    RTPPacket* p = m_packetList.front();
    m_packetList.pop_front();
    m_queuedBytes -= p->GetPacketLength();
    return p;
}

void RTPSourceData::FlushPackets() {
    for (RTPPacket* p : m_packetList)
        RTPDelete(p, GetMemoryManager());
    m_packetList.clear();
    m_queuedBytes = 0;
}

int64_t RTPSourceData::INF_GetPacketsLost() const {
    return static_cast<int64_t>(m_stats.GetExtendedHighestSequenceNumber()) -
           static_cast<int64_t>(m_stats.GetBaseSequenceNumber()) -
           static_cast<int64_t>(m_stats.GetNumPacketsReceived());
}

double RTPSourceData::INF_GetEstimatedTimestampUnit() const {
    if (!m_prevSR.hasInfo || !m_sr.hasInfo)
        return -1.0;
    const RTPTime t1(RTPNTPTime(m_prevSR.ntpMSW, m_prevSR.ntpLSW));
    const RTPTime t2(RTPNTPTime(m_sr.ntpMSW, m_sr.ntpLSW));
    if (t1.IsZero() || t2.IsZero() || !(t1 < t2))
        return -1.0;
    const uint32_t ticks = m_sr.rtpTimestamp - m_prevSR.rtpTimestamp;
    // Two reports with the same RTP timestamp say nothing about the unit; dividing
    // would make it infinite and every jitter sample meaningless.
    if (ticks == 0)
        return -1.0;
    return (Seconds(t2) - Seconds(t1)) / static_cast<double>(ticks);
}

RTPTime RTPSourceData::INF_GetRoundtripTime() const {
    if (!m_rr.hasInfo || (m_rr.lsr == 0 && m_rr.dlsr == 0))
        return RTPTime(0, 0);
    const RTPNTPTime recv = m_rr.receiveTime.GetNTPTime();
    const uint32_t middle = ((recv.GetMSW() & 0xFFFF) << 16) | ((recv.GetLSW() >> 16) & 0xFFFF);
    const uint32_t rtt = middle - m_rr.lsr - m_rr.dlsr;
    return RTPTime(static_cast<double>(rtt) / 65536.0);
}

RTPInternalSourceData::RTPInternalSourceData(uint32_t ssrc, int probationType, RTPMemoryManager* mgr)
    : RTPSourceData(ssrc, mgr), m_probationType(probationType) {}

int RTPInternalSourceData::ProcessRTPPacket(RTPPacket* packet, const RTPTime& receiveTime, bool* stored,
                                            bool mayStore) {
    *stored = false;
    if (m_probationType != RTPSources::ProbationNone && m_probationType != RTPSources::ProbationDrop &&
        m_probationType != RTPSources::ProbationKeep)
        return ERR_RTP_SOURCES_INVALIDPROBATIONTYPE;

    double unit = m_timestampUnit;
    if (unit <= 0.0)
        unit = INF_GetEstimatedTimestampUnit();

    const bool applyProbation = !m_validated && m_probationType != RTPSources::ProbationNone;
    bool accept = false;
    bool onProbation = false;
    m_stats.ProcessPacket(packet, receiveTime, unit, m_ownSSRC, &accept, applyProbation, &onProbation);

    if (m_probationType == RTPSources::ProbationKeep) {
        if (!accept && !onProbation)
            return 0;
    } else if (!accept) {
        return 0;
    }

    if (accept) {
        m_validated = true;
        if (!m_ownSSRC)
            m_isSender = true;
    }

    if (!m_validated && !mayStore)
        return 0;

    if (m_packetList.empty()) {
        m_packetList.push_back(packet);
        m_queuedBytes += packet->GetPacketLength();
        *stored = true;
        return 0;
    }

    if (!m_validated && m_packetList.size() >= kMaxProbationPackets) {
        RTPPacket* lowest = m_packetList.front();
        m_packetList.pop_front();
        m_queuedBytes -= lowest->GetPacketLength();
        RTPDelete(lowest, GetMemoryManager());
    }

    const uint32_t ext = packet->GetExtendedSequenceNumber();
    auto it = m_packetList.end();
    while (it != m_packetList.begin()) {
        auto prev = std::prev(it);
        const uint32_t queued = (*prev)->GetExtendedSequenceNumber();
        if (queued == ext)
            return 0; // duplicate: the caller deletes it
        if (queued < ext)
            break;
        it = prev;
    }
    m_packetList.insert(it, packet);
    m_queuedBytes += packet->GetPacketLength();
    *stored = true;
    return 0;
}

void RTPInternalSourceData::ProcessSenderInfo(const RTPNTPTime& ntpTime, uint32_t rtpTime, uint32_t packetCount,
                                              uint32_t octetCount, const RTPTime& receiveTime) {
    m_prevSR = m_sr;
    m_sr.hasInfo = true;
    m_sr.ntpMSW = ntpTime.GetMSW();
    m_sr.ntpLSW = ntpTime.GetLSW();
    m_sr.rtpTimestamp = rtpTime;
    m_sr.packetCount = packetCount;
    m_sr.octetCount = octetCount;
    m_sr.receiveTime = receiveTime;
    m_stats.SetLastMessageTime(receiveTime);
}

void RTPInternalSourceData::ProcessReportBlock(uint8_t fractionLost, int32_t lostPackets, uint32_t extHighestSeq,
                                               uint32_t jitter, uint32_t lsr, uint32_t dlsr,
                                               const RTPTime& receiveTime) {
    m_prevRR = m_rr;
    m_rr.hasInfo = true;
    m_rr.fractionLost = static_cast<double>(fractionLost) / 256.0;
    m_rr.packetsLost = lostPackets;
    m_rr.extHighestSeqNr = extHighestSeq;
    m_rr.jitter = jitter;
    m_rr.lsr = lsr;
    m_rr.dlsr = dlsr;
    m_rr.receiveTime = receiveTime;
    m_stats.SetLastMessageTime(receiveTime);
}

void RTPInternalSourceData::UpdateMessageTime(const RTPTime& receiveTime) { m_stats.SetLastMessageTime(receiveTime); }

int RTPInternalSourceData::ProcessSDESItem(uint8_t sdesId, const uint8_t* data, size_t itemLen,
                                           const RTPTime& receiveTime, bool* cnameCollis, bool* validated) {
    *cnameCollis = false;
    *validated = false;
    m_stats.SetLastMessageTime(receiveTime);
    if (itemLen > kMaxSDESItemLength)
        return ERR_RTP_SDES_LENGTHTOOBIG;

    size_t curLen = 0;
    switch (sdesId) {
    case RTCPSDESPacket::CNAME: {
        const uint8_t* cur = m_sdesInfo.GetCNAME(&curLen);
        if (curLen == 0) {
            if (itemLen == 0)
                return 0;
            m_sdesInfo.SetCNAME(data, itemLen);
            if (!m_validated) {
                m_validated = true;
                *validated = true;
            }
        } else if (curLen != itemLen || std::memcmp(cur, data, itemLen) != 0) {
            *cnameCollis = true;
        }
        return 0;
    }
    case RTCPSDESPacket::NAME:
        m_sdesInfo.GetName(&curLen);
        if (curLen == 0)
            return m_sdesInfo.SetName(data, itemLen);
        return 0;
    case RTCPSDESPacket::EMAIL:
        m_sdesInfo.GetEMail(&curLen);
        if (curLen == 0)
            return m_sdesInfo.SetEMail(data, itemLen);
        return 0;
    case RTCPSDESPacket::PHONE: return m_sdesInfo.SetPhone(data, itemLen);
    case RTCPSDESPacket::LOC: return m_sdesInfo.SetLocation(data, itemLen);
    case RTCPSDESPacket::TOOL:
        m_sdesInfo.GetTool(&curLen);
        if (curLen == 0)
            return m_sdesInfo.SetTool(data, itemLen);
        return 0;
    case RTCPSDESPacket::NOTE: m_stats.SetLastNoteTime(receiveTime); return m_sdesInfo.SetNote(data, itemLen);
    default: return ERR_RTP_SOURCES_ILLEGALSDESTYPE;
    }
}

int RTPInternalSourceData::ProcessPrivateSDESItem(const uint8_t* prefix, size_t prefixLen, const uint8_t* value,
                                                  size_t valueLen, const RTPTime& receiveTime) {
    m_stats.SetLastMessageTime(receiveTime);
    if (prefixLen > kMaxSDESItemLength || valueLen > kMaxSDESItemLength)
        return ERR_RTP_SDES_LENGTHTOOBIG;
    const int status = m_sdesInfo.SetPrivateValue(prefix, prefixLen, value, valueLen);
    if (status == ERR_RTP_SDES_MAXPRIVITEMS)
        return 0; // a full prefix table only drops the item
    return status;
}

int RTPInternalSourceData::ProcessBYEPacket(const uint8_t* reason, size_t reasonLen, const RTPTime& receiveTime) {
    if (reasonLen > kMaxSDESItemLength)
        reasonLen = kMaxSDESItemLength;
    RTPDeleteBuffer(GetMemoryManager(), m_byeReason);
    m_byeReason = nullptr;
    m_byeReasonLen = 0;
    if (reasonLen > 0 && reason != nullptr) {
        m_byeReason = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_SOURCEDATA, reasonLen);
        if (m_byeReason == nullptr)
            return ERR_RTP_OUTOFMEM;
        std::memcpy(m_byeReason, reason, reasonLen);
        m_byeReasonLen = reasonLen;
    }
    m_receivedBYE = true;
    m_byeTime = receiveTime;
    m_stats.SetLastMessageTime(receiveTime);
    return 0;
}

int RTPInternalSourceData::SetRTPDataAddress(const RTPAddress* a) {
    RTPDelete(m_rtpAddr, GetMemoryManager());
    m_rtpAddr = nullptr;
    if (a != nullptr) {
        m_rtpAddr = a->CreateCopy(GetMemoryManager());
        if (m_rtpAddr == nullptr)
            return ERR_RTP_OUTOFMEM;
    }
    m_isRTPAddrSet = true;
    return 0;
}

int RTPInternalSourceData::SetRTCPDataAddress(const RTPAddress* a) {
    RTPDelete(m_rtcpAddr, GetMemoryManager());
    m_rtcpAddr = nullptr;
    if (a != nullptr) {
        m_rtcpAddr = a->CreateCopy(GetMemoryManager());
        if (m_rtcpAddr == nullptr)
            return ERR_RTP_OUTOFMEM;
    }
    m_isRTCPAddrSet = true;
    return 0;
}

void RTPInternalSourceData::ClearNote() { m_sdesInfo.SetNote(nullptr, 0); }

} // namespace qvrtp
