#pragma once
// The session's outgoing RTCP: for each periodic compound packet, a sender or
// receiver report with report blocks for the sources heard since the previous one,
// an SDES chunk with the CNAME and the other own items due in this SDES pass; and
// the packet sent when the session leaves (report, CNAME, BYE). Runs on the
// session's thread only; no locks.

#include <cstddef>
#include <cstdint>

#include "transport/rtp/RTCPSDESInfo.h"
#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPSources;
class RTPPacketBuilder;
class RTPClock;
class RTCPCompoundPacket;
class RTCPCompoundPacketBuilder;

class RTCPPacketBuilder : public RTPMemoryObject {
public:
    RTCPPacketBuilder(RTPSources& sources, RTPPacketBuilder& rtpPacketBuilder, RTPMemoryManager* mgr = nullptr);
    ~RTCPPacketBuilder() override;

    RTCPPacketBuilder(const RTCPPacketBuilder&) = delete;
    RTCPPacketBuilder& operator=(const RTCPPacketBuilder&) = delete;

    // timestampUnit: seconds per RTP tick of the own stream. CNAME cut to 255 octets.
    int Init(size_t maxPacketSize, double timestampUnit, const void* cname, size_t cnameLength);
    void Destroy();
    bool IsInitialized() const { return m_init; }

    int SetTimestampUnit(double unit);
    int SetMaximumPacketSize(size_t maxPacketSize);
    // Time between building a sender report and its leaving; added to its RTP timestamp.
    int SetPreTransmissionDelay(const RTPTime& delay);
    // Seam for tests: the clock read for "now"; null restores the system clock.
    void SetClock(const RTPClock* clock);

    // The packet handed out is an RTCPCompoundPacketBuilder the caller deletes.
    int BuildNextPacket(RTCPCompoundPacket** packet);
    int BuildBYEPacket(RTCPCompoundPacket** packet, const void* reason, size_t reasonLength,
                       bool useSRifPossible = true);

    // An item goes out in every n-th SDES pass; never for n <= 0 (the default -1).
    void SetNameInterval(int count) { SetInterval(kName, count); }
    void SetEMailInterval(int count) { SetInterval(kEMail, count); }
    void SetLocationInterval(int count) { SetInterval(kLocation, count); }
    void SetPhoneInterval(int count) { SetInterval(kPhone, count); }
    void SetToolInterval(int count) { SetInterval(kTool, count); }
    void SetNoteInterval(int count) { SetInterval(kNote, count); }

    // Own items; 256 octets or more give ERR_RTP_SDES_LENGTHTOOBIG.
    int SetLocalName(const void* s, size_t len);
    int SetLocalEMail(const void* s, size_t len);
    int SetLocalLocation(const void* s, size_t len);
    int SetLocalPhone(const void* s, size_t len);
    int SetLocalTool(const void* s, size_t len);
    int SetLocalNote(const void* s, size_t len);
    const uint8_t* GetLocalCNAME(size_t* len) const { return m_ownSDES.GetCNAME(len); }

    void ClearAllSourceFlags();
    void ClearAllSDESFlags();

private:
    // Order of the SDES pass, as the items go out.
    enum Item { kName = 0, kEMail, kLocation, kPhone, kTool, kNote, kNumItems };

    // The own items with a flag per item already placed in the pass in progress.
    class RTCPSDESInfoInternal : public RTCPSDESInfo {
    public:
        explicit RTCPSDESInfoInternal(RTPMemoryManager* mgr) : RTCPSDESInfo(mgr) { ClearFlags(); }
        void ClearFlags() {
            for (bool& p : processed)
                p = false;
        }
        bool processed[kNumItems];
    };

    void SetInterval(Item item, int count) {
        if (m_init)
            m_interval[item] = count;
    }
    int FillInReportBlocks(RTCPCompoundPacketBuilder* pack, const RTPTime& now, int limit, bool* full, int* added,
                           int* skipped, bool* atEnd);
    int FillInSDES(RTCPCompoundPacketBuilder* pack, bool* full, bool* processedAll, int* added);
    int StartReport(RTCPCompoundPacketBuilder* pack, const RTPTime& now, uint32_t ssrc, bool sender);
    uint32_t OwnSSRC() const;
    bool OwnIsSender() const;

    RTPSources& m_sources;
    RTPPacketBuilder& m_rtpPacketBuilder;
    bool m_init;
    size_t m_maxPacketSize;
    double m_timestampUnit;
    bool m_firstPacket;
    RTPTime m_prevBuildTime;
    RTPTime m_transmissionDelay;
    RTCPSDESInfoInternal m_ownSDES;
    int m_interval[kNumItems];
    bool m_scheduled[kNumItems];
    bool m_sdesPassInProgress;
    int m_sdesPassCount;
    const RTPClock* m_clock;
};

} // namespace qvrtp
