#include "transport/rtp/RTPSessionSources.h"

#include "transport/rtp/RTPSession.h"

namespace qvrtp {

void RTPSessionSources::OnRTPPacket(RTPPacket* pack, const RTPTime& receivetime, const RTPAddress* senderaddress) {
    m_session.OnRTPPacket(pack, receivetime, senderaddress);
}

void RTPSessionSources::OnRTCPCompoundPacket(RTCPCompoundPacket* pack, const RTPTime& receivetime,
                                             const RTPAddress* senderaddress) {
    // Own packets (null sender) do not count towards the average RTCP size twice.
    if (senderaddress != nullptr)
        m_session.m_rtcpsched.AnalyseIncoming(*pack);
    m_session.OnRTCPCompoundPacket(pack, receivetime, senderaddress);
}

void RTPSessionSources::OnSSRCCollision(RTPSourceData* srcdat, const RTPAddress* senderaddress, bool isrtp) {
    if (srcdat->IsOwnSSRC())
        m_owncollision = true;
    m_session.OnSSRCCollision(srcdat, senderaddress, isrtp);
}

void RTPSessionSources::OnCNAMECollision(RTPSourceData* srcdat, const RTPAddress* senderaddress, const uint8_t* cname,
                                         size_t cnamelength) {
    m_session.OnCNAMECollision(srcdat, senderaddress, cname, cnamelength);
}

void RTPSessionSources::OnNewSource(RTPSourceData* srcdat) { m_session.OnNewSource(srcdat); }

void RTPSessionSources::OnRemoveSource(RTPSourceData* srcdat) { m_session.OnRemoveSource(srcdat); }

void RTPSessionSources::OnTimeout(RTPSourceData* srcdat) {
    m_session.m_rtcpsched.ActiveMemberDecrease();
    m_session.OnTimeout(srcdat);
}

void RTPSessionSources::OnBYETimeout(RTPSourceData* srcdat) { m_session.OnBYETimeout(srcdat); }

void RTPSessionSources::OnBYEPacket(RTPSourceData* srcdat) {
    m_session.m_rtcpsched.ActiveMemberDecrease();
    m_session.OnBYEPacket(srcdat);
}

void RTPSessionSources::OnAPPPacket(RTCPAPPPacket* apppacket, const RTPTime& receivetime,
                                    const RTPAddress* senderaddress) {
    m_session.OnAPPPacket(apppacket, receivetime, senderaddress);
}

void RTPSessionSources::OnUnknownPacketType(RTCPPacket* rtcppack, const RTPTime& receivetime,
                                            const RTPAddress* senderaddress) {
    m_session.OnUnknownPacketType(rtcppack, receivetime, senderaddress);
}

void RTPSessionSources::OnUnknownPacketFormat(RTCPPacket* rtcppack, const RTPTime& receivetime,
                                              const RTPAddress* senderaddress) {
    m_session.OnUnknownPacketFormat(rtcppack, receivetime, senderaddress);
}

void RTPSessionSources::OnNoteTimeout(RTPSourceData* srcdat) { m_session.OnNoteTimeout(srcdat); }

} // namespace qvrtp
