// The RTP library session: creation checks, two sessions exchanging RTP over real
// UDP on 127.0.0.1, RTCP leaving at the scheduler's intervals (hand-stepped clock,
// chosen random values), SSRC collisions, BYE on leaving, and hostile datagrams.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RTPTestSupport.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPExternalTransmitter.h"
#include "transport/rtp/RTPSession.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"

#include "support/common/Descriptors.h"

using namespace qvrtp;

namespace {

// Exercises whole RTP sessions without a peer program. In the tests on the external transmitter,
// datagrams go in through a packet injector, Poll makes the session take them in, and what it
// sends lands in RecordingOutput, stamped with the hand-stepped clock. Kinds then parses the
// recorded RTCP so that a test can compare packet types, the SSRCs of a BYE and the CNAME. Those
// tests must inject, then poll, then look, and time moves only when they advance the clock. The
// UDP tests use real sockets instead, so they search for free ports and wait for arrival with a
// bounded number of tries.
constexpr double kCompensation = 1.21828;

// Parameters that let Create succeed. The timestamp unit has to be set: CreationChecks shows that
// untouched defaults are refused for lack of a legal one. Tests change single values on the
// returned copy.
RTPSessionParams ClientParams() {
    RTPSessionParams p;
    p.SetAcceptOwnPackets(true);
    p.SetMaximumPacketSize(4000);
    p.SetOwnTimestampUnit(1.0 / 90000.0);
    p.SetSessionBandwidth(2000000.0);
    return p;
}

// One outgoing packet, with the hand-stepped clock's time in seconds at which the session handed
// it over.
struct Sent {
    double at;
    std::vector<uint8_t> bytes;
};

class RecordingOutput : public RTPExternalOutput {
public:
    // Keeps a reference to the clock, so the clock must outlive this object and must be declared
    // before it.
    explicit RecordingOutput(const rtptest::ManualClock& clock) : m_clock(clock) {}
    bool SendRTPPacket(const void* data, size_t len) override {
        // The bytes are copied because the buffer belongs to the caller and need not survive this
        // call. Returning true reports the send as successful.
        rtp.push_back({m_clock.Now().GetDouble(), Bytes(data, len)});
        return true;
    }
    bool SendRTCPPacket(const void* data, size_t len) override {
        rtcp.push_back({m_clock.Now().GetDouble(), Bytes(data, len)});
        return true;
    }
    // Claims no address as the session's own, so that injected packets count as coming from
    // somebody else. The collision tests rely on this.
    bool IsOwnAddress(const RTPAddress*) override { return false; }

    std::vector<Sent> rtp;
    std::vector<Sent> rtcp;

private:
    static std::vector<uint8_t> Bytes(const void* d, size_t n) {
        const auto* p = static_cast<const uint8_t*>(d);
        return std::vector<uint8_t>(p, p + n);
    }
    const rtptest::ManualClock& m_clock;
};

// Kinds of the packets in a compound, and the SSRCs a BYE in it names.
std::vector<int> Kinds(const std::vector<uint8_t>& bytes, std::vector<uint32_t>* byeSSRCs = nullptr,
                       std::string* cname = nullptr) {
    // The parser wants writable memory, hence the copy. It is declared before the compound packet,
    // so it is destroyed after it, and the false argument goes with memory that the vector frees
    // itself.
    std::vector<uint8_t> copy = bytes;
    RTCPCompoundPacket c(copy.data(), copy.size(), false);
    // Stays empty when the compound does not parse, so a caller has to check for that before it
    // takes the first or last kind.
    std::vector<int> kinds;
    if (c.GetCreationError() < 0)
        return kinds;
    c.GotoFirstPacket();
    while (RTCPPacket* p = c.GetNextPacket()) {
        kinds.push_back(p->GetPacketType());
        if (p->GetPacketType() == RTCPPacket::BYE && byeSSRCs != nullptr) {
            // The cast is decided by the packet type just tested. One BYE can name several SSRCs,
            // and all of them are appended to whatever the caller's vector already holds.
            auto* bye = static_cast<RTCPBYEPacket*>(p);
            for (int i = 0; i < bye->GetSSRCCount(); i++)
                byeSSRCs->push_back(bye->GetSSRC(i));
        }
        if (p->GetPacketType() == RTCPPacket::SDES && cname != nullptr) {
            auto* sdes = static_cast<RTCPSDESPacket*>(p);
            // Looks only at the first item of the first chunk. If that is not a CNAME, the
            // caller's string keeps its old value.
            if (sdes->GotoFirstChunk() && sdes->GotoFirstItem() && sdes->GetItemType() == RTCPSDESPacket::CNAME)
                *cname = std::string(reinterpret_cast<const char*>(sdes->GetItemData()), sdes->GetItemLength());
        }
    }
    return kinds;
}

// A session on the external transmitter, driven entirely by the test.
class ExternalSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock has to be in place before Create, so that the first report is scheduled in
        // hand-stepped time and not in system time.
        session.SetClock(&clock);
        RTPSessionParams p = ClientParams();
        p.SetCNAME("tester@box");
        RTPExternalTransmissionParams ext(&out, 28);
        ASSERT_EQ(session.Create(p, &ext, RTPTransmitter::ExternalProtocol), 0);
        auto* info = static_cast<RTPExternalTransmissionInfo*>(session.GetTransmissionInfo());
        ASSERT_NE(info, nullptr);
        // The injector is used long after the info object that supplied it is deleted on the next
        // line; only the info is handed back, not the injector.
        injector = info->GetPacketInjector();
        session.DeleteTransmissionInfo(info);
    }

    void InjectRTP(uint32_t ssrc, uint16_t seq, const RTPAddress& from = rtptest::kServer) {
        // The timestamp follows the sequence number at 3000 ticks a packet, which at the 90 kHz
        // unit of ClientParams is 1/30 s. Sequence 3, for example, carries 9000.
        const auto bytes = rtptest::RTPBytes(ssrc, seq, seq * 3000u, 16);
        injector->InjectRTP(bytes.data(), bytes.size(), from);
    }

    // Polls every 10 ms of hand-stepped time for the given span.
    void PollFor(double seconds) {
        // Adding 0.5 rounds to the nearest step, so 15.5 s gives 1550 polls even if the product
        // falls just short of a whole number. Each poll comes before its clock step, so the last
        // step is not polled until the next call.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); i++) {
            // A failed assertion leaves only this helper, not the test that called it.
            ASSERT_EQ(session.Poll(), 0);
            clock.Advance(0.01);
        }
    }

    // The declaration order matters. The output refers to the clock, and the session is given
    // pointers to the clock, the random source and the output, so the session comes after them and
    // is destroyed first.
    rtptest::ManualClock clock;
    // The value 0.5 turns the scheduler's random factor into 0.5 + 0.5 = 1, which makes the report
    // times predictable.
    rtptest::ScriptedRandom random{0.5};
    RecordingOutput out{clock};
    RTPSession session{&random};
    RTPExternalInput* injector = nullptr;
};

TEST(Session, CreationChecks) {
    rtptest::ScriptedRandom random;
    rtptest::ManualClock clock;
    RecordingOutput out(clock);
    RTPExternalTransmissionParams ext(&out, 0);

    RTPSession s(&random);
    EXPECT_EQ(s.Poll(), ERR_RTP_SESSION_NOTCREATED);
    EXPECT_EQ(s.SendPacket("x", 1), ERR_RTP_SESSION_NOTCREATED);
    EXPECT_EQ(s.GetLocalSSRC(), 0u);

    RTPSessionParams small = ClientParams();
    // One below the smallest accepted size; 600 is accepted further down.
    small.SetMaximumPacketSize(599);
    EXPECT_EQ(s.Create(small, &ext, RTPTransmitter::ExternalProtocol), ERR_RTP_SESSION_MAXPACKETSIZETOOSMALL);

    // The refused Create calls all use the same session, which shows that a failure leaves it
    // clean enough for the successful Create later on.
    RTPSessionParams defaults;
    EXPECT_EQ(s.Create(defaults, &ext, RTPTransmitter::ExternalProtocol),
              ERR_RTP_RTCPPACKETBUILDER_ILLEGALTIMESTAMPUNIT);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(s.GetTransmissionInfo(), nullptr) << "no transmitter left behind";

    EXPECT_EQ(defaults.SetUsePollThread(true), ERR_RTP_NOTHREADSUPPORT);
    // A number that names no known protocol must come back as an error.
    EXPECT_EQ(s.Create(ClientParams(), &ext, static_cast<RTPTransmitter::TransmissionProtocol>(9)),
              ERR_RTP_SESSION_UNSUPPORTEDTRANSMISSIONPROTOCOL);
    // The user protocol needs a transmitter supplied by the session's owner. This plain session
    // supplies none, so Create fails instead of using a null one.
    EXPECT_EQ(s.Create(ClientParams(), &ext, RTPTransmitter::UserProtocol), ERR_RTP_SESSION_USERDEFINEDTRANSMITTERNULL);

    RTPSessionParams ok = ClientParams();
    ok.SetMaximumPacketSize(600);
    ASSERT_EQ(s.Create(ok, &ext, RTPTransmitter::ExternalProtocol), 0);
    EXPECT_EQ(s.Create(ok, &ext, RTPTransmitter::ExternalProtocol), ERR_RTP_SESSION_ALREADYCREATED);
    // The short form of SendPacket takes payload type, marker and timestamp step from defaults.
    // They are checked in that order, so setting the payload type moves the error on to the
    // marker.
    EXPECT_EQ(s.SendPacket("x", 1), ERR_RTP_PACKBUILD_DEFAULTPAYLOADTYPENOTSET);
    ASSERT_EQ(s.SetDefaultPayloadType(127), 0);
    EXPECT_EQ(s.SendPacket("x", 1), ERR_RTP_PACKBUILD_DEFAULTMARKNOTSET);
    EXPECT_EQ(s.SetMaximumPacketSize(599), ERR_RTP_SESSION_MAXPACKETSIZETOOSMALL);
    EXPECT_EQ(s.SetSessionBandwidth(-5.0), ERR_RTP_SCHEDPARAMS_INVALIDBANDWIDTH);
    s.Destroy();
    EXPECT_EQ(out.rtcp.size(), 0u) << "Destroy sends nothing";
}

TEST_F(ExternalSessionTest, ReportsWithSDESLeaveAtTheSchedulersIntervals) {
    const double start = clock.Now().GetDouble();
    // Three packets in sequence make the source a valid member, which is why the interval is
    // worked out for two members and the reports carry a report block.
    for (uint16_t seq = 1; seq <= 3; seq++)
        InjectRTP(0xFEED0001u, seq);
    PollFor(12.0);

    // Reports are due at about 2.05, 6.16 and 10.26 s, so three fit into the 12 s polled; a fourth
    // would come at about 14.4 s.
    ASSERT_GE(out.rtcp.size(), 3u);
    // Two members, receiver, 1000-octet average: the minimum interval rules.
    // First report at 2.5 s x (0.5 + 0.5) / 1.21828, later ones 5 s x 1.0 / 1.21828 apart.
    EXPECT_NEAR(out.rtcp[0].at - start, 2.5 / kCompensation, 0.011);
    // The quotient is about 4.104 s. The tolerance is just over one 10 ms step, because a report
    // can leave only at the first poll after it falls due.
    EXPECT_NEAR(out.rtcp[1].at - out.rtcp[0].at, 5.0 / kCompensation, 0.011);
    EXPECT_NEAR(out.rtcp[2].at - out.rtcp[1].at, 5.0 / kCompensation, 0.011);

    std::string cname;
    EXPECT_EQ(Kinds(out.rtcp[0].bytes, nullptr, &cname), (std::vector<int>{RTCPPacket::RR, RTCPPacket::SDES}));
    EXPECT_EQ(cname, "tester@box");
    // In this layout the version sits in the two lowest bits and the count starts at bit 3: 2 + (1
    // << 3) = 0x0A. In the standard order the same octet would be 0x81.
    EXPECT_EQ(out.rtcp[0].bytes[0], 0x0A) << "one report block in the server's first-octet layout";

    // Once we send data the reports become sender reports.
    ASSERT_EQ(session.SendPacket("abc", 3, 127, false, 0), 0);
    // Earlier receiver reports stay in the recording, so the first report after the send is the
    // one at this index. Five seconds exceed the 4.1 s interval, so one must fall due.
    const size_t before = out.rtcp.size();
    PollFor(5.0);
    ASSERT_GT(out.rtcp.size(), before);
    EXPECT_EQ(Kinds(out.rtcp[before].bytes)[0], RTCPPacket::SR);
}

TEST_F(ExternalSessionTest, SourcesPassProbationKeepStatisticsAndTimeOut) {
    for (uint16_t seq = 100; seq <= 102; seq++)
        InjectRTP(0xFEED0002u, seq);
    // The jump from 102 to 105 comes after the source has passed probation, so it counts as loss
    // and does not restart the probation.
    InjectRTP(0xFEED0002u, 105);
    ASSERT_EQ(session.Poll(), 0);

    ASSERT_TRUE(session.GotoFirstSourceWithData());
    RTPSourceData* src = session.GetCurrentSourceInfo();
    EXPECT_EQ(src->GetSSRC(), 0xFEED0002u);
    EXPECT_TRUE(src->IsValidated());
    std::vector<uint16_t> seqs;
    // A packet taken from the session belongs to the caller and has to go back through
    // DeletePacket. The packets held during probation are delivered too, which is why 100 and 101
    // are in the list.
    while (RTPPacket* p = session.GetNextPacket()) {
        seqs.push_back(p->GetSequenceNumber());
        session.DeletePacket(p);
    }
    EXPECT_EQ(seqs, (std::vector<uint16_t>{100, 101, 102, 105}));
    EXPECT_EQ(src->INF_GetExtendedHighestSequenceNumber(), 105u);
    EXPECT_EQ(src->INF_GetPacketsLost(), 2) << "103 and 104 missing";
    EXPECT_TRUE(src->IsSender());

    // Td is 2.5 s before our first report, 5 s after: silent for 11 s ends the
    // sender flag (2 Td), silent for 26 s removes the member (5 Td).
    PollFor(11.0);
    // Looked up again because polling can remove a source, which would leave the earlier pointer
    // dangling. At 11 s the limit of 2 x 5 s has passed, but not that of 5 x 5 s.
    src = session.GetSourceInfo(0xFEED0002u);
    ASSERT_NE(src, nullptr);
    EXPECT_FALSE(src->IsSender());
    // Brings the silence to 26.5 s, beyond the 25 s after which a member is dropped.
    PollFor(15.5);
    EXPECT_EQ(session.GetSourceInfo(0xFEED0002u), nullptr);
}

TEST_F(ExternalSessionTest, SSRCCollisionSendsByeAndTakesANewSSRC) {
    // Sending first is what makes a BYE necessary: only an SSRC that others have seen needs to be
    // taken back. The next test covers the silent case.
    ASSERT_EQ(session.SendPacket("abc", 3, 127, false, 0), 0);
    const uint32_t oldSSRC = session.GetLocalSSRC();
    const RTPIPv4Address intruder(0x7F000009u, 9000);

    InjectRTP(oldSSRC, 1, intruder);
    ASSERT_EQ(session.Poll(), 0);
    const uint32_t newSSRC = session.GetLocalSSRC();
    EXPECT_NE(newSSRC, oldSSRC);
    ASSERT_FALSE(out.rtcp.empty()) << "with fewer than 50 members the BYE leaves at once";
    std::vector<uint32_t> byeSSRCs;
    // The BYE must name the abandoned SSRC and not the new one, although the session has already
    // switched when the packet is examined.
    const std::vector<int> kinds = Kinds(out.rtcp.back().bytes, &byeSSRCs);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), RTCPPacket::BYE);
    EXPECT_EQ(byeSSRCs, std::vector<uint32_t>{oldSSRC});

    // The same address again (now with the new SSRC) only refreshes the collision list.
    const size_t sent = out.rtcp.size();
    // Without the memory of this address, a looping or stubborn peer that echoes each new SSRC
    // could make the session change it again and again, with a BYE every time.
    InjectRTP(newSSRC, 2, intruder);
    ASSERT_EQ(session.Poll(), 0);
    EXPECT_EQ(session.GetLocalSSRC(), newSSRC);
    EXPECT_EQ(out.rtcp.size(), sent);
    EXPECT_EQ(session.GetQueuedBYECount(), 0u);
}

TEST_F(ExternalSessionTest, CollisionBeforeSendingTakesANewSSRCWithoutBye) {
    const uint32_t oldSSRC = session.GetLocalSSRC();
    InjectRTP(oldSSRC, 1, RTPIPv4Address(0x7F000009u, 9000));
    ASSERT_EQ(session.Poll(), 0);
    EXPECT_NE(session.GetLocalSSRC(), oldSSRC);
    EXPECT_TRUE(out.rtcp.empty());
}

TEST_F(ExternalSessionTest, BYEDestroyWithZeroWaitStillSendsTheBye) {
    ASSERT_EQ(session.SendPacket("abc", 3, 127, false, 0), 0);
    const uint32_t ssrc = session.GetLocalSSRC();
    // A zero wait leaves no time for a scheduled BYE, so it has to go out within this call. The
    // session was never polled, so the one RTCP packet recorded must be that BYE compound.
    session.BYEDestroy(RTPTime(0, 0), "done", 4);
    EXPECT_FALSE(session.IsActive());
    ASSERT_EQ(out.rtcp.size(), 1u);
    std::vector<uint32_t> byeSSRCs;
    EXPECT_EQ(Kinds(out.rtcp[0].bytes, &byeSSRCs).front(), RTCPPacket::SR) << "a sender leaves with a sender report";
    EXPECT_EQ(byeSSRCs, std::vector<uint32_t>{ssrc});
}

TEST_F(ExternalSessionTest, AppPacketLeavesAtOnceWithReportAndCNAME) {
    const uint8_t name[4] = {'v', 'o', 'r', 't'};
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The CNAME item is 2 octets of header plus the 10 of "tester@box". With the SSRC and the end
    // mark the chunk has 17 octets, padded to 20, and the SDES header makes it 24. The APP packet
    // is header 4, SSRC 4, name 4 and data 8.
    const int len = session.SendRTCPAPPPacket(3, name, data, sizeof(data));
    // RR 8 + SDES (4 + chunk 4 + 12 CNAME + 1 -> 20) + APP 20.
    EXPECT_EQ(len, 8 + 24 + 20);
    ASSERT_EQ(out.rtcp.size(), 1u);
    EXPECT_EQ(Kinds(out.rtcp[0].bytes), (std::vector<int>{RTCPPacket::RR, RTCPPacket::SDES, RTCPPacket::APP}));
    // Application data must fill whole 32-bit words, so 6 octets are refused where 8 were
    // accepted.
    EXPECT_EQ(session.SendRTCPAPPPacket(3, name, data, 6), ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALAPPDATALENGTH);
}

TEST_F(ExternalSessionTest, HostileDatagramsNeitherCrashNorStallThePoll) {
    // The fixed seed repeats the same junk on every run, so a failure can be reproduced.
    std::mt19937 rng(3);
    for (int round = 0; round < 50; round++) {
        for (int i = 0; i < 40; i++) {
            // Lengths run from 0 to 119, so empty datagrams and ones shorter than a header are
            // included.
            std::vector<uint8_t> junk(rng() % 120);
            for (auto& b : junk)
                b = static_cast<uint8_t>(rng());
            if (junk.size() >= 4 && (i % 3) == 0) {
                junk[0] = 0x02; // RTCP version bits
                junk[1] = 201; // RR first, as the parser wants
                // The length field counts 32-bit words minus one, so 0xFFFF claims 262144 octets
                // in a datagram of at most 119.
                junk[2] = 0xFF; // a length that lies
                junk[3] = 0xFF;
            }
            injector->InjectRTPorRTCP(junk.data(), junk.size(), rtptest::kServer);
        }
        const int r = session.Poll();
        // Random octets can happen to form an SDES with an unknown item type, so that one error is
        // accepted besides success.
        ASSERT_TRUE(r == 0 || r == ERR_RTP_SOURCES_ILLEGALSDESTYPE) << RTPGetErrorString(r);
        clock.Advance(0.01);
    }

    // An SDES item of an illegal type fails its datagram only: the RTP queued
    // behind it is still taken in the same poll.
    const std::vector<uint8_t> badSDES = {0x02, 201, 0, 1, 0, 0, 0, 7, 0x0A, 202, 0, 2, 0, 0, 0, 7, 9, 0, 0, 0};
    injector->InjectRTCP(badSDES.data(), badSDES.size(), rtptest::kServer);
    // Three packets in sequence, so that the source can pass probation in the very poll that
    // reports the error.
    for (uint16_t seq = 1; seq <= 3; seq++)
        InjectRTP(0xFEED0003u, seq);
    EXPECT_EQ(session.Poll(), ERR_RTP_SOURCES_ILLEGALSDESTYPE);
    RTPSourceData* src = session.GetSourceInfo(0xFEED0003u);
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(src->IsValidated());
    // The random SSRCs in the junk must not make the source table grow past its limit.
    EXPECT_LE(static_cast<size_t>(session.GetSources().GetTotalCount()), session.GetSources().GetMaximumSourceCount());
}

// A session over UDP holds its random device, its transmitter's sockets and
// wake-up pipe: a program started meanwhile inherits none of them.
TEST(SessionOverUDP, EveryDescriptorItOpensClosesOnExec) {
    // Taken before the session exists, so that descriptors opened by its constructor count as well
    // as those opened by Create.
    const std::vector<vltest::OpenDescriptor> before = vltest::OpenDescriptors();
    RTPSession session;
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 20 && !session.IsActive(); attempt++) {
        RTPUDPv4TransmissionParams p;
        // Gives an even base from 20000 to 39998, with RTCP on the odd port above it. A busy pair
        // makes Create fail, and the loop draws another.
        p.SetPortbase(static_cast<uint16_t>(20000 + 2 * (rng() % 10000)));
        session.Create(ClientParams(), &p, RTPTransmitter::UDPv4Protocol);
    }
    ASSERT_TRUE(session.IsActive()) << "no free port pair on 127.0.0.1";
    const std::vector<vltest::OpenDescriptor> opened =
        vltest::DescriptorsOpenedBetween(before, vltest::OpenDescriptors());
    EXPECT_GE(opened.size(), 4u) << "two sockets and a pipe's two ends at least";
    for (const vltest::OpenDescriptor& d : opened)
        EXPECT_TRUE(d.closeOnExec) << d.name << " stays open across exec";
}

// Two sessions on 127.0.0.1 with the IPv4 transmitter and the system clock.
TEST(SessionOverUDP, TwoSessionsExchangeRTP) {
    RTPSession a;
    RTPSession b;
    uint16_t baseA = 0;
    uint16_t baseB = 0;
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 20 && (!a.IsActive() || !b.IsActive()); attempt++) {
        if (a.IsActive())
            a.Destroy();
        baseA = static_cast<uint16_t>(20000 + 2 * (rng() % 10000));
        // The next pair up, so the two sessions cannot overlap: 20000 and 20001 for one, 20002 and
        // 20003 for the other.
        baseB = static_cast<uint16_t>(baseA + 2);
        RTPUDPv4TransmissionParams pa;
        RTPUDPv4TransmissionParams pb;
        pa.SetPortbase(baseA);
        pb.SetPortbase(baseB);
        // The second session is tried only once the first holds its ports. If the second fails,
        // the first lets go, so that the next round starts afresh with both.
        if (a.Create(ClientParams(), &pa, RTPTransmitter::UDPv4Protocol) == 0 &&
            b.Create(ClientParams(), &pb, RTPTransmitter::UDPv4Protocol) != 0)
            a.Destroy();
    }
    ASSERT_TRUE(a.IsActive() && b.IsActive()) << "no free pair of port pairs on 127.0.0.1";
    // Each session sends to the other's RTP port, both on 127.0.0.1.
    ASSERT_EQ(a.AddDestination(RTPIPv4Address(0x7F000001u, baseB)), 0);
    ASSERT_EQ(b.AddDestination(RTPIPv4Address(0x7F000001u, baseA)), 0);

    std::vector<std::string> got;
    for (int i = 0; i < 10; i++) {
        const std::string payload = "packet-" + std::to_string(i);
        ASSERT_EQ(a.SendPacket(payload.data(), payload.size(), 127, false, 3000), 0);
    }
    // At most 500 waits of 10 ms bound the test to about 5 s if a datagram goes missing. Packets
    // may arrive over several polls, so they are collected across rounds.
    for (int spin = 0; spin < 500 && got.size() < 10; spin++) {
        bool avail = false;
        ASSERT_EQ(b.WaitForIncomingData(RTPTime(0, 10000), &avail), 0);
        ASSERT_EQ(b.Poll(), 0);
        if (b.GotoFirstSourceWithData()) {
            do {
                while (RTPPacket* p = b.GetNextPacket()) {
                    // Copies the payload into a string, because the packet is released just below.
                    got.emplace_back(reinterpret_cast<const char*>(p->GetPayloadData()), p->GetPayloadLength());
                    EXPECT_EQ(p->GetPayloadType(), 1) << "type 127 travels as its lowest bit";
                    b.DeletePacket(p);
                }
            } while (b.GotoNextSourceWithData());
        }
    }
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front(), "packet-0");
    EXPECT_EQ(got.back(), "packet-9");

    RTPSourceData* src = b.GetSourceInfo(a.GetLocalSSRC());
    ASSERT_NE(src, nullptr);
    // Ten were sent and delivered, but the statistics start when the source passes probation with
    // the third. Loss is reckoned from there too, so it is 0 and not 2.
    EXPECT_EQ(src->INF_GetNumPacketsReceived(), 8u) << "the first two waited on probation";
    EXPECT_EQ(src->INF_GetPacketsLost(), 0);
    const RTPIPv4Address* from = static_cast<const RTPIPv4Address*>(src->GetRTPDataAddress());
    ASSERT_NE(from, nullptr);
    // Data leaves from the sender's RTP socket, so the source address shows its base port.
    EXPECT_EQ(from->GetPort(), baseA);
}

} // namespace
