// The RTP session's checks on received stream packets and its hand-over to
// its receiver, with built packets and no socket; its sends, keep-alive and
// frame reports over real UDP on loopback to the test game server's RTP
// session, with an injected clock where timing decides.
#include "RTPSessionTestSupport.h"

#include "support/common/Descriptors.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/GameServerSession.h"
#include "transport/QVConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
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

} // namespace
