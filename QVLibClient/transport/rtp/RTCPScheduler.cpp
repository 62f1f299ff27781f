#include "transport/rtp/RTCPScheduler.h"

#include <algorithm>

#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPRandom.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPSources.h"

namespace qvrtp {

namespace {
// e - 3/2: compensates for the timer reconsideration's bias towards early reports.
constexpr double kCompensation = 1.21828;
// Below this many active members a BYE may leave at once (RFC 3550 6.3.7).
constexpr int kImmediateBYEMembers = 50;

double Seconds(const RTPTime& t) { return t.GetDouble(); }

RTPTime FromSeconds(double s) { return RTPTime(s < 0.0 ? 0.0 : s); }
} // namespace

RTCPSchedulerParams::RTCPSchedulerParams()
    : m_bandwidth(1000.0), m_senderFraction(0.25), m_minimumInterval(5, 0), m_useHalfAtStartup(true),
      m_immediateBYE(true) {}

int RTCPSchedulerParams::SetRTCPBandwidth(double bandwidth) {
    if (!(bandwidth >= 0.0))
        return ERR_RTP_SCHEDPARAMS_INVALIDBANDWIDTH;
    m_bandwidth = bandwidth;
    return 0;
}

int RTCPSchedulerParams::SetSenderBandwidthFraction(double fraction) {
    if (!(fraction >= 0.0 && fraction <= 1.0))
        return ERR_RTP_SCHEDPARAMS_BADFRACTION;
    m_senderFraction = fraction;
    return 0;
}

int RTCPSchedulerParams::SetMinimumTransmissionInterval(const RTPTime& t) {
    if (Seconds(t) < 1.0)
        return ERR_RTP_SCHEDPARAMS_BADMINIMUMINTERVAL;
    m_minimumInterval = t;
    return 0;
}

RTCPScheduler::RTCPScheduler(RTPSources& sources, RTPRandom& random)
    : m_sources(sources), m_random(random), m_clock(&RTPClock::System()) {
    Reset();
}

void RTCPScheduler::Reset() {
    m_headerOverhead = 0;
    m_avgRTCPSize = 1000;
    m_hasSentRTCP = false;
    m_firstCall = true;
    m_nextRTCPTime = RTPTime(0, 0);
    m_prevRTCPTime = RTPTime(0, 0);
    m_prevMembers = 0;
    m_byeScheduled = false;
    m_byeMembers = 0;
    m_prevBYEMembers = 0;
    m_avgBYESize = 0;
    m_sendBYENow = false;
}

void RTCPScheduler::SetClock(const RTPClock* clock) { m_clock = clock ? clock : &RTPClock::System(); }

RTPTime RTCPScheduler::Now() const { return m_clock->Now(); }

int RTCPScheduler::ActiveMembers() const { return m_sources.GetActiveMemberCount(); }

bool RTCPScheduler::OwnEntryIsSender() const {
    const RTPSourceData* own = m_sources.GetOwnSourceInfo();
    return own != nullptr && own->IsSender();
}

size_t RTCPScheduler::MovingAverage(size_t avg, size_t sample) {
    return static_cast<size_t>((15.0 / 16.0) * static_cast<double>(avg) + (1.0 / 16.0) * static_cast<double>(sample));
}

void RTCPScheduler::AnalyseIncoming(RTCPCompoundPacket& packet) {
    bool hasBYE = false;
    packet.GotoFirstPacket();
    for (RTCPPacket* p = packet.GetNextPacket(); p != nullptr && !hasBYE; p = packet.GetNextPacket())
        hasBYE = p->GetPacketType() == RTCPPacket::BYE;

    const size_t size = packet.GetCompoundPacketLength() + m_headerOverhead;
    if (!hasBYE) {
        m_avgRTCPSize = MovingAverage(m_avgRTCPSize, size);
    } else if (m_byeScheduled) {
        m_avgBYESize = MovingAverage(m_avgBYESize, size);
        m_byeMembers++;
    }
}

void RTCPScheduler::AnalyseOutgoing(RTCPCompoundPacket& packet) {
    bool hasBYE = false;
    packet.GotoFirstPacket();
    for (RTCPPacket* p = packet.GetNextPacket(); p != nullptr && !hasBYE; p = packet.GetNextPacket())
        hasBYE = p->GetPacketType() == RTCPPacket::BYE;

    if (!hasBYE)
        m_avgRTCPSize = MovingAverage(m_avgRTCPSize, packet.GetCompoundPacketLength() + m_headerOverhead);
    m_hasSentRTCP = true;
}

RTPTime RTCPScheduler::CalculateDeterministicInterval(bool sender) {
    const int senders = m_sources.GetSenderCount();
    const int members = std::max(1, ActiveMembers());
    const double fraction = m_params.GetSenderBandwidthFraction();
    const double bandwidth = m_params.GetRTCPBandwidth();
    const double avgSize = static_cast<double>(m_avgRTCPSize);

    double c;
    double n;
    if (static_cast<double>(senders) / static_cast<double>(members) <= fraction) {
        if (sender) {
            c = avgSize / (fraction * bandwidth);
            n = senders;
        } else {
            c = avgSize / ((1.0 - fraction) * bandwidth);
            n = members - senders;
        }
    } else {
        c = avgSize / bandwidth;
        n = members;
    }

    double tmin = Seconds(m_params.GetMinimumTransmissionInterval());
    if (!m_hasSentRTCP && m_params.GetUseHalfAtStartup())
        tmin /= 2.0;

    // A zero bandwidth makes C infinite (NaN with n = 0); such an interval cannot be
    // held in an RTPTime, so the minimum interval stands in for it.
    const double computed = n * c;
    double td = tmin;
    if (computed > tmin && computed < 1e9)
        td = computed;
    return FromSeconds(td);
}

RTPTime RTCPScheduler::CalculateTransmissionInterval(bool sender) {
    const double td = Seconds(CalculateDeterministicInterval(sender));
    return FromSeconds(td * (m_random.GetRandomDouble() + 0.5) / kCompensation);
}

RTPTime RTCPScheduler::CalculateBYETransmissionInterval() {
    if (!m_byeScheduled || m_sendBYENow)
        return RTPTime(0, 0);

    const double fraction = m_params.GetSenderBandwidthFraction();
    const double bandwidth = m_params.GetRTCPBandwidth();
    const double c = static_cast<double>(m_avgBYESize) / ((1.0 - fraction) * bandwidth);
    const double n = m_byeMembers;
    double tmin = Seconds(m_params.GetMinimumTransmissionInterval());
    if (m_params.GetUseHalfAtStartup())
        tmin /= 2.0;
    const double computed = n * c;
    double t = tmin;
    if (computed > tmin && computed < 1e9)
        t = computed;
    return FromSeconds(t * (m_random.GetRandomDouble() + 0.5) / kCompensation);
}

void RTCPScheduler::CalculateNextRTCPTime() {
    m_nextRTCPTime = FromSeconds(Seconds(Now()) + Seconds(CalculateTransmissionInterval(OwnEntryIsSender())));
}

void RTCPScheduler::ArmTimer() {
    m_firstCall = false;
    m_prevRTCPTime = Now();
    m_prevMembers = ActiveMembers();
    CalculateNextRTCPTime();
}

bool RTCPScheduler::IsTime() {
    if (m_firstCall) {
        ArmTimer();
        return false;
    }

    const RTPTime now = Now();
    if (now < m_nextRTCPTime)
        return false;

    const RTPTime t =
        m_byeScheduled ? CalculateBYETransmissionInterval() : CalculateTransmissionInterval(OwnEntryIsSender());
    const RTPTime check = FromSeconds(Seconds(m_prevRTCPTime) + Seconds(t));
    if (check > now) {
        m_nextRTCPTime = check;
        m_prevMembers = ActiveMembers();
        return false;
    }

    m_byeScheduled = false;
    m_prevRTCPTime = now;
    m_prevMembers = ActiveMembers();
    CalculateNextRTCPTime();
    return true;
}

RTPTime RTCPScheduler::GetTransmissionDelay() {
    if (m_firstCall)
        ArmTimer();
    const RTPTime now = Now();
    if (m_nextRTCPTime <= now)
        return RTPTime(0, 0);
    return FromSeconds(Seconds(m_nextRTCPTime) - Seconds(now));
}

void RTCPScheduler::ScheduleBYEPacket(size_t packetSize) {
    if (m_byeScheduled)
        return;
    if (m_firstCall) {
        m_firstCall = false;
        m_prevMembers = ActiveMembers();
    }

    m_byeScheduled = true;
    m_avgBYESize = packetSize + m_headerOverhead;
    m_byeMembers = 1;
    m_prevBYEMembers = 1;
    m_sendBYENow = m_params.GetRequestImmediateBYE() && ActiveMembers() < kImmediateBYEMembers;

    const RTPTime now = Now();
    m_prevRTCPTime = now;
    m_nextRTCPTime = FromSeconds(Seconds(now) + Seconds(CalculateBYETransmissionInterval()));
}

void RTCPScheduler::ActiveMemberDecrease() {
    if (ActiveMembers() < m_prevMembers)
        PerformReverseReconsideration();
}

void RTCPScheduler::PerformReverseReconsideration() {
    if (m_firstCall)
        return;

    const double now = Seconds(Now());
    const double m = std::max(1, ActiveMembers());
    const double p = std::max(1, m_prevMembers);

    const double untilNext = std::max(0.0, Seconds(m_nextRTCPTime) - now);
    m_nextRTCPTime = FromSeconds(now + untilNext * m / p);

    const double sincePrev = std::max(0.0, now - Seconds(m_prevRTCPTime));
    m_prevRTCPTime = FromSeconds(now - sincePrev * m / p);

    m_prevMembers = ActiveMembers();
}

} // namespace qvrtp
