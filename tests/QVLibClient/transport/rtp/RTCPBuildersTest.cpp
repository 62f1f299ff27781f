// RTCP builders: the compound packet writer's codes and size accounting, the
// periodic packet's report blocks and SDES items, the BYE packet, and the CNAME.
// Every built packet is parsed back with the receive-side compound packet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RTPTestSupport.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPCompoundPacketBuilder.h"
#include "transport/rtp/RTCPPacketBuilder.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacketBuilder.h"
#include "transport/rtp/RTPSession.h"
#include "transport/rtp/RTPSources.h"

using namespace qvrtp;

namespace {

// Parses a built packet's bytes as a receiver would; returns the kinds in order.
std::vector<int> Reparse(const RTCPCompoundPacket& built, bool* allKnown) {
    std::vector<uint8_t> copy(built.GetCompoundPacketData(),
                              built.GetCompoundPacketData() + built.GetCompoundPacketLength());
    RTCPCompoundPacket parsed(copy.data(), copy.size(), false);
    std::vector<int> kinds;
    *allKnown = parsed.GetCreationError() == 0;
    parsed.GotoFirstPacket();
    while (RTCPPacket* p = parsed.GetNextPacket()) {
        kinds.push_back(p->GetPacketType());
        *allKnown = *allKnown && p->IsKnownFormat();
    }
    return kinds;
}

TEST(CompoundBuilder, CodesInCallingOrder) {
    RTCPCompoundPacketBuilder notStarted;
    EXPECT_EQ(notStarted.StartReceiverReport(1), ERR_RTP_RTCPCOMPPACKBUILDER_NOTBUILDING);
    EXPECT_EQ(notStarted.InitBuild(599), ERR_RTP_RTCPCOMPPACKBUILDER_MAXPACKETSIZETOOSMALL);
    uint8_t ext[599];
    EXPECT_EQ(notStarted.InitBuild(ext, sizeof(ext)), ERR_RTP_RTCPCOMPPACKBUILDER_BUFFERSIZETOOSMALL);

    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(600), 0);
    EXPECT_EQ(b.InitBuild(600), ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILDING);
    EXPECT_EQ(b.AddReportBlock(1, 0, 0, 0, 0, 0, 0), ERR_RTP_RTCPCOMPPACKBUILDER_REPORTNOTSTARTED);
    EXPECT_EQ(b.AddSDESNormalItem(RTCPSDESPacket::CNAME, "a", 1), ERR_RTP_RTCPCOMPPACKBUILDER_NOCURRENTSOURCE);
    EXPECT_EQ(b.EndBuild(), ERR_RTP_RTCPCOMPPACKBUILDER_NOREPORTPRESENT);
    ASSERT_EQ(b.StartReceiverReport(1), 0);
    EXPECT_EQ(b.StartReceiverReport(1), ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYGOTREPORT);
    ASSERT_EQ(b.AddSDESSource(1), 0);
    EXPECT_EQ(b.AddSDESNormalItem(RTCPSDESPacket::PRIV, "a", 1), ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALSDESTYPE);
    EXPECT_EQ(b.AddSDESPrivateItem("p", 200, "v", 55), ERR_RTP_RTCPCOMPPACKBUILDER_TOTALITEMLENGTHTOOBIG);
    uint32_t ssrcs[32] = {};
    EXPECT_EQ(b.AddBYEPacket(ssrcs, 32, nullptr, 0), ERR_RTP_RTCPCOMPPACKBUILDER_TOOMANYSSRCS);
    const uint8_t name[4] = {'t', 'e', 's', 't'};
    uint8_t data[8] = {};
    EXPECT_EQ(b.AddAPPPacket(32, 1, name, data, 4), ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALSUBTYPE);
    EXPECT_EQ(b.AddAPPPacket(1, 1, name, data, 6), ERR_RTP_RTCPCOMPPACKBUILDER_ILLEGALAPPDATALENGTH);
    EXPECT_EQ(b.AddAPPPacket(1, 1, name, data, 262136), ERR_RTP_RTCPCOMPPACKBUILDER_APPDATALENTOOBIG);
    EXPECT_EQ(b.AddAPPPacket(1, 1, name, data, 8), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    EXPECT_EQ(b.InitBuild(600), ERR_RTP_RTCPCOMPPACKBUILDER_ALREADYBUILT);

    bool known = false;
    EXPECT_EQ(Reparse(b, &known), (std::vector<int>{RTCPPacket::RR, RTCPPacket::SDES, RTCPPacket::APP}));
    EXPECT_TRUE(known);
}

struct ByeCase {
    const char* reason;
    size_t expectedSize;
};

class ByeSizeTest : public ::testing::TestWithParam<ByeCase> {};

TEST_P(ByeSizeTest, ReasonIsPaddedToWords) {
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    ASSERT_EQ(b.StartReceiverReport(5), 0);
    const uint32_t ssrc = 5;
    const std::string reason = GetParam().reason;
    ASSERT_EQ(b.AddBYEPacket(&ssrc, 1, reason.data(), static_cast<uint8_t>(reason.size())), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    EXPECT_EQ(b.GetCompoundPacketLength() - 8, GetParam().expectedSize) << "reason \"" << reason << "\"";

    b.GotoFirstPacket();
    b.GetNextPacket();
    auto* bye = static_cast<RTCPBYEPacket*>(b.GetNextPacket());
    ASSERT_NE(bye, nullptr);
    ASSERT_TRUE(bye->IsKnownFormat());
    EXPECT_EQ(bye->GetPacketData()[0], 0x0A) << "one source in the server's first-octet layout";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bye->GetReasonData()), bye->GetReasonLength()), reason);
}

INSTANTIATE_TEST_SUITE_P(CompoundBuilder, ByeSizeTest,
                         ::testing::Values(ByeCase{"abc", 8 + 4}, ByeCase{"abcd", 8 + 8}, ByeCase{"a", 8 + 4}));

TEST(CompoundBuilder, ByeWithoutReasonIsEightOctets) {
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    ASSERT_EQ(b.StartReceiverReport(5), 0);
    const uint32_t ssrc = 5;
    ASSERT_EQ(b.AddBYEPacket(&ssrc, 1, nullptr, 0), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    EXPECT_EQ(b.GetCompoundPacketLength(), 16u);
}

TEST(CompoundBuilder, FortyBlocksSplitIntoTwoReports) {
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(4000), 0);
    ASSERT_EQ(b.StartReceiverReport(9), 0);
    for (uint32_t i = 0; i < 40; i++)
        ASSERT_EQ(b.AddReportBlock(100 + i, 1, -2, 3, 4, 5, 6), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    EXPECT_EQ(b.GetCompoundPacketLength(), 8 + 31 * 24 + 8 + 9 * 24u);

    b.GotoFirstPacket();
    auto* first = static_cast<RTCPRRPacket*>(b.GetNextPacket());
    auto* second = static_cast<RTCPRRPacket*>(b.GetNextPacket());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetReceptionReportCount(), 31);
    EXPECT_EQ(second->GetPacketData()[0], 0x4A) << "9 blocks: 9 x 8 + 2";
    EXPECT_EQ(second->GetSenderSSRC(), 9u);
    EXPECT_EQ(second->GetSSRC(8), 139u);
    EXPECT_EQ(second->GetLostPacketCount(0), -2) << "24-bit field sign-extended";
}

TEST(CompoundBuilder, RefusesPartsBeyondTheMaximumSize) {
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(600), 0);
    ASSERT_EQ(b.StartReceiverReport(9), 0);
    int added = 0;
    while (b.AddReportBlock(1, 0, 0, 0, 0, 0, 0) == 0)
        added++;
    // 8 + 24 n + 8 for every further 31 blocks must stay within 600.
    EXPECT_EQ(added, 24);
    // 584 octets of report; a chunk with no items needs 4 + 8 more, a second one 8.
    EXPECT_EQ(b.AddSDESSource(1), 0);
    EXPECT_EQ(b.AddSDESSource(2), ERR_RTP_RTCPCOMPPACKBUILDER_NOTENOUGHBYTESLEFT);
    ASSERT_EQ(b.EndBuild(), 0);
    EXPECT_LE(b.GetCompoundPacketLength(), 600u);
}

class PacketBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtcp.SetClock(&clock);
        ASSERT_EQ(rtp.Init(1400), 0);
        ASSERT_EQ(sources.CreateOwnSSRC(rtp.GetSSRC()), 0);
    }

    void AddHeardSources(int n) {
        for (int i = 0; i < n; i++) {
            const RTPIPv4Address a(0x0A000001u + static_cast<uint32_t>(i), 7000);
            const auto bytes = rtptest::RTPBytes(0x100 + i, 10, 0);
            RTPRawPacket* raw = rtptest::MakeRaw(bytes, a, clock.Now(), true);
            ASSERT_EQ(sources.ProcessRawPacket(raw, static_cast<RTPTransmitter*>(nullptr), false), 0);
            delete raw;
        }
    }

    rtptest::ManualClock clock{RTPTime(100000, 0)};
    rtptest::ScriptedRandom random;
    RTPSources sources{RTPSources::ProbationNone};
    RTPPacketBuilder rtp{random};
    RTCPPacketBuilder rtcp{sources, rtp};
    const std::string cname = std::string(20, 'c');
};

TEST_F(PacketBuilderTest, InitChecks) {
    EXPECT_EQ(rtcp.BuildNextPacket(nullptr), ERR_RTP_RTCPPACKETBUILDER_NOTINIT);
    EXPECT_EQ(rtcp.SetTimestampUnit(1.0), ERR_RTP_RTCPPACKETBUILDER_NOTINIT);
    EXPECT_EQ(rtcp.Init(599, 1.0 / 90000, "x", 1), ERR_RTP_RTCPPACKETBUILDER_ILLEGALMAXPACKSIZE);
    EXPECT_EQ(rtcp.Init(1400, -1.0, "x", 1), ERR_RTP_RTCPPACKETBUILDER_ILLEGALTIMESTAMPUNIT);
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, "x", 1), 0);
    EXPECT_EQ(rtcp.Init(1400, 1.0 / 90000, "x", 1), ERR_RTP_RTCPPACKETBUILDER_ALREADYINIT);
    EXPECT_EQ(rtcp.SetLocalName(std::string(256, 'n').data(), 256), ERR_RTP_SDES_LENGTHTOOBIG);
}

TEST_F(PacketBuilderTest, PeriodicPacketIsReportAndCNAME) {
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, cname.data(), cname.size()), 0);
    AddHeardSources(1);
    RTCPCompoundPacket* pack = nullptr;
    ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
    // RR with one block (32) + SDES with a 20-octet CNAME (4 + 4 + 22 + 1 -> 32).
    EXPECT_EQ(pack->GetCompoundPacketLength(), 64u);
    bool known = false;
    EXPECT_EQ(Reparse(*pack, &known), (std::vector<int>{RTCPPacket::RR, RTCPPacket::SDES}));
    EXPECT_TRUE(known);
    delete pack;

    // Nobody heard since: the next packet has no block.
    clock.Advance(5);
    ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
    EXPECT_EQ(pack->GetCompoundPacketLength(), 8u + 32u);
    delete pack;
}

TEST_F(PacketBuilderTest, FortyHeardSourcesFillTwoReceiverReports) {
    ASSERT_EQ(rtcp.Init(4000, 1.0 / 90000, cname.data(), cname.size()), 0);
    AddHeardSources(40);
    RTCPCompoundPacket* pack = nullptr;
    ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
    bool known = false;
    EXPECT_EQ(Reparse(*pack, &known), (std::vector<int>{RTCPPacket::RR, RTCPPacket::RR, RTCPPacket::SDES}));
    EXPECT_TRUE(known);
    pack->GotoFirstPacket();
    auto* first = static_cast<RTCPRRPacket*>(pack->GetNextPacket());
    auto* second = static_cast<RTCPRRPacket*>(pack->GetNextPacket());
    EXPECT_EQ(first->GetReceptionReportCount(), 31);
    EXPECT_EQ(second->GetPacketData()[0], 0x4A);
    delete pack;
}

TEST_F(PacketBuilderTest, SenderReportWhenTheOwnEntrySends) {
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, cname.data(), cname.size()), 0);
    uint8_t payload[10] = {};
    ASSERT_EQ(rtp.BuildPacket(payload, sizeof(payload), 127, false, 0), 0);
    sources.SentRTPPacket();
    RTCPCompoundPacket* pack = nullptr;
    ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
    bool known = false;
    EXPECT_EQ(Reparse(*pack, &known), (std::vector<int>{RTCPPacket::SR, RTCPPacket::SDES}));
    EXPECT_TRUE(known);
    EXPECT_EQ(pack->GetCompoundPacketLength(), 28u + 32u);
    delete pack;
}

TEST_F(PacketBuilderTest, SDESItemsGoOutInTheirPasses) {
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, cname.data(), cname.size()), 0);
    ASSERT_EQ(rtcp.SetLocalName("nm", 2), 0);
    ASSERT_EQ(rtcp.SetLocalTool("tl", 2), 0);
    rtcp.SetNameInterval(1);
    rtcp.SetToolInterval(2);
    std::vector<size_t> sizes;
    for (int i = 0; i < 3; i++) {
        RTCPCompoundPacket* pack = nullptr;
        ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
        sizes.push_back(pack->GetCompoundPacketLength());
        delete pack;
    }
    // RR 8; SDES 4 + chunk(4 + 22 CNAME + 4 NAME [+ 4 TOOL] + 1, rounded).
    EXPECT_EQ(sizes, (std::vector<size_t>{8 + 36, 8 + 40, 8 + 36}));
}

TEST_F(PacketBuilderTest, ReportBlockCarriesLossAndSenderReportTimes) {
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, cname.data(), cname.size()), 0);
    const RTPIPv4Address a(0x0A000001u, 7000);
    for (uint16_t seq : {1, 2, 5}) {
        RTPRawPacket* raw = rtptest::MakeRaw(rtptest::RTPBytes(0x500, seq, 0), a, clock.Now(), true);
        ASSERT_EQ(sources.ProcessRawPacket(raw, static_cast<RTPTransmitter*>(nullptr), false), 0);
        delete raw;
    }
    ASSERT_EQ(sources.ProcessRTCPSenderInfo(0x500, RTPNTPTime(0x12345678u, 0x9ABCDEF0u), 0, 0, 0, clock.Now(), &a), 0);
    clock.Advance(0.5);

    RTCPCompoundPacket* pack = nullptr;
    ASSERT_EQ(rtcp.BuildNextPacket(&pack), 0);
    pack->GotoFirstPacket();
    auto* rr = static_cast<RTCPRRPacket*>(pack->GetNextPacket());
    ASSERT_EQ(rr->GetReceptionReportCount(), 1);
    EXPECT_EQ(rr->GetSSRC(0), 0x500u);
    EXPECT_EQ(rr->GetExtendedHighestSequenceNumber(0), 5u);
    EXPECT_EQ(rr->GetLostPacketCount(0), 2) << "5 expected, 3 received";
    EXPECT_EQ(rr->GetFractionLost(0), static_cast<uint8_t>(2.0 / 5.0 * 256)) << "2 of 5 in the interval";
    EXPECT_EQ(rr->GetLSR(0), 0x56789ABCu);
    EXPECT_EQ(rr->GetDLSR(0), 32768u) << "half a second in 1/65536 s";
    delete pack;
}

TEST_F(PacketBuilderTest, ByePacketCarriesReportCNAMEAndBye) {
    ASSERT_EQ(rtcp.Init(1400, 1.0 / 90000, cname.data(), cname.size()), 0);
    RTCPCompoundPacket* pack = nullptr;
    const std::string longReason(300, 'r');
    ASSERT_EQ(rtcp.BuildBYEPacket(&pack, longReason.data(), longReason.size(), true), 0);
    bool known = false;
    EXPECT_EQ(Reparse(*pack, &known), (std::vector<int>{RTCPPacket::RR, RTCPPacket::SDES, RTCPPacket::BYE}));
    EXPECT_TRUE(known);
    pack->GotoFirstPacket();
    pack->GetNextPacket();
    pack->GetNextPacket();
    auto* bye = static_cast<RTCPBYEPacket*>(pack->GetNextPacket());
    EXPECT_EQ(bye->GetSSRC(0), rtp.GetSSRC());
    EXPECT_EQ(bye->GetReasonLength(), 255u) << "reason cut to 255 octets";
    delete pack;
}

const std::string kLongLogin(300, 'u');

struct CNAMECase {
    const char* name;
    const char* login;
    const char* host;
    size_t buffer;
    std::string expected;
};

class CNAMETest : public ::testing::TestWithParam<CNAMECase> {};

TEST_P(CNAMETest, LoginAtHost) {
    const CNAMECase& c = GetParam();
    std::vector<uint8_t> buf(c.buffer + 8, 0xEE);
    size_t len = c.buffer;
    RTPSession::ComposeCNAME(buf.data(), &len, c.login, c.host);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), len), c.expected) << c.name;
    for (size_t i = c.buffer; i < buf.size(); i++)
        ASSERT_EQ(buf[i], 0xEE) << "wrote past the buffer at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Session, CNAMETest,
    ::testing::Values(CNAMECase{"no_login", nullptr, "box", 1024, "vortelune@box"},
                      CNAMECase{"plain", "ann", "host.example", 1024, "ann@host.example"},
                      CNAMECase{"long_login_cut", kLongLogin.c_str(), "box", 1024, std::string(255, 'u')},
                      CNAMECase{"small_buffer", "someone", "averylonghostname", 12, "someone@aver"},
                      CNAMECase{"login_fills_buffer", "abcdefgh", "box", 8, "abcdefg"}),
    [](const ::testing::TestParamInfo<CNAMECase>& i) { return std::string(i.param.name); });

} // namespace
