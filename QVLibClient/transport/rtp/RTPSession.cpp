/*
 * Runs one RTP session by joining a transmitter, the RTP and RTCP packet builders, the source
 * table, the collision list and the RTCP scheduler. Both Create forms end in InternalCreate, which
 * sets m_created last; nearly every public call tests that flag. Sends build a packet and pass it
 * to the transmitter, while Poll feeds datagrams to m_sources, settles SSRC collisions, times
 * sources out and sends RTCP when due. m_sentpackets records whether the current SSRC has been
 * used, and so whether a BYE is owed. BYEDestroy tries to send that BYE before the teardown;
 * Destroy tears down at once.
 */
#include "transport/rtp/RTPSession.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPCompoundPacketBuilder.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPExternalTransmitter.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPRandomRand48.h"
#include "transport/rtp/RTPRandomURandom.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"
#include "transport/rtp/RTPUDPv6Transmitter.h"

namespace qvrtp {

namespace {
constexpr size_t kMinPacketSize = 600;
constexpr size_t kCNAMEBufferSize = 1024;
// SDES items and BYE reasons carry their length in one byte, hence 255 for both limits.
constexpr size_t kMaxCNAMELength = 255;
constexpr size_t kMaxBYEReasonLength = 255;
// Pause between scheduler checks while BYEDestroy waits for its BYE to leave.
const RTPTime kBYEWaitStep(0, 100000);
// Used when the login name cannot be read.
constexpr const char* kFallbackUser = "vortelune";

// Prefers the kernel's random device and falls back to the seeded generator when it cannot be
// opened. Plain new, not the memory manager, matches the plain delete in the destructor.
RTPRandom* MakeRandom() {
    auto* u = new RTPRandomURandom();
    if (u->Init() >= 0)
        return u;
    delete u;
    return new RTPRandomRand48();
}

RTPTime Scaled(const RTPTime& t, double factor) { return RTPTime(t.GetDouble() * factor); }
} // namespace

// Members are initialised in the order the class declares them, not in this list's order, so
// m_rtprnd has to be declared before m_packetbuilder and m_rtcpsched, which are handed *m_rtprnd.
// A generator passed in stays the caller's and has to outlive the session.
RTPSession::RTPSession(RTPRandom* rnd, RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), m_rtprnd(rnd != nullptr ? rnd : MakeRandom()), m_deletertprnd(rnd == nullptr),
      m_rtptrans(nullptr), m_created(false), m_deletetransmitter(false), m_usingpollthread(false),
      m_acceptownpackets(false), m_useSR_BYEifpossible(true), m_maxpacksize(0), m_sessionbandwidth(0.0),
      m_controlfragment(0.0), m_sendermultiplier(0.0), m_byemultiplier(0.0), m_membermultiplier(0.0),
      m_collisionmultiplier(0.0), m_notemultiplier(0.0), m_sentpackets(false), m_sources(*this, mgr),
      m_packetbuilder(*m_rtprnd, mgr), m_rtcpsched(m_sources, *m_rtprnd),
      m_rtcpbuilder(m_sources, m_packetbuilder, mgr), m_collisionlist(mgr), m_clock(&RTPClock::System()) {}

// Sends no BYE; call BYEDestroy first if the peers should hear one.
RTPSession::~RTPSession() {
    Destroy();
    if (m_deletertprnd)
        delete m_rtprnd;
}

// Hands one clock to the scheduler, the RTCP builder and the source table, so that send times and
// timeouts share the time line of Now(). Null goes back to the system clock.
void RTPSession::SetClock(const RTPClock* clock) {
    m_clock = clock ? clock : &RTPClock::System();
    m_rtcpsched.SetClock(m_clock);
    m_rtcpbuilder.SetClock(m_clock);
    m_sources.SetClock(m_clock);
}

RTPTime RTPSession::Now() const { return m_clock->Now(); }

// Makes a transmitter for proto and owns it. If its set-up fails it is freed again and m_created
// stays false, so Create may be called once more.
int RTPSession::Create(const RTPSessionParams& sessparams, const RTPTransmissionParams* transparams,
                       RTPTransmitter::TransmissionProtocol proto) {
    if (m_created)
        return ERR_RTP_SESSION_ALREADYCREATED;

    m_usingpollthread = sessparams.IsUsingPollThread();
    m_useSR_BYEifpossible = sessparams.GetSenderReportForBYE();
    m_sentpackets = false;
    m_maxpacksize = sessparams.GetMaximumPacketSize();
    if (m_maxpacksize < kMinPacketSize)
        return ERR_RTP_SESSION_MAXPACKETSIZETOOSMALL;

    RTPMemoryManager* mgr = GetMemoryManager();
    switch (proto) {
    case RTPTransmitter::UDPv4Protocol:
        m_rtptrans = RTPNew<RTPUDPv4Transmitter>(mgr, RTPMEM_TYPE_CLASS_TRANSMITTER, mgr);
        break;
    case RTPTransmitter::UDPv6Protocol:
        m_rtptrans = RTPNew<RTPUDPv6Transmitter>(mgr, RTPMEM_TYPE_CLASS_TRANSMITTER, mgr);
        break;
    case RTPTransmitter::ExternalProtocol:
        m_rtptrans = RTPNew<RTPExternalTransmitter>(mgr, RTPMEM_TYPE_CLASS_TRANSMITTER, mgr);
        break;
    case RTPTransmitter::UserProtocol:
        // The session later frees this object with RTPDelete and its own memory manager, so it has
        // to be allocated to match.
        m_rtptrans = NewUserDefinedTransmitter();
        if (m_rtptrans == nullptr)
            return ERR_RTP_SESSION_USERDEFINEDTRANSMITTERNULL;
        break;
    default: return ERR_RTP_SESSION_UNSUPPORTEDTRANSMISSIONPROTOCOL;
    }
    if (m_rtptrans == nullptr)
        return ERR_RTP_OUTOFMEM;

    int status = m_rtptrans->Init(m_usingpollthread);
    if (status >= 0)
        status = m_rtptrans->Create(m_maxpacksize, transparams);
    if (status < 0) {
        RTPDelete(m_rtptrans, mgr);
        m_rtptrans = nullptr;
        return status;
    }

    // Set before InternalCreate, whose undo reads it to decide whether to free the transmitter.
    m_deletetransmitter = true;
    return InternalCreate(sessparams);
}

// Takes a transmitter that is ready for use: only its packet size and receive mode are set. It
// stays the caller's, so neither a failed set-up nor Destroy frees it, and it has to live as long
// as the session.
int RTPSession::Create(const RTPSessionParams& sessparams, RTPTransmitter* transmitter) {
    if (m_created)
        return ERR_RTP_SESSION_ALREADYCREATED;

    m_usingpollthread = sessparams.IsUsingPollThread();
    m_useSR_BYEifpossible = sessparams.GetSenderReportForBYE();
    m_sentpackets = false;
    m_maxpacksize = sessparams.GetMaximumPacketSize();
    if (m_maxpacksize < kMinPacketSize)
        return ERR_RTP_SESSION_MAXPACKETSIZETOOSMALL;
    if (transmitter == nullptr)
        return ERR_RTP_SESSION_USERDEFINEDTRANSMITTERNULL;

    const int status = transmitter->SetMaximumPacketSize(m_maxpacksize);
    if (status < 0)
        return status;
    m_rtptrans = transmitter;
    m_deletetransmitter = false;
    return InternalCreate(sessparams);
}

// Second half of both Create forms. m_rtptrans has to be set already, as the resolved host name
// and the packet overhead come from it. Destroy does nothing until m_created is true, so each
// failure here has to go through undo.
int RTPSession::InternalCreate(const RTPSessionParams& sessparams) {
    // stage tells how far set-up got: 0 is the transmitter alone, 1 adds the packet builder and
    // source table, 2 the RTCP builder. A refused bandwidth passes 2 and so unwinds them all,
    // newest first.
    auto undo = [&](int status, int stage) {
        if (stage >= 2)
            m_rtcpbuilder.Destroy();
        if (stage >= 1) {
            m_sources.Clear();
            m_packetbuilder.Destroy();
        }
        if (m_deletetransmitter)
            RTPDelete(m_rtptrans, GetMemoryManager());
        m_rtptrans = nullptr;
        m_deletetransmitter = false;
        return status;
    };

    int status = m_packetbuilder.Init(m_maxpacksize);
    if (status < 0)
        return undo(status, 0);
    // A fixed SSRC has to be in place before CreateOwnSSRC, which enters the builder's current
    // SSRC in the source table.
    if (sessparams.GetUsePredefinedSSRC()) {
        status = m_packetbuilder.SetSSRC(sessparams.GetPredefinedSSRC());
        if (status < 0)
            return undo(status, 1);
    }

    m_sources.SetProbationType(sessparams.GetProbationType());
    status = m_sources.CreateOwnSSRC(m_packetbuilder.GetSSRC());
    if (status < 0)
        return undo(status, 1);

    status = m_rtptrans->SetReceiveMode(sessparams.GetReceiveMode());
    if (status < 0)
        return undo(status, 1);

    uint8_t cname[kCNAMEBufferSize];
    size_t cnamelen = 0;
    // The CNAME travels as bytes plus length, without a terminator. A given one is cut at 1023
    // bytes; an empty one is replaced by a login@host form.
    if (!sessparams.GetCNAME().empty()) {
        cnamelen = std::min(sessparams.GetCNAME().size(), kCNAMEBufferSize - 1);
        std::memcpy(cname, sessparams.GetCNAME().data(), cnamelen);
    } else {
        cnamelen = sizeof(cname);
        status = CreateCNAME(cname, &cnamelen, sessparams.GetResolveLocalHostname());
        if (status < 0)
            return undo(status, 1);
    }

    status = m_rtcpbuilder.Init(m_maxpacksize, sessparams.GetOwnTimestampUnit(), cname, cnamelen);
    if (status < 0)
        return undo(status, 1);

    m_rtcpsched.Reset();
    m_rtcpsched.SetHeaderOverhead(m_rtptrans->GetPacketOverhead());

    RTCPSchedulerParams schedparams;
    // RTCP gets a fraction of the session bandwidth: 64000 with a fraction of 0.05 leaves 3200.
    const double rtcpbw = sessparams.GetSessionBandwidth() * sessparams.GetControlTrafficFraction();
    if ((status = schedparams.SetRTCPBandwidth(rtcpbw)) < 0)
        return undo(status, 2);
    if ((status = schedparams.SetSenderBandwidthFraction(sessparams.GetSenderControlBandwidthFraction())) < 0)
        return undo(status, 2);
    if ((status = schedparams.SetMinimumTransmissionInterval(sessparams.GetMinimumRTCPTransmissionInterval())) < 0)
        return undo(status, 2);
    schedparams.SetUseHalfAtStartup(sessparams.GetUseHalfRTCPIntervalAtStartup());
    schedparams.SetRequestImmediateBYE(sessparams.GetRequestImmediateBYE());
    m_rtcpsched.SetParameters(schedparams);

    m_acceptownpackets = sessparams.AcceptOwnPackets();
    m_sendermultiplier = sessparams.GetSenderTimeoutMultiplier();
    m_byemultiplier = sessparams.GetBYETimeoutMultiplier();
    m_membermultiplier = sessparams.GetSourceTimeoutMultiplier();
    m_collisionmultiplier = sessparams.GetCollisionTimeoutMultiplier();
    m_notemultiplier = sessparams.GetNoteTimeoutMultiplier();
    m_sessionbandwidth = sessparams.GetSessionBandwidth();
    m_controlfragment = sessparams.GetControlTrafficFraction();
    m_created = true;
    return 0;
}

void RTPSession::ClearBYEQueue() {
    for (RTCPCompoundPacket* p : m_byepackets)
        RTPDelete(p, GetMemoryManager());
    m_byepackets.clear();
}

// A second call returns at once, since m_created is cleared at the end. A transmitter that belongs
// to the caller is only forgotten, and BYEs still queued are freed unsent.
void RTPSession::Destroy() {
    if (!m_created)
        return;
    if (m_deletetransmitter)
        RTPDelete(m_rtptrans, GetMemoryManager());
    m_rtptrans = nullptr;
    m_deletetransmitter = false;
    m_packetbuilder.Destroy();
    m_rtcpbuilder.Destroy();
    m_rtcpsched.Reset();
    m_collisionlist.Clear();
    m_sources.Clear();
    ClearBYEQueue();
    m_created = false;
}

// Takes ownership of pack. When kMaxQueuedBYEPackets are already waiting the new one is freed
// unsent, which bounds the queue if collisions keep coming. Only the first entry is scheduled
// here; whoever takes a BYE off the front schedules the next.
void RTPSession::QueueBYE(RTCPCompoundPacket* pack) {
    if (m_byepackets.size() >= kMaxQueuedBYEPackets) {
        RTPDelete(pack, GetMemoryManager());
        return;
    }
    m_byepackets.push_back(pack);
    if (m_byepackets.size() == 1)
        m_rtcpsched.ScheduleBYEPacket(pack->GetCompoundPacketLength());
}

// Queues a last BYE if the current SSRC has sent anything, then sends queued BYEs as the scheduler
// releases them, for about maxWaitTime. It blocks the calling thread and reads no incoming data
// meanwhile. BYEs left over are dropped by Destroy.
void RTPSession::BYEDestroy(const RTPTime& maxWaitTime, const void* reason, size_t reasonlength) {
    if (!m_created)
        return;

    const RTPTime stopTime = Now() + maxWaitTime;
    if (m_sentpackets) {
        RTCPCompoundPacket* pack = nullptr;
        const size_t len = std::min(reasonlength, kMaxBYEReasonLength);
        if (m_rtcpbuilder.BuildBYEPacket(&pack, reason, len, m_useSR_BYEifpossible) >= 0)
            QueueBYE(pack);
    }

    while (!m_byepackets.empty()) {
        // Worked out before the send, so a BYE that is due still leaves in the last pass. A
        // maxWaitTime of zero gives one pass and no pause.
        bool done = !(Now() < stopTime);
        if (m_rtcpsched.IsTime()) {
            RTCPCompoundPacket* pack = m_byepackets.front();
            m_byepackets.pop_front();
            m_rtptrans->SendRTCPData(pack->GetCompoundPacketData(), pack->GetCompoundPacketLength());
            OnSendRTCPCompoundPacket(pack);
            RTPDelete(pack, GetMemoryManager());
            // The next BYE needs its own slot from the scheduler; after the last one the loop ends
            // without another pause.
            if (!m_byepackets.empty())
                m_rtcpsched.ScheduleBYEPacket(m_byepackets.front()->GetCompoundPacketLength());
            else
                done = true;
        }
        if (done)
            break;
        RTPTime::Wait(kBYEWaitStep);
    }
    Destroy();
}

// Gives 0 without a session. The value can change while polling, when a collision makes the
// session pick a new SSRC, so do not cache it.
uint32_t RTPSession::GetLocalSSRC() {
    if (!m_created || !m_packetbuilder.IsInitialized())
        return 0;
    return m_packetbuilder.GetSSRC();
}

// m_rtptrans is null while no session exists, so m_created is tested first; the forwarding methods
// below do the same.
int RTPSession::AddDestination(const RTPAddress& addr) {
    return m_created ? m_rtptrans->AddDestination(addr) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::DeleteDestination(const RTPAddress& addr) {
    return m_created ? m_rtptrans->DeleteDestination(addr) : ERR_RTP_SESSION_NOTCREATED;
}

void RTPSession::ClearDestinations() {
    if (m_created)
        m_rtptrans->ClearDestinations();
}

bool RTPSession::SupportsMulticasting() { return m_created && m_rtptrans->SupportsMulticasting(); }

int RTPSession::JoinMulticastGroup(const RTPAddress& addr) {
    return m_created ? m_rtptrans->JoinMulticastGroup(addr) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::LeaveMulticastGroup(const RTPAddress& addr) {
    return m_created ? m_rtptrans->LeaveMulticastGroup(addr) : ERR_RTP_SESSION_NOTCREATED;
}

void RTPSession::LeaveAllMulticastGroups() {
    if (m_created)
        m_rtptrans->LeaveAllMulticastGroups();
}

namespace {
// Shared tail of the RTP send methods, which differ only in the build call they pass in. The
// source table and *sent change only after the transmitter took the packet, so a failed send
// neither counts as sent nor makes a BYE due.
template <class Build>
int SendBuilt(RTPTransmitter* trans, RTPPacketBuilder& builder, RTPSources& sources, bool* sent, Build build) {
    int status = build();
    if (status < 0)
        return status;
    status = trans->SendRTPData(builder.GetPacket(), builder.GetPacketLength());
    if (status < 0)
        return status;
    sources.SentRTPPacket();
    *sent = true;
    return 0;
}
} // namespace

// This form passes no payload type, mark or timestamp increment; the SetDefault methods below
// supply them.
int RTPSession::SendPacket(const void* data, size_t len) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    return SendBuilt(m_rtptrans, m_packetbuilder, m_sources, &m_sentpackets,
                     [&] { return m_packetbuilder.BuildPacket(data, len); });
}

int RTPSession::SendPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    return SendBuilt(m_rtptrans, m_packetbuilder, m_sources, &m_sentpackets,
                     [&] { return m_packetbuilder.BuildPacket(data, len, pt, mark, timestampinc); });
}

// The extension is counted in 32-bit words, not bytes: numhdrextwords = 2 means 8 bytes at
// hdrextdata.
int RTPSession::SendPacketEx(const void* data, size_t len, uint16_t hdrextID, const void* hdrextdata,
                             size_t numhdrextwords) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    return SendBuilt(m_rtptrans, m_packetbuilder, m_sources, &m_sentpackets,
                     [&] { return m_packetbuilder.BuildPacketEx(data, len, hdrextID, hdrextdata, numhdrextwords); });
}

int RTPSession::SendPacketEx(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc,
                             uint16_t hdrextID, const void* hdrextdata, size_t numhdrextwords) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    return SendBuilt(m_rtptrans, m_packetbuilder, m_sources, &m_sentpackets, [&] {
        return m_packetbuilder.BuildPacketEx(data, len, pt, mark, timestampinc, hdrextID, hdrextdata, numhdrextwords);
    });
}

// Sends an APP packet at once, without asking the RTCP scheduler. A compound packet has to open
// with a report and carry a CNAME, so a receiver report and an SDES go in front. Success returns
// the compound packet's length in bytes, not 0 as the RTP sends do.
int RTPSession::SendRTCPAPPPacket(uint8_t subtype, const uint8_t name[4], const void* appdata, size_t appdatalen) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;

    RTCPCompoundPacketBuilder pack(GetMemoryManager());
    int status = pack.InitBuild(m_maxpacksize);
    if (status < 0)
        return status;
    const uint32_t ssrc = m_packetbuilder.GetSSRC();
    if ((status = pack.StartReceiverReport(ssrc)) < 0)
        return status;
    if ((status = pack.AddSDESSource(ssrc)) < 0)
        return status;
    size_t cnamelen = 0;
    const uint8_t* cname = m_rtcpbuilder.GetLocalCNAME(&cnamelen);
    if ((status = pack.AddSDESNormalItem(RTCPSDESPacket::CNAME, cname, static_cast<uint8_t>(cnamelen))) < 0)
        return status;
    if ((status = pack.AddAPPPacket(subtype, ssrc, name, appdata, appdatalen)) < 0)
        return status;
    if ((status = pack.EndBuild()) < 0)
        return status;

    status = m_rtptrans->SendRTCPData(pack.GetCompoundPacketData(), pack.GetCompoundPacketLength());
    if (status < 0)
        return status;
    // Peers may now know this SSRC, so leaving calls for a BYE even if no RTP packet was sent.
    m_sentpackets = true;
    return static_cast<int>(pack.GetCompoundPacketLength());
}

int RTPSession::SetDefaultPayloadType(uint8_t pt) {
    return m_created ? m_packetbuilder.SetDefaultPayloadType(pt) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::SetDefaultMark(bool m) {
    return m_created ? m_packetbuilder.SetDefaultMark(m) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::SetDefaultTimestampIncrement(uint32_t timestampinc) {
    return m_created ? m_packetbuilder.SetDefaultTimestampIncrement(timestampinc) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::IncrementTimestamp(uint32_t inc) {
    return m_created ? m_packetbuilder.IncrementTimestamp(inc) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::IncrementTimestampDefault() {
    return m_created ? m_packetbuilder.IncrementTimestampDefault() : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::SetPreTransmissionDelay(const RTPTime& delay) {
    return m_created ? m_rtcpbuilder.SetPreTransmissionDelay(delay) : ERR_RTP_SESSION_NOTCREATED;
}

RTPTransmissionInfo* RTPSession::GetTransmissionInfo() {
    return m_created ? m_rtptrans->GetTransmissionInfo() : nullptr;
}

// Hand the info back before Destroy, as without a session this does nothing.
void RTPSession::DeleteTransmissionInfo(RTPTransmissionInfo* inf) {
    if (m_created)
        m_rtptrans->DeleteTransmissionInfo(inf);
}

int RTPSession::Poll() { return Poll(true, true); }

// Reads what is waiting and processes it on the caller's thread. Refused when the session was set
// up for a poll thread, as are the wait calls below.
int RTPSession::Poll(bool readRTP, bool readRTCP) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    if (m_usingpollthread)
        return ERR_RTP_SESSION_USINGPOLLTHREAD;
    const int status = m_rtptrans->PollReadable(readRTP, readRTCP);
    if (status < 0)
        return status;
    return ProcessPolledData();
}

bool RTPSession::GetReceiveDescriptors(int* rtp, int* rtcp) const {
    return m_created && m_rtptrans->GetReceiveDescriptors(rtp, rtcp);
}

// Datagrams come first, so that the interval and the timeouts work on the source table as this
// round left it; then at most one RTCP packet is sent. The first datagram or collision error wins
// over the RTCP status in the result.
int RTPSession::ProcessPolledData() {
    // A datagram that fails to process is dropped and the round goes on: stopping
    // at it would leave every later datagram queued, and a peer repeating the bad
    // datagram faster than we poll would grow the queue without bound and starve
    // the RTCP work below. The first such error is still handed back.
    int firstError = 0;
    RTPRawPacket* raw;
    while ((raw = m_rtptrans->GetNextPacket()) != nullptr) {
        // Cleared for each datagram, so that a collision seen below belongs to raw and not to an
        // earlier one.
        m_sources.ClearOwnCollisionFlag();
        const int status = m_sources.ProcessRawPacket(raw, m_rtptrans, m_acceptownpackets);
        if (status < 0) {
            if (firstError == 0)
                firstError = status;
            RTPDelete(raw, GetMemoryManager());
            continue;
        }

        // Another sender appears to use our SSRC. Only a newly listed address leads to a new SSRC;
        // otherwise repeats from one address, such as our own packets looping back, would make the
        // session change it again and again.
        if (m_sources.DetectedOwnCollision()) {
            bool created = false;
            const int cstatus = m_collisionlist.UpdateAddress(raw->GetSenderAddress(), raw->GetReceiveTime(), &created);
            if (cstatus < 0 && firstError == 0)
                firstError = cstatus;
            if (cstatus >= 0 && created) {
                // The BYE is for the old SSRC, so it is built before CreateNewSSRC replaces that.
                // It is only queued here and leaves when the scheduler allows. If nothing was
                // sent, no BYE is owed.
                if (m_sentpackets) {
                    RTCPCompoundPacket* bye = nullptr;
                    if (m_rtcpbuilder.BuildBYEPacket(&bye, nullptr, 0, m_useSR_BYEifpossible) >= 0)
                        QueueBYE(bye);
                }
                const uint32_t newssrc = m_packetbuilder.CreateNewSSRC(m_sources);
                m_sentpackets = false;
                // The source table has to follow the packet builder: the old own entry goes and
                // one for the new SSRC is made.
                m_sources.DeleteOwnSSRC();
                const int ostatus = m_sources.CreateOwnSSRC(newssrc);
                if (ostatus < 0 && firstError == 0)
                    firstError = ostatus;
            }
        }
        RTPDelete(raw, GetMemoryManager());
    }

    // Timeouts are multiples of the current RTCP interval, so they stretch with it: td = 5 s and a
    // member multiplier of 5 give 25 s.
    const RTPTime td = m_rtcpsched.CalculateDeterministicInterval(false);
    const RTPTime now = Now();
    m_sources.MultipleTimeouts(now, Scaled(td, m_sendermultiplier), Scaled(td, m_byemultiplier),
                               Scaled(td, m_membermultiplier), Scaled(td, m_notemultiplier));
    m_collisionlist.Timeout(now, Scaled(td, m_collisionmultiplier));

    int status = 0;
    if (m_rtcpsched.IsTime()) {
        RTCPCompoundPacket* pack = nullptr;
        // Waiting BYEs go before the regular report, one per round.
        if (m_byepackets.empty()) {
            status = m_rtcpbuilder.BuildNextPacket(&pack);
        } else {
            pack = m_byepackets.front();
            m_byepackets.pop_front();
            if (!m_byepackets.empty())
                m_rtcpsched.ScheduleBYEPacket(m_byepackets.front()->GetCompoundPacketLength());
        }
        if (status >= 0 && pack != nullptr) {
            status = m_rtptrans->SendRTCPData(pack->GetCompoundPacketData(), pack->GetCompoundPacketLength());
            // A packet that did not leave is freed without telling the hook or the scheduler, and
            // a BYE is not queued again.
            if (status >= 0) {
                m_sentpackets = true;
                OnSendRTCPCompoundPacket(pack);
                m_rtcpsched.AnalyseOutgoing(*pack);
            }
            RTPDelete(pack, GetMemoryManager());
        }
    }
    return firstError < 0 ? firstError : status;
}

int RTPSession::WaitForIncomingData(const RTPTime& delay, bool* dataavailable) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    if (m_usingpollthread)
        return ERR_RTP_SESSION_USINGPOLLTHREAD;
    return m_rtptrans->WaitForIncomingData(delay, dataavailable);
}

int RTPSession::AbortWait() {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    if (m_usingpollthread)
        return ERR_RTP_SESSION_USINGPOLLTHREAD;
    return m_rtptrans->AbortWait();
}

// Zero also comes back without a session or with a poll thread, so it does not always mean that
// RTCP is due now.
RTPTime RTPSession::GetRTCPDelay() {
    if (!m_created || m_usingpollthread)
        return RTPTime(0, 0);
    return m_rtcpsched.GetTransmissionDelay();
}

// These take no lock; they only tell whether a session exists.
int RTPSession::BeginDataAccess() { return m_created ? 0 : ERR_RTP_SESSION_NOTCREATED; }
int RTPSession::EndDataAccess() { return m_created ? 0 : ERR_RTP_SESSION_NOTCREATED; }

bool RTPSession::GotoFirstSource() { return m_created && m_sources.GotoFirstSource(); }
bool RTPSession::GotoNextSource() { return m_created && m_sources.GotoNextSource(); }
bool RTPSession::GotoPreviousSource() { return m_created && m_sources.GotoPreviousSource(); }
bool RTPSession::GotoFirstSourceWithData() { return m_created && m_sources.GotoFirstSourceWithData(); }
bool RTPSession::GotoNextSourceWithData() { return m_created && m_sources.GotoNextSourceWithData(); }
bool RTPSession::GotoPreviousSourceWithData() { return m_created && m_sources.GotoPreviousSourceWithData(); }
RTPSourceData* RTPSession::GetCurrentSourceInfo() { return m_created ? m_sources.GetCurrentSourceInfo() : nullptr; }
RTPSourceData* RTPSession::GetSourceInfo(uint32_t ssrc) { return m_created ? m_sources.GetSourceInfo(ssrc) : nullptr; }
RTPPacket* RTPSession::GetNextPacket() { return m_created ? m_sources.GetNextPacket() : nullptr; }
// Frees through the manager that m_sources was given too, so packets from GetNextPacket should
// come back here. It does not test m_created and so works after Destroy as well.
void RTPSession::DeletePacket(RTPPacket* p) { RTPDelete(p, GetMemoryManager()); }

int RTPSession::SetReceiveMode(RTPTransmitter::ReceiveMode m) {
    return m_created ? m_rtptrans->SetReceiveMode(m) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::AddToIgnoreList(const RTPAddress& addr) {
    return m_created ? m_rtptrans->AddToIgnoreList(addr) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::DeleteFromIgnoreList(const RTPAddress& addr) {
    return m_created ? m_rtptrans->DeleteFromIgnoreList(addr) : ERR_RTP_SESSION_NOTCREATED;
}

void RTPSession::ClearIgnoreList() {
    if (m_created)
        m_rtptrans->ClearIgnoreList();
}

int RTPSession::AddToAcceptList(const RTPAddress& addr) {
    return m_created ? m_rtptrans->AddToAcceptList(addr) : ERR_RTP_SESSION_NOTCREATED;
}

int RTPSession::DeleteFromAcceptList(const RTPAddress& addr) {
    return m_created ? m_rtptrans->DeleteFromAcceptList(addr) : ERR_RTP_SESSION_NOTCREATED;
}

void RTPSession::ClearAcceptList() {
    if (m_created)
        m_rtptrans->ClearAcceptList();
}

// The transmitter and both builders have to agree on the size, so when one refuses, those already
// changed are set back: going from 1400 to 1200, a refusal by the RTCP builder returns the other
// two to 1400. m_maxpacksize, which SendRTCPAPPPacket builds with, follows last.
int RTPSession::SetMaximumPacketSize(size_t s) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    if (s < kMinPacketSize)
        return ERR_RTP_SESSION_MAXPACKETSIZETOOSMALL;

    const size_t old = m_maxpacksize;
    int status = m_rtptrans->SetMaximumPacketSize(s);
    if (status < 0)
        return status;
    status = m_packetbuilder.SetMaximumPacketSize(s);
    if (status < 0) {
        m_rtptrans->SetMaximumPacketSize(old);
        return status;
    }
    status = m_rtcpbuilder.SetMaximumPacketSize(s);
    if (status < 0) {
        m_packetbuilder.SetMaximumPacketSize(old);
        m_rtptrans->SetMaximumPacketSize(old);
        return status;
    }
    m_maxpacksize = s;
    return 0;
}

// Works on a copy of the scheduler's parameters, so a refused value leaves the schedule as it was.
// bw covers the whole session: 200000 with a control fraction of 0.05 gives RTCP 10000.
int RTPSession::SetSessionBandwidth(double bw) {
    if (!m_created)
        return ERR_RTP_SESSION_NOTCREATED;
    RTCPSchedulerParams p = m_rtcpsched.GetParameters();
    const int status = p.SetRTCPBandwidth(bw * m_controlfragment);
    if (status < 0)
        return status;
    m_rtcpsched.SetParameters(p);
    m_sessionbandwidth = bw;
    return 0;
}

int RTPSession::SetTimestampUnit(double u) {
    return m_created ? m_rtcpbuilder.SetTimestampUnit(u) : ERR_RTP_SESSION_NOTCREATED;
}

void RTPSession::SetNameInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetNameInterval(count);
}
void RTPSession::SetEMailInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetEMailInterval(count);
}
void RTPSession::SetLocationInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetLocationInterval(count);
}
void RTPSession::SetPhoneInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetPhoneInterval(count);
}
void RTPSession::SetToolInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetToolInterval(count);
}
void RTPSession::SetNoteInterval(int count) {
    if (m_created)
        m_rtcpbuilder.SetNoteInterval(count);
}

int RTPSession::SetLocalName(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalName(s, len) : ERR_RTP_SESSION_NOTCREATED;
}
int RTPSession::SetLocalEMail(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalEMail(s, len) : ERR_RTP_SESSION_NOTCREATED;
}
int RTPSession::SetLocalLocation(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalLocation(s, len) : ERR_RTP_SESSION_NOTCREATED;
}
int RTPSession::SetLocalPhone(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalPhone(s, len) : ERR_RTP_SESSION_NOTCREATED;
}
int RTPSession::SetLocalTool(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalTool(s, len) : ERR_RTP_SESSION_NOTCREATED;
}
int RTPSession::SetLocalNote(const void* s, size_t len) {
    return m_created ? m_rtcpbuilder.SetLocalNote(s, len) : ERR_RTP_SESSION_NOTCREATED;
}

// Writes login@hostname without a terminator and turns *bufferlength from space available into
// length used, at most 255. With 8 bytes, "user" and "host1" give "user@hos": 4 bytes of login,
// the at sign, and room for 3 more. A null hostname stops after the at sign, which the resolving
// form of CreateCNAME builds on.
void RTPSession::ComposeCNAME(uint8_t* buffer, size_t* bufferlength, const char* login, const char* hostname) {
    const size_t cap = *bufferlength;
    if (cap == 0)
        return;
    const char* user = (login != nullptr && login[0] != '\0') ? login : kFallbackUser;

    // A login name longer than the buffer is cut, so the at sign and the host
    // name are only written where room is left (never past the buffer).
    const size_t userlen = std::min(std::strlen(user), cap - 1);
    std::memcpy(buffer, user, userlen);
    buffer[userlen] = 0;
    size_t n = userlen;
    // False only when the login took all cap - 1 bytes; then neither at sign nor host name is
    // written.
    if (n < cap - 1) {
        buffer[n++] = '@';
        const size_t room = cap - n;
        if (hostname != nullptr) {
            const size_t hostlen = std::min(std::strlen(hostname), room);
            std::memcpy(buffer + n, hostname, hostlen);
            n += hostlen;
        }
    }
    *bufferlength = std::min(n, kMaxCNAMELength);
}

int RTPSession::CreateCNAME(uint8_t* buffer, size_t* bufferlength, bool resolve) {
    const char* login = getlogin();
    if (!resolve) {
        char host[kCNAMEBufferSize];
        std::strcpy(host, "localhost");
        // A failed call may leave host changed, so the default is put back. A name cut to fit may
        // lack its terminator, hence the zero in the last byte.
        if (gethostname(host, sizeof(host)) != 0)
            std::strcpy(host, "localhost");
        host[sizeof(host) - 1] = 0;
        ComposeCNAME(buffer, bufferlength, login, host);
        return 0;
    }

    // Resolving form: the transmitter names the host.
    size_t cap = *bufferlength;
    // cap comes back as the bytes used, while *bufferlength keeps the full size for working out
    // the room left.
    ComposeCNAME(buffer, &cap, login, nullptr);
    size_t n = cap;
    // Without an at sign at the end the login filled the space or was cut at 255 bytes, so no host
    // name is added and the login alone is the CNAME.
    if (n >= *bufferlength || n == 0 || buffer[n - 1] != '@') {
        *bufferlength = std::min(n, kMaxCNAMELength);
        return 0;
    }
    size_t room = *bufferlength - n;
    if (m_rtptrans == nullptr)
        return ERR_RTP_SESSION_NOTCREATED;
    // room goes in as the free space and comes back as the length of the name written.
    const int status = m_rtptrans->GetLocalHostName(buffer + n, &room);
    if (status < 0)
        return status;
    n += room;
    *bufferlength = std::min(n, kMaxCNAMELength);
    return 0;
}

} // namespace qvrtp
