#pragma once
// One member of an RTP session as the source table keeps it: its queued RTP
// packets, reception statistics (RFC 3550 A.1 and A.8), the last sender and
// receiver reports about it, its SDES items and its addresses. Read by the
// session's owner between polls; changed only by the source table.

#include <cstddef>
#include <cstdint>
#include <list>

#include "transport/rtp/RTCPSDESInfo.h"
#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPAddress;
class RTPPacket;

// Per-source reception counters. Sequence numbers are extended to 32 bits
// (cycles x 65536 + sequence number).
class RTPSourceStats {
public:
    RTPSourceStats();

    // Runs the probation and the statistics for one packet; sets *accept when the
    // packet counts (it is then no longer on probation). timestampUnit is in seconds
    // per RTP tick, <= 0 when unknown (no jitter then).
    void ProcessPacket(RTPPacket* packet, const RTPTime& receiveTime, double timestampUnit, bool ownPacket,
                       bool* accept, bool applyProbation, bool* onProbation);

    bool HasSentData() const { return m_sentData; }
    uint32_t GetNumPacketsReceived() const { return m_packetsReceived; }
    uint32_t GetBaseSequenceNumber() const { return m_baseSeqNr; }
    uint32_t GetExtendedHighestSequenceNumber() const { return m_extHighestSeqNr; }
    uint32_t GetJitter() const { return m_jitter; }
    uint32_t GetNumPacketsReceivedInInterval() const { return m_newPackets; }
    uint32_t GetSavedExtendedSequenceNumber() const { return m_savedExtSeqNr; }
    RTPTime GetLastMessageTime() const { return m_lastMessageTime; }
    RTPTime GetLastRTPPacketTime() const { return m_lastRTPPacketTime; }
    RTPTime GetLastNoteTime() const { return m_lastNoteTime; }

    void SetLastMessageTime(const RTPTime& t) { m_lastMessageTime = t; }
    void SetLastRTPPacketTime(const RTPTime& t) { m_lastRTPPacketTime = t; }
    void SetLastNoteTime(const RTPTime& t) { m_lastNoteTime = t; }
    // A report interval ends: the RTCP builder restarts the per-interval counts.
    void StartNewInterval() {
        m_savedExtSeqNr = m_extHighestSeqNr;
        m_newPackets = 0;
    }

private:
    bool m_sentData; // a packet was accepted
    uint32_t m_packetsReceived; // accepted packets
    uint32_t m_numCycles; // multiples of 65536
    uint32_t m_baseSeqNr; // extended number before the first accepted
    uint32_t m_extHighestSeqNr; // highest extended number seen
    uint32_t m_prevExtHighestSeqNr; // highest at the previous packet
    uint32_t m_jitter; // interarrival jitter, RTP ticks
    uint32_t m_prevTimestamp; // RTP timestamp of the previous packet
    double m_djitter; // jitter accumulator, RTP ticks
    RTPTime m_prevPacketTime; // arrival of the previous accepted packet
    RTPTime m_lastMessageTime; // last RTP or RTCP from this source
    RTPTime m_lastRTPPacketTime; // last RTP packet (senders time out by it)
    RTPTime m_lastNoteTime; // last SDES NOTE
    uint32_t m_newPackets; // accepted since the last report block
    uint32_t m_savedExtSeqNr; // extended highest at the last report block
    uint16_t m_probationSeqNr; // sequence number probation expects next - 1
    int m_probationCount; // in-sequence packets still needed
};

// The last sender report this source sent.
struct RTCPSenderReportInfo {
    bool hasInfo = false;
    uint32_t ntpMSW = 0;
    uint32_t ntpLSW = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packetCount = 0;
    uint32_t octetCount = 0;
    RTPTime receiveTime;
};

// The last report block this source sent about the own SSRC.
struct RTCPReceiverReportInfo {
    bool hasInfo = false;
    double fractionLost = 0.0; // the 8-bit field / 256
    int32_t packetsLost = 0; // 24-bit field, sign-extended
    uint32_t extHighestSeqNr = 0;
    uint32_t jitter = 0;
    uint32_t lsr = 0;
    uint32_t dlsr = 0;
    RTPTime receiveTime;
};

class RTPSourceData : public RTPMemoryObject {
public:
    ~RTPSourceData() override;

    // Packets queued in increasing extended sequence number; the caller takes
    // ownership of the result. Null when none.
    RTPPacket* GetNextPacket();
    void FlushPackets();
    bool HasData() const { return m_validated && !m_packetList.empty(); }
    size_t GetQueuedPacketCount() const { return m_packetList.size(); }
    // Bytes of every queued packet, for the table's memory bound.
    size_t GetQueuedBytes() const { return m_queuedBytes; }

    uint32_t GetSSRC() const { return m_ssrc; }
    bool IsOwnSSRC() const { return m_ownSSRC; }
    bool IsCSRC() const { return m_isCSRC; }
    bool IsSender() const { return m_isSender; }
    bool IsValidated() const { return m_validated; }
    bool IsActive() const { return m_validated && !m_receivedBYE; }
    bool ReceivedBYE() const { return m_receivedBYE; }
    void SetProcessedInRTCP(bool v) { m_processedInRTCP = v; }
    bool IsProcessedInRTCP() const { return m_processedInRTCP; }

    bool IsRTPAddressSet() const { return m_isRTPAddrSet; }
    bool IsRTCPAddressSet() const { return m_isRTCPAddrSet; }
    // Null while unset, or when the packets came from this session itself.
    const RTPAddress* GetRTPDataAddress() const { return m_rtpAddr; }
    const RTPAddress* GetRTCPDataAddress() const { return m_rtcpAddr; }

    void SetTimestampUnit(double unit) { m_timestampUnit = unit; }
    double GetTimestampUnit() const { return m_timestampUnit; }

    const RTCPSenderReportInfo& GetSenderReport() const { return m_sr; }
    const RTCPSenderReportInfo& GetPreviousSenderReport() const { return m_prevSR; }
    const RTCPReceiverReportInfo& GetReceiverReport() const { return m_rr; }
    const RTCPReceiverReportInfo& GetPreviousReceiverReport() const { return m_prevRR; }
    bool SR_HasInfo() const { return m_sr.hasInfo; }
    bool RR_HasInfo() const { return m_rr.hasInfo; }

    const RTPSourceStats& GetStats() const { return m_stats; }
    RTPSourceStats& Stats() { return m_stats; }
    const RTCPSDESInfo& GetSDESInfo() const { return m_sdesInfo; }

    uint32_t INF_GetNumPacketsReceived() const { return m_stats.GetNumPacketsReceived(); }
    uint32_t INF_GetBaseSequenceNumber() const { return m_stats.GetBaseSequenceNumber(); }
    uint32_t INF_GetExtendedHighestSequenceNumber() const { return m_stats.GetExtendedHighestSequenceNumber(); }
    uint32_t INF_GetJitter() const { return m_stats.GetJitter(); }
    // Packets expected minus received since the first accepted one (may be negative
    // with duplicates, as RFC 3550 allows).
    int64_t INF_GetPacketsLost() const;
    RTPTime INF_GetLastMessageTime() const { return m_stats.GetLastMessageTime(); }
    RTPTime INF_GetLastRTPPacketTime() const { return m_stats.GetLastRTPPacketTime(); }
    // Seconds per RTP tick from the last two sender reports; -1 when unknown.
    double INF_GetEstimatedTimestampUnit() const;
    // From the last receiver report about the own SSRC; zero when unknown.
    RTPTime INF_GetRoundtripTime() const;

    RTPTime GetBYETime() const { return m_byeTime; }
    const uint8_t* GetBYEReason(size_t* len) const {
        *len = m_byeReasonLen;
        return m_byeReason;
    }

protected:
    RTPSourceData(uint32_t ssrc, RTPMemoryManager* mgr);

    std::list<RTPPacket*> m_packetList;
    size_t m_queuedBytes;
    uint32_t m_ssrc;
    bool m_ownSSRC;
    bool m_isCSRC;
    double m_timestampUnit;
    bool m_receivedBYE;
    bool m_validated;
    bool m_processedInRTCP;
    bool m_isSender;
    RTCPSenderReportInfo m_sr, m_prevSR;
    RTCPReceiverReportInfo m_rr, m_prevRR;
    RTPSourceStats m_stats;
    RTCPSDESInfo m_sdesInfo;
    bool m_isRTPAddrSet;
    bool m_isRTCPAddrSet;
    RTPAddress* m_rtpAddr;
    RTPAddress* m_rtcpAddr;
    RTPTime m_byeTime;
    uint8_t* m_byeReason;
    size_t m_byeReasonLen;
};

// The source table's own view of an entry, with the processing steps.
class RTPInternalSourceData : public RTPSourceData {
public:
    // Unvalidated entries keep at most this many packets (RFC 3550 A.1 probation).
    static constexpr size_t kMaxProbationPackets = 32;

    RTPInternalSourceData(uint32_t ssrc, int probationType, RTPMemoryManager* mgr);

    // *stored tells whether the entry kept the packet (else the caller deletes it).
    // mayStore false makes an unvalidated entry count the packet without keeping it.
    int ProcessRTPPacket(RTPPacket* packet, const RTPTime& receiveTime, bool* stored, bool mayStore = true);
    void ProcessSenderInfo(const RTPNTPTime& ntpTime, uint32_t rtpTime, uint32_t packetCount, uint32_t octetCount,
                           const RTPTime& receiveTime);
    void ProcessReportBlock(uint8_t fractionLost, int32_t lostPackets, uint32_t extHighestSeq, uint32_t jitter,
                            uint32_t lsr, uint32_t dlsr, const RTPTime& receiveTime);
    void UpdateMessageTime(const RTPTime& receiveTime);
    // *cnameCollis set when a CNAME differs from the stored one; *validated when a
    // first CNAME validated the entry.
    int ProcessSDESItem(uint8_t sdesId, const uint8_t* data, size_t itemLen, const RTPTime& receiveTime,
                        bool* cnameCollis, bool* validated);
    int ProcessPrivateSDESItem(const uint8_t* prefix, size_t prefixLen, const uint8_t* value, size_t valueLen,
                               const RTPTime& receiveTime);
    int ProcessBYEPacket(const uint8_t* reason, size_t reasonLen, const RTPTime& receiveTime);

    int SetRTPDataAddress(const RTPAddress* a);
    int SetRTCPDataAddress(const RTPAddress* a);

    void SetOwnSSRC() {
        m_ownSSRC = true;
        m_validated = true;
    }
    void SetCSRC() {
        m_isCSRC = true;
        m_validated = true;
    }
    void SetSender(bool s) { m_isSender = s; }
    void ClearNote();
    void ClearSenderFlag() { m_isSender = false; }

private:
    int m_probationType;
};

} // namespace qvrtp
