#pragma once
// When the session sends its next RTCP compound packet and when a scheduled BYE may
// leave: the RFC 3550 6.3 / A.7 interval with randomisation, compensation, timer and
// reverse reconsideration and BYE back-off. No locks: the session's owner serialises
// every call (the RTP thread's poll in the client).

#include <cstddef>

#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPSources;
class RTPRandom;
class RTPClock;
class RTCPCompoundPacket;

class RTCPSchedulerParams {
public:
    RTCPSchedulerParams();

    // Bytes per second available to RTCP; below 0 gives ERR_RTP_SCHEDPARAMS_INVALIDBANDWIDTH.
    int SetRTCPBandwidth(double bandwidth);
    double GetRTCPBandwidth() const { return m_bandwidth; }
    // Share of the RTCP bandwidth for senders, 0..1.
    int SetSenderBandwidthFraction(double fraction);
    double GetSenderBandwidthFraction() const { return m_senderFraction; }
    // At least 1 s.
    int SetMinimumTransmissionInterval(const RTPTime& t);
    RTPTime GetMinimumTransmissionInterval() const { return m_minimumInterval; }
    void SetUseHalfAtStartup(bool use) { m_useHalfAtStartup = use; }
    bool GetUseHalfAtStartup() const { return m_useHalfAtStartup; }
    void SetRequestImmediateBYE(bool v) { m_immediateBYE = v; }
    bool GetRequestImmediateBYE() const { return m_immediateBYE; }

private:
    double m_bandwidth;
    double m_senderFraction;
    RTPTime m_minimumInterval;
    bool m_useHalfAtStartup;
    bool m_immediateBYE;
};

class RTCPScheduler {
public:
    RTCPScheduler(RTPSources& sources, RTPRandom& random);

    void Reset();
    void SetParameters(const RTCPSchedulerParams& params) { m_params = params; }
    RTCPSchedulerParams GetParameters() const { return m_params; }
    // Bytes the transport adds to each packet (the transmitter's GetPacketOverhead).
    void SetHeaderOverhead(size_t numBytes) { m_headerOverhead = numBytes; }
    // Seam for tests: the clock read for "now"; null restores the system clock.
    void SetClock(const RTPClock* clock);

    void AnalyseIncoming(RTCPCompoundPacket& packet);
    void AnalyseOutgoing(RTCPCompoundPacket& packet);
    void ActiveMemberDecrease();
    void ScheduleBYEPacket(size_t packetSize);
    RTPTime GetTransmissionDelay();
    bool IsTime();
    RTPTime CalculateDeterministicInterval(bool sender = false);

    // Read-only views for diagnostics and tests.
    size_t GetAverageRTCPPacketSize() const { return m_avgRTCPSize; }
    bool IsBYEScheduled() const { return m_byeScheduled; }
    RTPTime GetNextRTCPTime() const { return m_nextRTCPTime; }

private:
    RTPTime Now() const;
    RTPTime CalculateTransmissionInterval(bool sender);
    RTPTime CalculateBYETransmissionInterval();
    void CalculateNextRTCPTime();
    void PerformReverseReconsideration();
    bool OwnEntryIsSender() const;
    int ActiveMembers() const;
    void ArmTimer();
    static size_t MovingAverage(size_t avg, size_t sample);

    RTPSources& m_sources;
    RTCPSchedulerParams m_params;
    size_t m_headerOverhead;
    size_t m_avgRTCPSize;
    bool m_hasSentRTCP;
    bool m_firstCall;
    RTPTime m_nextRTCPTime;
    RTPTime m_prevRTCPTime;
    int m_prevMembers;
    bool m_byeScheduled;
    int m_byeMembers;
    int m_prevBYEMembers;
    size_t m_avgBYESize;
    bool m_sendBYENow;
    RTPRandom& m_random;
    const RTPClock* m_clock;
};

} // namespace qvrtp
