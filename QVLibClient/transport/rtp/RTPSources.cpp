#include "transport/rtp/RTPSources.h"

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
#include "transport/rtp/RTPAddress.h"
#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPTransmitter.h"

namespace qvrtp {

unsigned int RTPSources_GetHashIndex(const uint32_t& ssrc) { return ssrc % RTPSources::kHashSize; }

RTPSources::RTPSources(ProbationType probationType, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), m_sourcelist(mgr, RTPMEM_TYPE_CLASS_HASHELEMENT), m_sendercount(0), m_totalcount(0),
      m_activecount(0), m_probationType(probationType), m_owndata(nullptr), m_maxSources(kDefaultMaxSources),
      m_queuedBytes(0), m_clock(&RTPClock::System()) {}

RTPSources::~RTPSources() { Clear(); }

void RTPSources::SetClock(const RTPClock* clock) { m_clock = clock ? clock : &RTPClock::System(); }

void RTPSources::Clear() {
    for (m_sourcelist.GotoFirstElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoNextElement())
        RTPDelete(m_sourcelist.GetCurrentElement(), GetMemoryManager());
    m_sourcelist.Clear();
    m_sendercount = 0;
    m_totalcount = 0;
    m_activecount = 0;
    m_owndata = nullptr;
    m_queuedBytes = 0;
}

int RTPSources::CreateOwnSSRC(uint32_t ssrc) {
    if (m_owndata != nullptr)
        return ERR_RTP_SOURCES_ALREADYHAVEOWNSSRC;
    if (GotEntry(ssrc))
        return ERR_RTP_SOURCES_SSRCEXISTS;

    auto* entry = RTPNew<RTPInternalSourceData>(GetMemoryManager(), RTPMEM_TYPE_CLASS_SOURCEDATA, ssrc,
                                                static_cast<int>(m_probationType), GetMemoryManager());
    if (entry == nullptr)
        return ERR_RTP_OUTOFMEM;
    const int status = m_sourcelist.AddElement(ssrc, entry);
    if (status < 0) {
        RTPDelete(entry, GetMemoryManager());
        return status;
    }
    entry->SetOwnSSRC();
    // Null addresses mark "sent by this session"; setting them allocates nothing.
    entry->SetRTPDataAddress(nullptr);
    entry->SetRTCPDataAddress(nullptr);
    m_owndata = entry;
    m_totalcount++;
    m_activecount++;
    OnNewSource(entry);
    return 0;
}

int RTPSources::DeleteOwnSSRC() {
    if (m_owndata == nullptr)
        return ERR_RTP_SOURCES_DONTHAVEOWNSSRC;
    RTPInternalSourceData* own = m_owndata;
    const uint32_t ssrc = own->GetSSRC();
    m_sourcelist.DeleteElement(ssrc);
    m_totalcount--;
    if (own->IsSender())
        m_sendercount--;
    if (own->IsActive())
        m_activecount--;
    m_queuedBytes -= own->GetQueuedBytes();
    m_owndata = nullptr;
    OnRemoveSource(own);
    RTPDelete(own, GetMemoryManager());
    return 0;
}

void RTPSources::SentRTPPacket() {
    if (m_owndata == nullptr)
        return;
    const RTPTime now = m_clock->Now();
    if (!m_owndata->IsSender())
        m_sendercount++;
    m_owndata->SetSender(true);
    m_owndata->Stats().SetLastRTPPacketTime(now);
    m_owndata->Stats().SetLastMessageTime(now);
}

bool RTPSources::GotEntry(uint32_t ssrc) { return m_sourcelist.HasElement(ssrc); }

int RTPSources::ProcessRawPacket(RTPRawPacket* rawPacket, RTPTransmitter* transmitter, bool acceptOwnPackets) {
    RTPTransmitter* list[1] = {transmitter};
    return ProcessRawPacket(rawPacket, list, 1, acceptOwnPackets);
}

int RTPSources::ProcessRawPacket(RTPRawPacket* rawPacket, RTPTransmitter* transmitters[], int numTransmitters,
                                 bool acceptOwnPackets) {
    const RTPAddress* sender = rawPacket->GetSenderAddress();
    bool own = false;
    for (int i = 0; i < numTransmitters && !own; i++) {
        if (transmitters[i] != nullptr && transmitters[i]->ComesFromThisTransmitter(sender))
            own = true;
    }
    if (own) {
        if (!acceptOwnPackets)
            return 0;
        sender = nullptr;
    }

    if (rawPacket->IsRTP()) {
        auto* packet =
            RTPNew<RTPPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTPPACKET, *rawPacket, GetMemoryManager());
        if (packet == nullptr)
            return ERR_RTP_OUTOFMEM;
        const int perr = packet->GetCreationError();
        if (perr < 0) {
            RTPDelete(packet, GetMemoryManager());
            return perr == ERR_RTP_PACKET_INVALIDPACKET ? 0 : perr;
        }
        bool stored = false;
        const int status = ProcessRTPPacket(packet, rawPacket->GetReceiveTime(), sender, &stored);
        if (!stored)
            RTPDelete(packet, GetMemoryManager());
        return status;
    }

    auto* compound = RTPNew<RTCPCompoundPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTCPCOMPOUNDPACKET, *rawPacket,
                                                GetMemoryManager());
    if (compound == nullptr)
        return ERR_RTP_OUTOFMEM;
    const int cerr = compound->GetCreationError();
    if (cerr < 0) {
        RTPDelete(compound, GetMemoryManager());
        return cerr == ERR_RTP_RTCPCOMPOUND_INVALIDPACKET ? 0 : cerr;
    }
    const int status = ProcessRTCPCompoundPacket(compound, rawPacket->GetReceiveTime(), sender);
    RTPDelete(compound, GetMemoryManager());
    return status;
}

bool RTPSources::EvictOneUnvalidated() {
    for (m_sourcelist.GotoFirstElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoNextElement()) {
        RTPInternalSourceData* entry = m_sourcelist.GetCurrentElement();
        if (entry->IsValidated() || entry->IsOwnSSRC())
            continue;
        m_sourcelist.DeleteCurrentElement();
        RemoveEntry(entry);
        return true;
    }
    return false;
}

// Caller has taken the entry out of the hash table already.
void RTPSources::RemoveEntry(RTPInternalSourceData* entry) {
    m_totalcount--;
    if (entry->IsSender())
        m_sendercount--;
    if (entry->IsActive())
        m_activecount--;
    m_queuedBytes -= entry->GetQueuedBytes();
    if (entry == m_owndata)
        m_owndata = nullptr;
    OnRemoveSource(entry);
    RTPDelete(entry, GetMemoryManager());
}

int RTPSources::ObtainSourceDataInternal(uint32_t ssrc, RTPInternalSourceData** entry, bool* created) {
    *created = false;
    *entry = nullptr;
    if (m_sourcelist.GotoElement(ssrc) >= 0) {
        *entry = m_sourcelist.GetCurrentElement();
        return 0;
    }
    if (static_cast<size_t>(m_totalcount) >= m_maxSources && !EvictOneUnvalidated())
        return 0; // full of validated members: the newcomer is dropped

    auto* n = RTPNew<RTPInternalSourceData>(GetMemoryManager(), RTPMEM_TYPE_CLASS_SOURCEDATA, ssrc,
                                            static_cast<int>(m_probationType), GetMemoryManager());
    if (n == nullptr)
        return ERR_RTP_OUTOFMEM;
    const int status = m_sourcelist.AddElement(ssrc, n);
    if (status < 0) {
        RTPDelete(n, GetMemoryManager());
        return status;
    }
    m_totalcount++;
    *entry = n;
    *created = true;
    return 0;
}

bool RTPSources::CheckCollision(RTPInternalSourceData* entry, const RTPAddress* sender, bool isRTP) {
    const bool thisSet = isRTP ? entry->IsRTPAddressSet() : entry->IsRTCPAddressSet();
    const RTPAddress* thisAddr = isRTP ? entry->GetRTPDataAddress() : entry->GetRTCPDataAddress();
    const bool otherSet = isRTP ? entry->IsRTCPAddressSet() : entry->IsRTPAddressSet();
    const RTPAddress* otherAddr = isRTP ? entry->GetRTCPDataAddress() : entry->GetRTPDataAddress();

    bool collision = false;
    if (thisSet) {
        if (thisAddr == nullptr)
            collision = sender != nullptr;
        else
            collision = !thisAddr->IsSameAddress(sender);
    } else {
        if (otherSet) {
            if (otherAddr == nullptr)
                collision = sender != nullptr;
            else
                collision = !otherAddr->IsFromSameHost(sender);
        }
        if (!collision) {
            if (isRTP)
                entry->SetRTPDataAddress(sender);
            else
                entry->SetRTCPDataAddress(sender);
        }
    }
    if (collision)
        OnSSRCCollision(entry, sender, isRTP);
    return collision;
}

void RTPSources::AfterStateChange(RTPInternalSourceData* entry, bool wasSender, bool wasActive) {
    if (entry->IsSender() != wasSender)
        m_sendercount += entry->IsSender() ? 1 : -1;
    if (entry->IsActive() != wasActive)
        m_activecount += entry->IsActive() ? 1 : -1;
}

int RTPSources::ProcessRTPPacket(RTPPacket* packet, const RTPTime& receiveTime, const RTPAddress* sender,
                                 bool* stored) {
    *stored = false;
    OnRTPPacket(packet, receiveTime, sender);

    const uint32_t ssrc = packet->GetSSRC();
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    int status = ObtainSourceDataInternal(ssrc, &entry, &created);
    if (status < 0)
        return status;
    if (entry == nullptr)
        return 0;
    if (created) {
        status = entry->SetRTPDataAddress(sender);
        if (status < 0)
            return status;
    } else if (CheckCollision(entry, sender, true)) {
        return 0;
    }

    const bool wasSender = entry->IsSender();
    const bool wasActive = entry->IsActive();
    const size_t before = entry->GetQueuedBytes();
    const bool mayStore = entry->IsValidated() || m_queuedBytes + packet->GetPacketLength() <= kMaxQueuedBytes;
    status = entry->ProcessRTPPacket(packet, receiveTime, stored, mayStore);
    m_queuedBytes = m_queuedBytes - before + entry->GetQueuedBytes();
    if (status < 0)
        return status;
    AfterStateChange(entry, wasSender, wasActive);
    if (created)
        OnNewSource(entry);

    if (entry->IsValidated()) {
        const int csrcCount = packet->GetCSRCCount();
        for (int i = 0; i < csrcCount; i++) {
            const uint32_t csrc = packet->GetCSRC(i);
            RTPInternalSourceData* c = nullptr;
            bool cCreated = false;
            status = ObtainSourceDataInternal(csrc, &c, &cCreated);
            if (status < 0)
                return status;
            if (c == nullptr)
                continue;
            if (cCreated) {
                c->SetCSRC();
                m_activecount++;
                OnNewSource(c);
            } else if (!c->IsCSRC() && !c->IsOwnSSRC()) {
                // Mark it a contributor unless the mixer's address collides with its own.
                const RTPAddress* addr = c->GetRTPDataAddress();
                const bool collides =
                    c->IsRTPAddressSet() && (addr == nullptr ? sender != nullptr : !addr->IsSameAddress(sender));
                if (!collides) {
                    const bool wasActiveC = c->IsActive();
                    c->SetCSRC();
                    if (!wasActiveC && c->IsActive())
                        m_activecount++;
                }
            }
        }
    }
    return 0;
}

int RTPSources::GetRTCPSourceData(uint32_t ssrc, const RTPAddress* sender, RTPInternalSourceData** entry,
                                  bool* created) {
    int status = ObtainSourceDataInternal(ssrc, entry, created);
    if (status < 0 || *entry == nullptr)
        return status;
    if (*created) {
        status = (*entry)->SetRTCPDataAddress(sender);
        if (status < 0)
            return status;
    } else if (CheckCollision(*entry, sender, false)) {
        *entry = nullptr;
    }
    return 0;
}

int RTPSources::ProcessRTCPSenderInfo(uint32_t ssrc, const RTPNTPTime& ntpTime, uint32_t rtpTime, uint32_t packetCount,
                                      uint32_t octetCount, const RTPTime& receiveTime, const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    const int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;
    entry->ProcessSenderInfo(ntpTime, rtpTime, packetCount, octetCount, receiveTime);
    if (created)
        OnNewSource(entry);
    return 0;
}

int RTPSources::ProcessRTCPReportBlock(uint32_t ssrc, uint8_t fractionLost, int32_t lostPackets, uint32_t extHighestSeq,
                                       uint32_t jitter, uint32_t lsr, uint32_t dlsr, const RTPTime& receiveTime,
                                       const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    const int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;
    entry->ProcessReportBlock(fractionLost, lostPackets, extHighestSeq, jitter, lsr, dlsr, receiveTime);
    if (created)
        OnNewSource(entry);
    return 0;
}

int RTPSources::ProcessSDESNormalItem(uint32_t ssrc, int type, size_t itemLength, const void* itemData,
                                      const RTPTime& receiveTime, const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;

    const bool wasSender = entry->IsSender();
    const bool wasActive = entry->IsActive();
    bool cnameCollision = false;
    bool validated = false;
    status = entry->ProcessSDESItem(static_cast<uint8_t>(type), static_cast<const uint8_t*>(itemData), itemLength,
                                    receiveTime, &cnameCollision, &validated);
    AfterStateChange(entry, wasSender, wasActive);
    if (created)
        OnNewSource(entry);
    if (cnameCollision)
        OnCNAMECollision(entry, sender, static_cast<const uint8_t*>(itemData), itemLength);
    return status;
}

int RTPSources::ProcessSDESPrivateItem(uint32_t ssrc, size_t prefixLength, const void* prefixData, size_t valueLength,
                                       const void* valueData, const RTPTime& receiveTime, const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;
    status = entry->ProcessPrivateSDESItem(static_cast<const uint8_t*>(prefixData), prefixLength,
                                           static_cast<const uint8_t*>(valueData), valueLength, receiveTime);
    if (created)
        OnNewSource(entry);
    return status;
}

int RTPSources::ProcessBYE(uint32_t ssrc, size_t reasonLength, const void* reasonData, const RTPTime& receiveTime,
                           const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;
    if (entry->IsOwnSSRC())
        return 0;

    const bool wasSender = entry->IsSender();
    const bool wasActive = entry->IsActive();
    status = entry->ProcessBYEPacket(static_cast<const uint8_t*>(reasonData), reasonLength, receiveTime);
    AfterStateChange(entry, wasSender, wasActive);
    if (created)
        OnNewSource(entry);
    if (status < 0)
        return status;
    OnBYEPacket(entry);
    return 0;
}

int RTPSources::UpdateReceiveTime(uint32_t ssrc, const RTPTime& receiveTime, const RTPAddress* sender) {
    RTPInternalSourceData* entry = nullptr;
    bool created = false;
    const int status = GetRTCPSourceData(ssrc, sender, &entry, &created);
    if (status < 0 || entry == nullptr)
        return status;
    entry->UpdateMessageTime(receiveTime);
    if (created)
        OnNewSource(entry);
    return 0;
}

int RTPSources::ProcessRTCPCompoundPacket(RTCPCompoundPacket* compound, const RTPTime& receiveTime,
                                          const RTPAddress* sender) {
    OnRTCPCompoundPacket(compound, receiveTime, sender);

    compound->GotoFirstPacket();
    for (RTCPPacket* p = compound->GetNextPacket(); p != nullptr; p = compound->GetNextPacket()) {
        if (!p->IsKnownFormat()) {
            OnUnknownPacketFormat(p, receiveTime, sender);
            continue;
        }
        int status = 0;
        switch (p->GetPacketType()) {
        case RTCPPacket::SR: {
            auto* sr = static_cast<RTCPSRPacket*>(p);
            const uint32_t senderSSRC = sr->GetSenderSSRC();
            status = ProcessRTCPSenderInfo(senderSSRC, sr->GetNTPTimestamp(), sr->GetRTPTimestamp(),
                                           sr->GetSenderPacketCount(), sr->GetSenderOctetCount(), receiveTime, sender);
            if (status < 0)
                return status;
            bool aboutUs = false;
            if (m_owndata != nullptr) {
                const uint32_t own = m_owndata->GetSSRC();
                for (int i = 0; i < sr->GetReceptionReportCount(); i++) {
                    if (sr->GetSSRC(i) != own)
                        continue;
                    aboutUs = true;
                    status = ProcessRTCPReportBlock(senderSSRC, sr->GetFractionLost(i), sr->GetLostPacketCount(i),
                                                    sr->GetExtendedHighestSequenceNumber(i), sr->GetJitter(i),
                                                    sr->GetLSR(i), sr->GetDLSR(i), receiveTime, sender);
                    if (status < 0)
                        return status;
                }
            }
            if (!aboutUs)
                status = UpdateReceiveTime(senderSSRC, receiveTime, sender);
            break;
        }
        case RTCPPacket::RR: {
            auto* rr = static_cast<RTCPRRPacket*>(p);
            const uint32_t senderSSRC = rr->GetSenderSSRC();
            bool aboutUs = false;
            if (m_owndata != nullptr) {
                const uint32_t own = m_owndata->GetSSRC();
                for (int i = 0; i < rr->GetReceptionReportCount(); i++) {
                    if (rr->GetSSRC(i) != own)
                        continue;
                    aboutUs = true;
                    status = ProcessRTCPReportBlock(senderSSRC, rr->GetFractionLost(i), rr->GetLostPacketCount(i),
                                                    rr->GetExtendedHighestSequenceNumber(i), rr->GetJitter(i),
                                                    rr->GetLSR(i), rr->GetDLSR(i), receiveTime, sender);
                    if (status < 0)
                        return status;
                }
            }
            if (!aboutUs)
                status = UpdateReceiveTime(senderSSRC, receiveTime, sender);
            break;
        }
        case RTCPPacket::SDES: {
            auto* sdes = static_cast<RTCPSDESPacket*>(p);
            for (bool chunk = sdes->GotoFirstChunk(); chunk && status >= 0; chunk = sdes->GotoNextChunk()) {
                const uint32_t ssrc = sdes->GetChunkSSRC();
                if (!sdes->GotoFirstItem()) {
                    status = UpdateReceiveTime(ssrc, receiveTime, sender);
                    continue;
                }
                do {
                    const int type = sdes->GetItemType();
                    if (type >= RTCPSDESPacket::CNAME && type <= RTCPSDESPacket::NOTE) {
                        status = ProcessSDESNormalItem(ssrc, type, sdes->GetItemLength(), sdes->GetItemData(),
                                                       receiveTime, sender);
                    } else if (type == RTCPSDESPacket::PRIV) {
                        status = ProcessSDESPrivateItem(ssrc, sdes->GetPRIVPrefixLength(), sdes->GetPRIVPrefixData(),
                                                        sdes->GetPRIVValueLength(), sdes->GetPRIVValueData(),
                                                        receiveTime, sender);
                    } else {
                        status = ERR_RTP_SOURCES_ILLEGALSDESTYPE;
                    }
                } while (status >= 0 && sdes->GotoNextItem());
            }
            break;
        }
        case RTCPPacket::BYE: {
            auto* bye = static_cast<RTCPBYEPacket*>(p);
            size_t reasonLen = 0;
            const uint8_t* reason = nullptr;
            if (bye->HasReasonForLeaving()) {
                reasonLen = bye->GetReasonLength();
                reason = bye->GetReasonData();
            }
            for (int i = 0; i < bye->GetSSRCCount() && status >= 0; i++)
                status = ProcessBYE(bye->GetSSRC(i), reasonLen, reason, receiveTime, sender);
            break;
        }
        case RTCPPacket::APP: OnAPPPacket(static_cast<RTCPAPPPacket*>(p), receiveTime, sender); break;
        default: OnUnknownPacketType(p, receiveTime, sender); break;
        }
        if (status < 0)
            return status;
    }
    return 0;
}

bool RTPSources::GotoFirstSource() {
    m_sourcelist.GotoFirstElement();
    return m_sourcelist.HasCurrentElement();
}

bool RTPSources::GotoNextSource() {
    m_sourcelist.GotoNextElement();
    return m_sourcelist.HasCurrentElement();
}

bool RTPSources::GotoPreviousSource() {
    m_sourcelist.GotoPreviousElement();
    return m_sourcelist.HasCurrentElement();
}

bool RTPSources::GotoFirstSourceWithData() {
    for (m_sourcelist.GotoFirstElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoNextElement()) {
        if (m_sourcelist.GetCurrentElement()->HasData())
            return true;
    }
    return false;
}

bool RTPSources::GotoNextSourceWithData() {
    for (m_sourcelist.GotoNextElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoNextElement()) {
        if (m_sourcelist.GetCurrentElement()->HasData())
            return true;
    }
    return false;
}

bool RTPSources::GotoPreviousSourceWithData() {
    for (m_sourcelist.GotoPreviousElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoPreviousElement()) {
        if (m_sourcelist.GetCurrentElement()->HasData())
            return true;
    }
    return false;
}

RTPSourceData* RTPSources::GetCurrentSourceInfo() {
    if (!m_sourcelist.HasCurrentElement())
        return nullptr;
    return m_sourcelist.GetCurrentElement();
}

RTPSourceData* RTPSources::GetSourceInfo(uint32_t ssrc) {
    if (m_sourcelist.GotoElement(ssrc) < 0)
        return nullptr;
    return m_sourcelist.GetCurrentElement();
}

RTPPacket* RTPSources::GetNextPacket() {
    if (!m_sourcelist.HasCurrentElement())
        return nullptr;
    RTPInternalSourceData* entry = m_sourcelist.GetCurrentElement();
    RTPPacket* p = entry->GetNextPacket();
    if (p != nullptr)
        m_queuedBytes -= p->GetPacketLength();
    return p;
}

void RTPSources::Timeout(const RTPTime& now, const RTPTime& delay) {
    Timeouts(now, kGeneral, delay, delay, delay, delay);
}

void RTPSources::SenderTimeout(const RTPTime& now, const RTPTime& delay) {
    Timeouts(now, kSender, delay, delay, delay, delay);
}

void RTPSources::BYETimeout(const RTPTime& now, const RTPTime& delay) {
    Timeouts(now, kBYE, delay, delay, delay, delay);
}

void RTPSources::NoteTimeout(const RTPTime& now, const RTPTime& delay) {
    Timeouts(now, kNote, delay, delay, delay, delay);
}

void RTPSources::MultipleTimeouts(const RTPTime& now, const RTPTime& senderTimeout, const RTPTime& byeTimeout,
                                  const RTPTime& generalTimeout, const RTPTime& noteTimeout) {
    Timeouts(now, kSender | kBYE | kGeneral | kNote, senderTimeout, byeTimeout, generalTimeout, noteTimeout);
}

void RTPSources::Timeouts(const RTPTime& now, int kinds, const RTPTime& senderTimeout, const RTPTime& byeTimeout,
                          const RTPTime& generalTimeout, const RTPTime& noteTimeout) {
    // Thresholds stop at zero (RTPTime subtraction saturates), so nothing times out
    // before the delay has passed since the clock's origin.
    const RTPTime senderLimit = now - senderTimeout;
    const RTPTime byeLimit = now - byeTimeout;
    const RTPTime generalLimit = now - generalTimeout;
    const RTPTime noteLimit = now - noteTimeout;

    m_sourcelist.GotoFirstElement();
    while (m_sourcelist.HasCurrentElement()) {
        RTPInternalSourceData* entry = m_sourcelist.GetCurrentElement();

        bool noteTimedOut = false;
        if (kinds & kNote) {
            size_t noteLen = 0;
            entry->GetSDESInfo().GetNote(&noteLen);
            if (noteLen > 0 && entry->GetStats().GetLastNoteTime() < noteLimit) {
                entry->ClearNote();
                noteTimedOut = true;
            }
        }

        bool byeRemoved = false;
        bool generalRemoved = false;
        if (!entry->IsOwnSSRC()) {
            if ((kinds & kBYE) && entry->ReceivedBYE() && entry->GetBYETime() < byeLimit)
                byeRemoved = true;
            else if ((kinds & kGeneral) && entry->GetStats().GetLastMessageTime() < generalLimit)
                generalRemoved = true;
        }

        if (byeRemoved || generalRemoved) {
            m_sourcelist.DeleteCurrentElement();
            m_totalcount--;
            if (entry->IsSender())
                m_sendercount--;
            if (entry->IsActive())
                m_activecount--;
            m_queuedBytes -= entry->GetQueuedBytes();
            if (byeRemoved)
                OnBYETimeout(entry);
            else
                OnTimeout(entry);
            OnRemoveSource(entry);
            RTPDelete(entry, GetMemoryManager());
            continue;
        }

        if ((kinds & kSender) && entry->IsSender() && entry->GetStats().GetLastRTPPacketTime() < senderLimit) {
            entry->ClearSenderFlag();
            m_sendercount--;
        }
        if (noteTimedOut)
            OnNoteTimeout(entry);
        m_sourcelist.GotoNextElement();
    }
    RecountAll();
}

void RTPSources::RecountAll() {
    int senders = 0;
    int total = 0;
    int active = 0;
    for (m_sourcelist.GotoFirstElement(); m_sourcelist.HasCurrentElement(); m_sourcelist.GotoNextElement()) {
        const RTPInternalSourceData* entry = m_sourcelist.GetCurrentElement();
        total++;
        if (entry->IsSender())
            senders++;
        if (entry->IsActive())
            active++;
    }
    m_sendercount = senders;
    m_totalcount = total;
    m_activecount = active;
}

} // namespace qvrtp
