#pragma once
// The members of an RTP session, one entry per SSRC (RFC 3550 section 8): created by
// incoming RTP and RTCP, validated by sequence-number probation or a CNAME, queueing
// their RTP packets in sequence order until the owner takes them, keeping reception
// statistics and the last reports, detecting SSRC collisions, removed after a BYE or
// silence. No locks: the session's owner serialises every call.
//
// The table holds at most GetMaximumSourceCount() entries (default 256) so a flood
// of datagrams with new SSRCs cannot grow it without bound: a new SSRC arriving at a
// full table evicts the oldest entry that is still unvalidated, or is dropped when
// every entry is validated. Packets of unvalidated entries are kept only while the
// table's queued packets stay under kMaxQueuedBytes.

#include <cstddef>
#include <cstdint>

#include "transport/rtp/RTPKeyHashTable.h"
#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPAddress;
class RTPPacket;
class RTPRawPacket;
class RTPTransmitter;
class RTCPCompoundPacket;
class RTCPPacket;
class RTCPAPPPacket;

unsigned int RTPSources_GetHashIndex(const uint32_t& ssrc);

class RTPSources : public RTPMemoryObject {
public:
    enum ProbationType { ProbationNone = 0, ProbationDrop = 1, ProbationKeep = 2 };

    static constexpr unsigned int kHashSize = 8317;
    static constexpr size_t kDefaultMaxSources = 256;
    static constexpr size_t kMaxQueuedBytes = 8u * 1024u * 1024u;

    explicit RTPSources(ProbationType probationType = ProbationKeep, RTPMemoryManager* mgr = nullptr);
    ~RTPSources() override;

    RTPSources(const RTPSources&) = delete;
    RTPSources& operator=(const RTPSources&) = delete;

    void SetProbationType(ProbationType type) { m_probationType = type; }
    // At least 2 (the own entry and one peer); smaller values are raised to 2.
    void SetMaximumSourceCount(size_t count) { m_maxSources = count < 2 ? 2 : count; }
    size_t GetMaximumSourceCount() const { return m_maxSources; }

    void Clear();
    int CreateOwnSSRC(uint32_t ssrc);
    int DeleteOwnSSRC();
    void SentRTPPacket();
    // Seam for tests: the time SentRTPPacket stamps; null restores the system clock.
    void SetClock(const class RTPClock* clock);

    bool GotEntry(uint32_t ssrc);

    int ProcessRawPacket(RTPRawPacket* rawPacket, RTPTransmitter* transmitters[], int numTransmitters,
                         bool acceptOwnPackets);
    int ProcessRawPacket(RTPRawPacket* rawPacket, RTPTransmitter* transmitter, bool acceptOwnPackets);
    // *stored tells whether an entry kept the packet; when false the caller deletes it.
    int ProcessRTPPacket(RTPPacket* packet, const RTPTime& receiveTime, const RTPAddress* senderAddress, bool* stored);
    int ProcessRTCPCompoundPacket(RTCPCompoundPacket* packet, const RTPTime& receiveTime,
                                  const RTPAddress* senderAddress);
    int ProcessRTCPSenderInfo(uint32_t ssrc, const RTPNTPTime& ntpTime, uint32_t rtpTime, uint32_t packetCount,
                              uint32_t octetCount, const RTPTime& receiveTime, const RTPAddress* senderAddress);
    int ProcessRTCPReportBlock(uint32_t ssrc, uint8_t fractionLost, int32_t lostPackets, uint32_t extHighestSeq,
                               uint32_t jitter, uint32_t lsr, uint32_t dlsr, const RTPTime& receiveTime,
                               const RTPAddress* senderAddress);
    int ProcessSDESNormalItem(uint32_t ssrc, int type, size_t itemLength, const void* itemData,
                              const RTPTime& receiveTime, const RTPAddress* senderAddress);
    int ProcessSDESPrivateItem(uint32_t ssrc, size_t prefixLength, const void* prefixData, size_t valueLength,
                               const void* valueData, const RTPTime& receiveTime, const RTPAddress* senderAddress);
    int ProcessBYE(uint32_t ssrc, size_t reasonLength, const void* reasonData, const RTPTime& receiveTime,
                   const RTPAddress* senderAddress);
    int UpdateReceiveTime(uint32_t ssrc, const RTPTime& receiveTime, const RTPAddress* senderAddress);

    // Iteration in insertion order; true when the cursor stands on an entry.
    bool GotoFirstSource();
    bool GotoNextSource();
    bool GotoPreviousSource();
    bool GotoFirstSourceWithData();
    bool GotoNextSourceWithData();
    bool GotoPreviousSourceWithData();
    RTPSourceData* GetCurrentSourceInfo();
    RTPSourceData* GetSourceInfo(uint32_t ssrc);
    // Lowest queued packet of the validated entry at the cursor; the caller owns it.
    RTPPacket* GetNextPacket();

    void Timeout(const RTPTime& now, const RTPTime& timeoutDelay);
    void SenderTimeout(const RTPTime& now, const RTPTime& timeoutDelay);
    void BYETimeout(const RTPTime& now, const RTPTime& timeoutDelay);
    void NoteTimeout(const RTPTime& now, const RTPTime& timeoutDelay);
    void MultipleTimeouts(const RTPTime& now, const RTPTime& senderTimeout, const RTPTime& byeTimeout,
                          const RTPTime& generalTimeout, const RTPTime& noteTimeout);

    int GetSenderCount() const { return m_sendercount; }
    int GetTotalCount() const { return m_totalcount; }
    int GetActiveMemberCount() const { return m_activecount; }
    RTPSourceData* GetOwnSourceInfo() { return m_owndata; }
    const RTPSourceData* GetOwnSourceInfo() const { return m_owndata; }
    // Bytes of all packets queued in the table.
    size_t GetQueuedBytes() const { return m_queuedBytes; }

protected:
    virtual void OnRTPPacket(RTPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnRTCPCompoundPacket(RTCPCompoundPacket*, const RTPTime&, const RTPAddress*) {}
    // The flag is true when the RTP address collided, false for the RTCP one.
    virtual void OnSSRCCollision(RTPSourceData*, const RTPAddress*, bool) {}
    virtual void OnCNAMECollision(RTPSourceData*, const RTPAddress*, const uint8_t*, size_t) {}
    virtual void OnNewSource(RTPSourceData*) {}
    virtual void OnRemoveSource(RTPSourceData*) {}
    virtual void OnTimeout(RTPSourceData*) {}
    virtual void OnBYETimeout(RTPSourceData*) {}
    virtual void OnBYEPacket(RTPSourceData*) {}
    virtual void OnAPPPacket(RTCPAPPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnUnknownPacketType(RTCPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnUnknownPacketFormat(RTCPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnNoteTimeout(RTPSourceData*) {}

private:
    enum TimeoutKind { kSender = 1, kBYE = 2, kGeneral = 4, kNote = 8 };

    // Finds or creates the entry; *entry is null when the packet is to be ignored
    // (collision, or a full table with nothing to evict).
    int ObtainSourceDataInternal(uint32_t ssrc, RTPInternalSourceData** entry, bool* created);
    int GetRTCPSourceData(uint32_t ssrc, const RTPAddress* senderAddress, RTPInternalSourceData** entry, bool* created);
    bool CheckCollision(RTPInternalSourceData* entry, const RTPAddress* senderAddress, bool isRTP);
    bool EvictOneUnvalidated();
    void RemoveEntry(RTPInternalSourceData* entry);
    void Timeouts(const RTPTime& now, int kinds, const RTPTime& senderTimeout, const RTPTime& byeTimeout,
                  const RTPTime& generalTimeout, const RTPTime& noteTimeout);
    void RecountAll();
    void AfterStateChange(RTPInternalSourceData* entry, bool wasSender, bool wasActive);

    RTPKeyHashTable<const uint32_t, RTPInternalSourceData*, RTPSources_GetHashIndex, kHashSize> m_sourcelist;
    int m_sendercount;
    int m_totalcount;
    int m_activecount;
    ProbationType m_probationType;
    RTPInternalSourceData* m_owndata;
    size_t m_maxSources;
    size_t m_queuedBytes;
    const class RTPClock* m_clock;
};

} // namespace qvrtp
