#pragma once
// The session's source table: forwards every table event to the owning RTPSession
// and feeds the RTCP scheduler. Runs inside the session's Poll.

#include "transport/rtp/RTPSources.h"

namespace qvrtp {

class RTPSession;

class RTPSessionSources : public RTPSources {
public:
    RTPSessionSources(RTPSession& session, RTPMemoryManager* mgr)
        : RTPSources(RTPSources::ProbationKeep, mgr), m_session(session), m_owncollision(false) {}

    void ClearOwnCollisionFlag() { m_owncollision = false; }
    bool DetectedOwnCollision() const { return m_owncollision; }

private:
    void OnRTPPacket(RTPPacket* pack, const RTPTime& receivetime, const RTPAddress* senderaddress) override;
    void OnRTCPCompoundPacket(RTCPCompoundPacket* pack, const RTPTime& receivetime,
                              const RTPAddress* senderaddress) override;
    void OnSSRCCollision(RTPSourceData* srcdat, const RTPAddress* senderaddress, bool isrtp) override;
    void OnCNAMECollision(RTPSourceData* srcdat, const RTPAddress* senderaddress, const uint8_t* cname,
                          size_t cnamelength) override;
    void OnNewSource(RTPSourceData* srcdat) override;
    void OnRemoveSource(RTPSourceData* srcdat) override;
    void OnTimeout(RTPSourceData* srcdat) override;
    void OnBYETimeout(RTPSourceData* srcdat) override;
    void OnBYEPacket(RTPSourceData* srcdat) override;
    void OnAPPPacket(RTCPAPPPacket* apppacket, const RTPTime& receivetime, const RTPAddress* senderaddress) override;
    void OnUnknownPacketType(RTCPPacket* rtcppack, const RTPTime& receivetime,
                             const RTPAddress* senderaddress) override;
    void OnUnknownPacketFormat(RTCPPacket* rtcppack, const RTPTime& receivetime,
                               const RTPAddress* senderaddress) override;
    void OnNoteTimeout(RTPSourceData* srcdat) override;

    RTPSession& m_session;
    bool m_owncollision;
};

} // namespace qvrtp
