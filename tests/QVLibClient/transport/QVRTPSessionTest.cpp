// The RTP session's checks on received stream packets and its hand-over to
// its receiver, with built packets and no socket; its sends, keep-alive and
// frame reports over real UDP on loopback to the test game server's RTP
// session, with an injected clock where timing decides.
#include "RTPSessionTestSupport.h"

#include "support/common/Descriptors.h"
#include "support/common/LogCapture.h"
#include "support/common/Loopback.h"
#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/GameServerSession.h"
#include "transport/QVConnection.h"
#include "transport/rtp/RTCPPacket.h"
#include "transport/rtp/RTPSessionParams.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace rtpsessiontest;
using std::chrono::milliseconds;

// --- checks on received packets (no socket) ---

struct CheckCase {
    const char* name;
    Bytes payload;
    const char* op; // receiver operation reached, or "" when dropped
    const char* message; // a log message expected, or ""
    size_t dataBytes; // bytes the receiver saw behind the data pointer
};

Bytes Hello12() { return Bytes{5, 0, 1, 0, 1, 2, 3, 4, 0, 0, 0, 0}; }

std::vector<CheckCase> CheckCases() {
    return {
        {"five bytes", {11, 0, 0, 0, 0}, "", "Received RTP packet too small for QVNetHeader", 0},
        {"keep-alive", {'!'}, "", "Received RTP packet too small for QVNetHeader", 0},
        {"priming",
         {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0},
         "",
         "Received RTP packet with invalid packet type (24929)",
         0},
        {"probe", Bytes(10, 'x'), "", "Received RTP packet with invalid packet type (30840)", 0},
        {"hello", StreamPacket(11, 12, Hello12()), "OnRTPHelloPacket", "", 12},
        {"hello with bytes beyond its size", StreamPacket(11, 12, Bytes(14, 1)), "OnRTPHelloPacket", "",
         12},
        // A header alone would have the hello read past the packet.
        {"hello of size 0", StreamPacket(11, 0, {}), "", "Received RTP packet too small for packet type (11): 0<12", 0},
        {"negative size", StreamPacket(11, 0x80000000u, Hello12()), "",
         "Received RTP packet too small for the reported data (12+6<-2147483648)", 0},
        {"size beyond the packet", StreamPacket(11, 13, Hello12()), "",
         "Received RTP packet too small for the reported data (12+6<13)", 0},
        {"video of 12 bytes", StreamPacket(3, 6, {7, 0, 0, 0, 0, 0}), "OnRTPVideoPacket", "", 0},
        {"video counting packets needs 14", StreamPacket(3, 6, {7, 0, 0, 0, 1, 0}), "",
         "Received RTP packet too small for AV Header Type (3), Size (12/8)", 0},
        {"video counting packets of 14 bytes", StreamPacket(3, 8, {7, 0, 0, 0, 1, 0, 2, 0}),
         "OnRTPVideoPacket", "", 0},
        {"video with coded bytes", StreamPacket(3, 9, {7, 0, 0, 0, 0, 0, 0xA, 0xB, 0xC}), "OnRTPVideoPacket",
         "", 3},
        {"video of 11 bytes", StreamPacket(3, 5, {7, 0, 0, 0, 0}), "",
         "Received RTP packet too small for AV Header Type (3), Size (11)", 0},
        // The receiver takes the coded length as the size minus the A/V header.
        {"video whose size is below its A/V header", StreamPacket(3, 2, {7, 0, 0, 0, 0, 0}), "",
         "Received RTP packet too small for packet type (3): 2<6", 0},
        {"audio", StreamPacket(5, 7, {1, 0, 0, 0, 0, 0, 9}), "OnRTPAudioPacket", "", 1},
        {"HUD update of 2 bytes", StreamPacket(16, 2, {1, 2}), "",
         "Received RTP packet too small for packet type (16): 2<3", 0},
        {"HUD update", StreamPacket(16, 3, {1, 2, 0}), "OnRTPDataDisplayUpdate", "", 3},
        {"frame debug", StreamPacket(21, 0, {}), "OnRTPFrameDebugInfo", "", 0},
        {"input", StreamPacket(7, 2, {0, 0}), "", "Unexpected CRTP packet : QV_PACKET_INPUT", 0},
        {"input history", StreamPacket(18, 0, {}), "", "Unexpected CRTP packet : QV_PACKET_INPUT_HISTORY", 0},
        {"frame report", StreamPacket(17, 9, Bytes(9, 0)), "", "Unexpected CRTP packet : QV_PACKET_FRAME_REPORT", 0},
        {"short frame report", StreamPacket(17, 8, Bytes(8, 0)), "",
         "Received RTP packet too small for packet type (17): 8<9", 0},
        {"type 0", StreamPacket(0, 0, {}), "", "Unexpected packet type: 0", 0},
        {"type 4", StreamPacket(4, 0, {}), "", "Unexpected packet type: 4", 0},
        {"type 255", StreamPacket(255, 0, {}), "", "Unexpected packet type: 255", 0},
        {"type 256", StreamPacket(256, 0, {}), "", "Received RTP packet with invalid packet type (256)", 0},
    };
}

TEST(RTPSessionChecks, EachPayloadIsDroppedOrHandedOverAsItsTypeAndSizeSay) {
    for (const CheckCase& c : CheckCases()) {
        SCOPED_TRACE(c.name);
        vltest::LogCapture log;
        RecordingReceiver receiver;
        TestClientSession session;
        session.Attach(&receiver);
        auto packet = MakePacket(c.payload);
        session.ProcessRTPPacket(nullptr, *packet);

        std::vector<Handed> taken = receiver.Taken();
        if (*c.op) {
            ASSERT_EQ(taken.size(), 1u) << "expected " << c.op;
            EXPECT_EQ(taken[0].op, c.op);
            EXPECT_EQ(taken[0].data.size(), c.dataBytes);
            EXPECT_TRUE(log.Contains("RTP packet processed"));
        } else {
            EXPECT_TRUE(taken.empty()) << "reached " << (taken.empty() ? "" : taken[0].op);
        }
        if (*c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << "missing log: " << c.message;
        }
    }
}

TEST(RTPSessionChecks, EachKindReachesItsReceiverOperationWithTheConnection) {
    RecordingReceiver receiver;
    CQVConnection connection;
    TestClientSession session;
    session.Attach(&receiver, &connection);

    auto hello = MakePacket(StreamPacket(11, 12, Hello12()));
    session.ProcessRTPPacket(nullptr, *hello);
    EXPECT_FALSE(session.IsReceivingData()) << "a hello is not stream data";

    auto video = MakePacket(StreamPacket(3, 8, {0x34, 0x12, 0, 0, 0x02, 0, 0xAA, 0xBB}));
    session.ProcessRTPPacket(nullptr, *video);
    EXPECT_TRUE(session.IsReceivingData());
    auto hud = MakePacket(StreamPacket(16, 3, {0, 1, 0}));
    session.ProcessRTPPacket(nullptr, *hud);
    auto debug = MakePacket(StreamPacket(21, 1, {9}));
    session.ProcessRTPPacket(nullptr, *debug);
    auto audio = MakePacket(StreamPacket(5, 6, {1, 0, 0, 0, 0, 0}));
    session.ProcessRTPPacket(nullptr, *audio);

    std::vector<Handed> taken = receiver.Taken();
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken[0].op, "OnRTPHelloPacket");
    EXPECT_EQ(taken[0].data, Hello12());
    EXPECT_EQ(taken[1].op, "OnRTPVideoPacket");
    EXPECT_EQ(taken[1].frame, 0x1234);
    EXPECT_EQ(taken[1].data, (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(taken[2].op, "OnRTPDataDisplayUpdate");
    EXPECT_EQ(taken[3].op, "OnRTPFrameDebugInfo");
    EXPECT_EQ(taken[4].op, "OnRTPAudioPacket");
    for (const Handed& h : taken)
        EXPECT_EQ(h.connection, &connection) << h.op;

    session.ClearReceivingPacketsFlag();
    EXPECT_FALSE(session.IsReceivingData());
}

TEST(RTPSessionChecks, AfterStopThreadNothingReachesTheReceiver) {
    RecordingReceiver receiver;
    TestClientSession session;
    session.Attach(&receiver);
    session.StopThread();
    for (const Bytes& p : {StreamPacket(11, 12, Hello12()), StreamPacket(3, 6, Bytes(6, 0)),
                           StreamPacket(5, 6, Bytes(6, 0)), StreamPacket(16, 3, Bytes(3, 0))}) {
        auto packet = MakePacket(p);
        session.ProcessRTPPacket(nullptr, *packet);
    }
    EXPECT_TRUE(receiver.Taken().empty());
}

TEST(RTPSessionChecks, CheckErrorIsSilentOnlyForAnUncreatedSession) {
    vltest::LogCapture log;
    EXPECT_FALSE(CRTPSession::CheckError(0, 1));
    EXPECT_TRUE(CRTPSession::CheckError(-62, 2));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    EXPECT_TRUE(CRTPSession::CheckError(-20, 77));
    EXPECT_TRUE(log.Contains(" at line 77")) << (log.Messages().empty() ? "" : log.Messages().back());
}

TEST(RTPSessionChecks, SendsBeforeCreateSendNothing) {
    TestClientSession session;
    EXPECT_EQ(session.SendSinglePacket("abc", 3, 127, false, 0), -20);
    EXPECT_EQ(session.NATKeepAlive(), 0);
    session.SendErrorReport(0); // no frame: nothing to do, no crash
}

// --- over UDP to the test server's RTP session ---

class RTPSessionLoopback : public ::testing::Test {
protected:
    // The client's ports sit this far above the server's (both own theirs).
    static constexpr int kOffset = 2;

    void SetUp() override {
        ASSERT_TRUE(server.StartRTP(0, kOffset));
        session.SetLocalPortOffset(kOffset);
    }
    void TearDown() override {
        session.StopThread();
        server.Stop();
    }
    bool CreateSession() { return session.Create(&receiver, nullptr, "127.0.0.1", server.RTPPort()); }
    size_t Count(bool (gameserver::RTPReceived::*is)() const) {
        std::vector<gameserver::RTPReceived> got = server.RTPPackets();
        return static_cast<size_t>(std::count_if(got.begin(), got.end(), [&](const auto& r) { return (r.*is)(); }));
    }
    std::vector<gameserver::FrameReport> Reports() {
        std::vector<gameserver::FrameReport> out;
        for (const auto& r : server.RTPPackets())
            if (auto f = r.Stream(); f && f->type == gameserver::kPacketFrameReport)
                if (auto rep = gameserver::DecodeFrameReport(f->payload))
                    out.push_back(*rep);
        return out;
    }

    vltest::LogCapture log;
    gameserver::GameServerSession server;
    RecordingReceiver receiver;
    TestClientSession session;
};

TEST_F(RTPSessionLoopback, CreatePrimesThePathWithAHundredPackets) {
    ASSERT_TRUE(CreateSession());
    EXPECT_TRUE(session.IsActive());
    ASSERT_TRUE(server.WaitForRTP([](const auto& got) { return got.size() >= 100; }, milliseconds(3000)))
        << "received " << server.RTPPackets().size();
    EXPECT_EQ(Count(&gameserver::RTPReceived::IsPriming), 100u);
    EXPECT_TRUE(server.ClientAddressKnown());
    EXPECT_TRUE(log.Contains("SetupClientSession: RTP connection to '127.0.0.1:"));
}

// What the session opens (its wake-up pipe, the library session's random
// device, sockets and pipe) stays out of programs started meanwhile.
TEST_F(RTPSessionLoopback, EveryDescriptorItOpensClosesOnExec) {
    const std::vector<vltest::OpenDescriptor> before = vltest::OpenDescriptors();
    // The fixture's session was made before the count began.
    auto made = std::make_unique<TestClientSession>();
    made->SetLocalPortOffset(kOffset);
    ASSERT_TRUE(made->Create(&receiver, nullptr, "127.0.0.1", server.RTPPort()));
    ASSERT_TRUE(made->StartThread());
    const std::vector<vltest::OpenDescriptor> opened =
        vltest::DescriptorsOpenedBetween(before, vltest::OpenDescriptors());
    made->StopThread();
    EXPECT_GE(opened.size(), 4u) << "two sockets and a pipe's two ends at least";
    for (const vltest::OpenDescriptor& d : opened)
        EXPECT_TRUE(d.closeOnExec) << d.name << " stays open across exec";
}

TEST_F(RTPSessionLoopback, FailedCreateCanBeRetried) {
    const char* refused[] = {"256.1.1.1", "255.255.255.255", "127.0.0.1x", "1", ""};
    for (const char* ip : refused) {
        log.Clear();
        EXPECT_FALSE(session.Create(&receiver, nullptr, ip, server.RTPPort())) << ip;
        EXPECT_TRUE(log.Contains("RTPSession Bad IP address specified")) << ip;
        EXPECT_FALSE(session.IsActive()) << "half-made session left after " << ip;
    }
    log.Clear();
    EXPECT_FALSE(session.Create(&receiver, nullptr, "127.0.0.1", static_cast<uint16_t>(server.RTPPort() + 1)));
    EXPECT_TRUE(log.Contains("RTPSession Create Error")) << "odd port base";

    ASSERT_TRUE(CreateSession()) << "retry after failures";
    log.Clear();
    EXPECT_FALSE(CreateSession()) << "second create";
    EXPECT_TRUE(log.Contains("RTPSession Create Error"));
    EXPECT_TRUE(session.IsActive()) << "the working session stays";
}

TEST_F(RTPSessionLoopback, KeepAliveLeavesOnlyAfterMoreThan500Ms) {
    vltest::ManualTimeProvider clock(50000);
    session.SetClock(&clock);
    ASSERT_TRUE(CreateSession());
    const uint32_t start = session.GetLastKeepAlive();
    ASSERT_EQ(start, 50000u);

    clock.Advance(500);
    EXPECT_EQ(session.NATKeepAlive(), 0);
    EXPECT_EQ(session.GetLastKeepAlive(), start) << "500 ms is not yet due";
    clock.Advance(1);
    EXPECT_GE(session.NATKeepAlive(), 0);
    EXPECT_EQ(session.GetLastKeepAlive(), start + 501);
    clock.Advance(200);
    EXPECT_EQ(session.NATKeepAlive(), 0);

    ASSERT_TRUE(server.WaitForRTP(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const auto& r) { return r.IsKeepAlive(); });
        },
        milliseconds(3000)));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(Count(&gameserver::RTPReceived::IsKeepAlive), 1u);
}

TEST_F(RTPSessionLoopback, ProbeGoesToTheAddedDestinationWithTheMarker) {
    ASSERT_TRUE(CreateSession());
    // The server's own address again: the library keeps one entry for it.
    EXPECT_GE(session.Probe(0x7F000001u, server.RTPPort()), 0);
    ASSERT_TRUE(server.WaitForRTP(
        [](const auto& got) { return std::any_of(got.begin(), got.end(), [](const auto& r) { return r.IsProbe(); }); },
        milliseconds(3000)));
    for (const auto& r : server.RTPPackets()) {
        if (r.IsProbe()) {
            EXPECT_TRUE(r.marker) << "probe without marker";
        }
        if (r.IsPriming()) {
            EXPECT_FALSE(r.marker) << "priming with marker";
        }
    }
}

TEST_F(RTPSessionLoopback, FrameReportsFollowTheTracker) {
    ASSERT_TRUE(CreateSession());
    session.SendErrorReport(0); // no frame yet
    session.ReportValidFrame(0);
    session.SendErrorReport(0); // frame 0 equals the last reported number (0)
    session.ReportValidFrame(5);
    session.SendErrorReport(1);
    session.SendErrorReport(1); // repeated
    session.ReportCorruptFrame(6);
    session.SendErrorReport(300); // stream cut to 8 bits
    session.ReportValidFrame(65530);
    session.SendErrorReport(2);
    session.ReportValidFrame(5 + 65536); // cut to 16 bits: 5 after 65530 wraps
    session.SendErrorReport(2);

    ASSERT_TRUE(server.WaitForRTP(
        [](const auto& got) {
            return std::count_if(got.begin(), got.end(), [](const auto& r) {
                       auto f = r.Stream();
                       return f && f->type == gameserver::kPacketFrameReport;
                   }) >= 4;
        },
        milliseconds(3000)));
    std::this_thread::sleep_for(milliseconds(20));
    std::vector<gameserver::FrameReport> reports = Reports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].frame, 5u);
    EXPECT_EQ(reports[0].stream, 1);
    EXPECT_EQ(reports[0].history & 1u, 1u) << std::hex << reports[0].history;
    EXPECT_EQ(reports[1].frame, 6u);
    EXPECT_EQ(reports[1].history & 3u, 2u) << "6 corrupt, 5 fine: " << std::hex << reports[1].history;
    EXPECT_EQ(reports[1].stream, 300 & 0xFF);
    EXPECT_EQ(reports[2].frame, 65530u);
    EXPECT_EQ(reports[3].frame, 5u);
    EXPECT_TRUE(log.Contains("No last frame, so not sending frame report"));
    EXPECT_TRUE(log.Contains("Not sending a repeated frame."));
    EXPECT_TRUE(log.Contains("Error report: Truncating stream number"));
    EXPECT_EQ(session.GetLastReportedFrame(), 5);
}

TEST_F(RTPSessionLoopback, PollingAndSendingFromOtherThreadsNeverRace) {
    ASSERT_TRUE(CreateSession());
    session.Attach(&receiver);
    ASSERT_TRUE(session.StartThread());
    // The server's hellos keep the RTP thread handling packets (and sending
    // keep-alives) while two threads send.
    constexpr int kPerThread = 300;
    auto sender = [this](uint8_t tag) {
        for (int i = 0; i < kPerThread; ++i) {
            Bytes body = {tag, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
            Bytes p = StreamPacket(7, 3, body);
            ASSERT_GE(session.SendSinglePacket(p.data(), p.size(), 127, false, 90), 0);
            if (i % 50 == 0)
                std::this_thread::sleep_for(milliseconds(1));
        }
    };
    std::thread a(sender, 1), b(sender, 2);
    a.join();
    b.join();

    auto streamCount = [](const std::vector<gameserver::RTPReceived>& got) {
        return std::count_if(got.begin(), got.end(), [](const auto& r) {
            auto f = r.Stream();
            return f && f->type == 7;
        });
    };
    ASSERT_TRUE(
        server.WaitForRTP([&](const auto& got) { return streamCount(got) >= 2 * kPerThread; }, milliseconds(5000)))
        << "received " << streamCount(server.RTPPackets());
    std::set<uint16_t> sequences;
    for (const auto& r : server.RTPPackets())
        sequences.insert(r.sequence);
    EXPECT_EQ(sequences.size(), server.RTPPackets().size()) << "a sequence number was used twice";
    // The RTP thread hands the server's hellos over through the same session.
    for (int i = 0; i < 300 && receiver.Taken().empty(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    std::vector<Handed> taken = receiver.Taken();
    ASSERT_FALSE(taken.empty()) << "no hello reached the receiver";
    EXPECT_EQ(taken[0].op, "OnRTPHelloPacket");
}

// The RTP thread waits on its sockets: over an idle second (the server's
// hellos off, nothing arriving) it passes its loop only for the RTCP reports
// due then, not once a millisecond; a packet then wakes it and is handed
// over.
TEST_F(RTPSessionLoopback, AnIdleThreadWakesOnlyForTrafficAndReports) {
    server.SetHelloEnabled(false);
    ASSERT_TRUE(CreateSession());
    session.Attach(&receiver);
    ASSERT_TRUE(session.StartThread());
    ASSERT_TRUE(server.WaitForRTP([](const auto& got) { return got.size() >= 100; }, milliseconds(3000)));
    std::this_thread::sleep_for(milliseconds(200)); // the priming's echoes settle
    const uint64_t before = session.GetThreadPasses();
    std::this_thread::sleep_for(milliseconds(1000));
    const uint64_t idle = session.GetThreadPasses() - before;
    EXPECT_LE(idle, 8u) << "passes over an idle second: " << idle << " (a 1 ms poll makes about 1000)";
    EXPECT_TRUE(receiver.Taken().empty());

    // Three: the library holds a new source's first packets until it has
    // seen it send in sequence.
    for (uint16_t i = 1; i <= 3; ++i) {
        gameserver::HelloPacket hello;
        hello.sequence = i;
        ASSERT_TRUE(server.SendRTP(gameserver::kPacketHelloRTP, gameserver::EncodeHello(hello)));
    }
    for (int i = 0; i < 300 && receiver.Taken().empty(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    std::vector<Handed> taken = receiver.Taken();
    ASSERT_FALSE(taken.empty()) << "no packet handed over after the idle second";
    EXPECT_EQ(taken[0].op, "OnRTPHelloPacket");
    EXPECT_GT(session.GetThreadPasses(), before + idle);
}

// --- RTCP reports and the stop, through the thread's wait ---

// The other end of a session on loopback: sockets on the session's
// destination port and the one above it, where the library sends its RTCP
// reports (the test server's own session would take those).
class LoopbackPeer {
public:
    ~LoopbackPeer() {
        for (int fd : {m_rtp, m_rtcp})
            if (fd >= 0)
                ::close(fd);
    }
    // An even pair of its own, with the pair clientOffset above free for the
    // session to bind.
    bool Open(int clientOffset) {
        std::mt19937 pick(std::random_device{}());
        for (int attempt = 0; attempt < 64 && m_rtcp < 0; ++attempt) {
            const uint16_t p = static_cast<uint16_t>(20000 + 2 * (pick() % 15000));
            const int rtp = vltest::BindLoopbackSocket(SOCK_DGRAM, p, nullptr);
            const int rtcp =
                rtp < 0 ? -1 : vltest::BindLoopbackSocket(SOCK_DGRAM, static_cast<uint16_t>(p + 1), nullptr);
            bool clientFree = rtcp >= 0;
            for (int k = 0; k < 2 && clientFree; ++k) {
                const int probe =
                    vltest::BindLoopbackSocket(SOCK_DGRAM, static_cast<uint16_t>(p + clientOffset + k), nullptr);
                clientFree = probe >= 0;
                if (probe >= 0)
                    ::close(probe);
            }
            if (clientFree) {
                m_port = p;
                m_rtp = rtp;
                m_rtcp = rtcp;
                m_clientPort = static_cast<uint16_t>(p + clientOffset);
                break;
            }
            for (int fd : {rtp, rtcp})
                if (fd >= 0)
                    ::close(fd);
        }
        return m_rtcp >= 0;
    }
    uint16_t Port() const { return m_port; }
    int RTCPSocket() const { return m_rtcp; }
    // One RTP packet (version 2, in sequence, one source) to the session.
    bool SendRTP(const Bytes& payload) {
        ++m_sequence;
        m_timestamp += 3000;
        Bytes d = {0x80,
                   QV_RTP_PAYLOAD_TYPE,
                   static_cast<uint8_t>(m_sequence >> 8),
                   static_cast<uint8_t>(m_sequence),
                   static_cast<uint8_t>(m_timestamp >> 24),
                   static_cast<uint8_t>(m_timestamp >> 16),
                   static_cast<uint8_t>(m_timestamp >> 8),
                   static_cast<uint8_t>(m_timestamp),
                   0x5E,
                   0xE5,
                   0x00,
                   0x01};
        d.insert(d.end(), payload.begin(), payload.end());
        const sockaddr_in to = vltest::LoopbackAddress(m_clientPort);
        return ::sendto(m_rtp, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(d.size());
    }
    // Reads what waits on the RTCP socket; the number of reports among it:
    // compound packets led by a sender or receiver report (version 2 in the
    // system's first-octet layout, type 200 or 201).
    int TakeReports() {
        int reports = 0;
        uint8_t d[2048];
        for (int i = 0; i < 64; ++i) {
            const ssize_t n = ::recv(m_rtcp, d, sizeof d, MSG_DONTWAIT);
            if (n < 0)
                break;
            if (n >= 8 && qvrtp::RTCPPacket::VersionOf(d[0]) == 2 && (d[1] == 200 || d[1] == 201))
                ++reports;
        }
        return reports;
    }

private:
    int m_rtp = -1;
    int m_rtcp = -1;
    uint16_t m_port = 0;
    uint16_t m_clientPort = 0;
    uint16_t m_sequence = 0;
    uint32_t m_timestamp = 0;
};

// When the library lets reports leave, in seconds from the session's first
// poll: the first after half the minimum interval (its rule at startup),
// each next one the minimum after the last, every interval times a random
// factor in [0.5, 1.5] over e - 3/2. The client's session bandwidth makes
// the bandwidth term far smaller than the minimum, so the minimum rules.
struct ReportRule {
    double minimum = qvrtp::RTPSessionParams().GetMinimumRTCPTransmissionInterval().GetDouble();
    double Factor(double random) const { return (random + 0.5) / (std::exp(1.0) - 1.5); }
    double FirstEarliest() const { return minimum / 2 * Factor(0.0); }
    double FirstLatest() const { return minimum / 2 * Factor(1.0); }
    // The most reports that can have left by t, and the fewest that must have.
    int Most(double t) const {
        return t < FirstEarliest() ? 0 : 1 + static_cast<int>((t - FirstEarliest()) / (minimum * Factor(0.0)));
    }
    int Least(double t) const {
        return t < FirstLatest() ? 0 : 1 + static_cast<int>((t - FirstLatest()) / (minimum * Factor(1.0)));
    }
};

// The client's ports sit this far above the peer's.
constexpr int kPeerOffset = 2;

Bytes HelloPacket() { return StreamPacket(11, 12, Hello12()); }

// Reports leave through the wait at the library's interval, the first one
// included, whether the thread sleeps until each report (no traffic) or
// wakes for packets every 20 ms in between. The two sessions run side by
// side over one window. Counts only, with the rule's widest bounds and a
// second's slack for the thread's start and wake-up.
TEST(RTPSessionReports, ReportsLeaveAtTheLibraryIntervalIdleOrBusy) {
    struct Case {
        const char* name;
        bool traffic;
        LoopbackPeer peer;
        RecordingReceiver receiver;
        TestClientSession session;
        std::vector<double> arrivals; // seconds from just before the threads started
    };
    Case cases[2];
    cases[0].name = "idle";
    cases[0].traffic = false;
    cases[1].name = "20 ms traffic";
    cases[1].traffic = true;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.peer.Open(kPeerOffset));
        c.session.SetLocalPortOffset(kPeerOffset);
        ASSERT_TRUE(c.session.Create(&c.receiver, nullptr, "127.0.0.1", c.peer.Port()));
    }

    const ReportRule rule;
    constexpr double kWindow = 12.0;
    constexpr double kSlack = 1.0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (Case& c : cases)
        ASSERT_TRUE(c.session.StartThread());
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    Clock::time_point nextPacket = start;
    for (int i = 0; i < 5000 && since() < kWindow; ++i) {
        pollfd set[2] = {{cases[0].peer.RTCPSocket(), POLLIN, 0}, {cases[1].peer.RTCPSocket(), POLLIN, 0}};
        ::poll(set, 2, 10);
        for (Case& c : cases)
            for (int n = c.peer.TakeReports(); n > 0; --n)
                c.arrivals.push_back(since());
        if (Clock::now() >= nextPacket) {
            for (Case& c : cases) {
                if (c.traffic) {
                    ASSERT_TRUE(c.peer.SendRTP(HelloPacket()));
                }
            }
            nextPacket += milliseconds(20);
        }
    }
    const double end = since();

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.session.StopThread();
        std::ostringstream seen;
        for (double t : c.arrivals)
            seen << " " << t;
        const int count = static_cast<int>(c.arrivals.size());
        const int firstBy = static_cast<int>(std::count_if(c.arrivals.begin(), c.arrivals.end(),
                                                           [&](double t) { return t <= rule.FirstLatest() + kSlack; }));
        EXPECT_GE(firstBy, 1) << "no report by " << rule.FirstLatest() + kSlack << " s; reports at (s):" << seen.str();
        EXPECT_GE(count, rule.Least(end - kSlack)) << "reports at (s):" << seen.str() << " over " << end << " s";
        EXPECT_LE(count, rule.Most(end)) << "reports at (s):" << seen.str() << " over " << end << " s";
        if (c.traffic) {
            EXPECT_FALSE(c.receiver.Taken().empty()) << "the traffic never reached the receiver";
        } else {
            EXPECT_TRUE(c.receiver.Taken().empty());
        }
    }
}

// A stop ends the thread's wait at once, not when the next report falls
// due seconds later.
TEST(RTPSessionReports, AStopEndsALongWaitAtOnce) {
    vltest::LogCapture log;
    LoopbackPeer peer;
    ASSERT_TRUE(peer.Open(kPeerOffset));
    RecordingReceiver receiver;
    TestClientSession session;
    session.SetLocalPortOffset(kPeerOffset);
    ASSERT_TRUE(session.Create(&receiver, nullptr, "127.0.0.1", peer.Port()));
    ASSERT_TRUE(session.StartThread());

    // The thread has settled into its wait (no pass for 50 ms) with the next
    // report a second or more away; right after a report it is seconds.
    milliseconds delay(0);
    for (int i = 0; i < 100 && delay < milliseconds(1000); ++i) {
        const uint64_t passes = session.GetThreadPasses();
        std::this_thread::sleep_for(milliseconds(50));
        if (session.GetThreadPasses() == passes)
            delay = session.RTCPDelay();
    }
    ASSERT_GE(delay.count(), 1000) << "no long wait to stop";

    const auto before = std::chrono::steady_clock::now();
    session.StopThread();
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(took.count(), delay.count() / 2) << "the stop waited for the report " << delay.count() << " ms away";
    EXPECT_TRUE(log.Contains("RTPThread: End"));
}

} // namespace
