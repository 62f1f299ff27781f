#include "transport/rtp/RTPSessionParams.h"

#include "transport/rtp/RTPErrors.h"

namespace qvrtp {

RTPSessionParams::RTPSessionParams()
    : m_acceptOwnPackets(false), m_usePollThread(false), m_maxPacketSize(1400), m_owntsunit(-1.0),
      m_receiveMode(RTPTransmitter::AcceptEverything), m_resolveHostname(false),
      m_probationType(RTPSources::ProbationKeep), m_sessionBandwidth(10000.0), m_controlFrac(0.05),
      m_senderControlFrac(0.25), m_minInterval(5, 0), m_useHalfAtStartup(true), m_immediateBYE(true), m_SRForBYE(true),
      m_senderTimeoutMul(2.0), m_memberTimeoutMul(5.0), m_byeTimeoutMul(1.0), m_collisionTimeoutMul(10.0),
      m_noteTimeoutMul(25.0), m_usePredefinedSSRC(false), m_predefinedSSRC(0) {}

int RTPSessionParams::SetUsePollThread(bool usethread) {
    (void)usethread;
    return ERR_RTP_NOTHREADSUPPORT;
}

} // namespace qvrtp
