#pragma once
// Settings an RTPSession is created with. Plain values; the session copies what it
// needs at Create. Defaults are the library's; the client's RTP session sets its own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/rtp/RTPSources.h"
#include "transport/rtp/RTPTime.h"
#include "transport/rtp/RTPTransmitter.h"

namespace qvrtp {

class RTPSessionParams {
public:
    RTPSessionParams();

    // The library has no thread support: true gives ERR_RTP_NOTHREADSUPPORT.
    int SetUsePollThread(bool usethread);
    bool IsUsingPollThread() const { return m_usePollThread; }

    void SetAcceptOwnPackets(bool accept) { m_acceptOwnPackets = accept; }
    bool AcceptOwnPackets() const { return m_acceptOwnPackets; }
    void SetMaximumPacketSize(size_t max) { m_maxPacketSize = max; }
    size_t GetMaximumPacketSize() const { return m_maxPacketSize; }
    // Seconds per RTP tick of the own stream; must be set (>= 0) before Create.
    void SetOwnTimestampUnit(double unit) { m_owntsunit = unit; }
    double GetOwnTimestampUnit() const { return m_owntsunit; }
    void SetReceiveMode(RTPTransmitter::ReceiveMode mode) { m_receiveMode = mode; }
    RTPTransmitter::ReceiveMode GetReceiveMode() const { return m_receiveMode; }
    void SetResolveLocalHostname(bool v) { m_resolveHostname = v; }
    bool GetResolveLocalHostname() const { return m_resolveHostname; }
    void SetProbationType(RTPSources::ProbationType probtype) { m_probationType = probtype; }
    RTPSources::ProbationType GetProbationType() const { return m_probationType; }
    // Bytes per second.
    void SetSessionBandwidth(double sessbw) { m_sessionBandwidth = sessbw; }
    double GetSessionBandwidth() const { return m_sessionBandwidth; }
    void SetControlTrafficFraction(double frac) { m_controlFrac = frac; }
    double GetControlTrafficFraction() const { return m_controlFrac; }
    void SetSenderControlBandwidthFraction(double frac) { m_senderControlFrac = frac; }
    double GetSenderControlBandwidthFraction() const { return m_senderControlFrac; }
    void SetMinimumRTCPTransmissionInterval(const RTPTime& t) { m_minInterval = t; }
    RTPTime GetMinimumRTCPTransmissionInterval() const { return m_minInterval; }
    void SetUseHalfRTCPIntervalAtStartup(bool usehalf) { m_useHalfAtStartup = usehalf; }
    bool GetUseHalfRTCPIntervalAtStartup() const { return m_useHalfAtStartup; }
    void SetRequestImmediateBYE(bool v) { m_immediateBYE = v; }
    bool GetRequestImmediateBYE() const { return m_immediateBYE; }
    void SetSenderReportForBYE(bool v) { m_SRForBYE = v; }
    bool GetSenderReportForBYE() const { return m_SRForBYE; }
    void SetSenderTimeoutMultiplier(double m) { m_senderTimeoutMul = m; }
    double GetSenderTimeoutMultiplier() const { return m_senderTimeoutMul; }
    void SetSourceTimeoutMultiplier(double m) { m_memberTimeoutMul = m; }
    double GetSourceTimeoutMultiplier() const { return m_memberTimeoutMul; }
    void SetBYETimeoutMultiplier(double m) { m_byeTimeoutMul = m; }
    double GetBYETimeoutMultiplier() const { return m_byeTimeoutMul; }
    void SetCollisionTimeoutMultiplier(double m) { m_collisionTimeoutMul = m; }
    double GetCollisionTimeoutMultiplier() const { return m_collisionTimeoutMul; }
    void SetNoteTimeoutMultiplier(double m) { m_noteTimeoutMul = m; }
    double GetNoteTimeoutMultiplier() const { return m_noteTimeoutMul; }
    void SetUsePredefinedSSRC(bool f) { m_usePredefinedSSRC = f; }
    bool GetUsePredefinedSSRC() const { return m_usePredefinedSSRC; }
    void SetPredefinedSSRC(uint32_t ssrc) { m_predefinedSSRC = ssrc; }
    uint32_t GetPredefinedSSRC() const { return m_predefinedSSRC; }
    // Empty: the session builds "user@host" (RTPSession::CreateCNAME).
    void SetCNAME(const std::string& s) { m_cname = s; }
    const std::string& GetCNAME() const { return m_cname; }

private:
    bool m_acceptOwnPackets;
    bool m_usePollThread;
    size_t m_maxPacketSize;
    double m_owntsunit;
    RTPTransmitter::ReceiveMode m_receiveMode;
    bool m_resolveHostname;
    RTPSources::ProbationType m_probationType;
    double m_sessionBandwidth;
    double m_controlFrac;
    double m_senderControlFrac;
    RTPTime m_minInterval;
    bool m_useHalfAtStartup;
    bool m_immediateBYE;
    bool m_SRForBYE;
    double m_senderTimeoutMul;
    double m_memberTimeoutMul;
    double m_byeTimeoutMul;
    double m_collisionTimeoutMul;
    double m_noteTimeoutMul;
    bool m_usePredefinedSSRC;
    uint32_t m_predefinedSSRC;
    std::string m_cname;
};

} // namespace qvrtp
