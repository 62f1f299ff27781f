// The start of a session with the real threads: an engine on loopback
// connects over TCP to the test game server, the two exchange identification
// packets and pings, the engine opens its RTP session on the port the server
// names, primes it, completes the hello handshake, keeps the path alive and
// reports frames. The engine here is a lean client built on the engine base,
// so the base's peer work and the RTP session are what is under test.
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include "engine/QVEngine.h"
#include "log/QVLog.h"
#include "transport/QVConnection.h"
#include "transport/QVRTPClientSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The client's RTP ports sit this far above the number the server names, so
// both can own theirs on one host.
constexpr int kPortOffset = 2;

bool WaitUntil(const std::function<bool()>& condition, int ms) {
    for (int i = 0; i < ms / 5 && !condition(); ++i)
        std::this_thread::sleep_for(milliseconds(5));
    return condition();
}

class LeanClientEngine : public CQVEngine {
public:
    LeanClientEngine() {
        m_uOwnEntityType = QV_ENTITY_CLIENT;
        rtp.SetLocalPortOffset(kPortOffset);
    }
    ~LeanClientEngine() override {
        rtp.StopThread();
        if (!IsTerminating())
            StopThread();
        for (int i = 0; i < 8; ++i) {
            tEngineConnectInfo* first = nullptr;
            {
                CritSectScope scope(&m_connectionsLock);
                if (m_connections.empty())
                    break;
                first = &m_connections.front();
            }
            DisconnectConnection(first, false);
        }
    }

    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return &rtp; }
    void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
    uint16_t getRTPPort(const CQVConnection*) override { return 0; }
    void processRTPThread() override {}
    CCoder* createCoder() override { return nullptr; }
    bool ClientOpenRTP(tEngineConnectInfo* record, unsigned short port) override {
        return rtp.Create(this, record ? record->m_pConnection : nullptr, "127.0.0.1", port);
    }
    int ProcessConnectionResult(CQVConnection* connection, bool connected) override {
        if (connected) {
            SendIDpacket(connection, 0, 1);
            SendPingRequest(connection);
        }
        return CQVEngine::ProcessConnectionResult(connection, connected);
    }
    // Engine thread: keep-alive, hellos, and a frame report for each frame.
    void ProcessEngineIdle() override {
        CRTPSession::CheckError(rtp.NATKeepAlive(), __LINE__);
        AttemptRTPHandshake();
        std::vector<uint16_t> frames;
        {
            std::lock_guard<std::mutex> g(m_framesLock);
            frames.swap(m_newFrames);
        }
        for (uint16_t f : frames) {
            rtp.ReportValidFrame(f);
            rtp.SendErrorReport(0);
        }
    }
    // RTP thread: note the frame for the engine thread.
    int AddReceivedVideoPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAVdataHeader* av, const void*,
                               unsigned) override {
        std::lock_guard<std::mutex> g(m_framesLock);
        m_newFrames.push_back(av->frameNumber);
        ++m_videoPackets;
        AppendCommand(new CQVEngineCmd); // wake the engine thread
        return 0;
    }

    bool HaveHandshake(CQVConnection* connection) {
        bool done = false;
        WithConnectionInfo(connection, [&](tEngineConnectInfo& r) { done = r.m_bHaveHandshake; });
        return done;
    }
    int VideoPackets() {
        std::lock_guard<std::mutex> g(m_framesLock);
        return m_videoPackets;
    }

    CRTPClientSession rtp;

private:
    std::mutex m_framesLock;
    std::vector<uint16_t> m_newFrames;
    int m_videoPackets = 0;
};

class SessionStart : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kPortOffset));

        connection = new CQVConnection;
        connection->m_pReceiver = &engine;
        connection->m_pConnStatus = &engine;
        connection->SetupConnection(QV_CONN_OUT, 1, "127.0.0.1", server.PortText().c_str());
        tEngineConnectInfo record;
        record.m_pConnection = connection;
        record.m_uEntityType = QV_ENTITY_SERVER;
        engine.AddConnection(&record);
        ASSERT_TRUE(engine.Setup(""));
        ASSERT_TRUE(engine.rtp.StartThread());
        ASSERT_TRUE(connection->Open());
    }
    void TearDown() override {
        engine.rtp.StopThread();
        engine.StopThread();
        session.Stop();
        server.Stop();
    }

    vltest::LogCapture log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    LeanClientEngine engine;
    CQVConnection* connection = nullptr; // the engine's once added
};

TEST_F(SessionStart, IdentificationPingsHandshakeKeepAliveAndFrameReports) {
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    std::optional<gameserver::IdPacket> id = session.ClientId();
    EXPECT_EQ(id->entityType, QV_ENTITY_CLIENT);
    EXPECT_EQ(id->mode, 1) << "the client sends its stream quality";
    EXPECT_EQ(id->major * 100 + id->minor * 10 + id->patch, 230);

    // Both directions of ping: the engine's request answered by the server,
    // the server's request answered on the client's network thread.
    ASSERT_TRUE(session.WaitForPingReplies(1, milliseconds(3000)));
    EXPECT_EQ(session.PingReplies()[0].echoSeconds == 0, false);
    ASSERT_TRUE(log.WaitFor("Ping=", 3000)) << "no round trip measured";

    // The server's identification named its port: RTP opens, primes and shakes hands.
    ASSERT_TRUE(WaitUntil([&] { return engine.HaveHandshake(connection) && session.ServerSideDone(); }, 5000))
        << "client side " << engine.HaveHandshake(connection) << ", server side " << session.ServerSideDone();
    EXPECT_TRUE(log.Contains("New-style server. Received RTP port " + std::to_string(session.RTPPort())));
    EXPECT_TRUE(log.Contains("RTP handshake successful from my side."));
    EXPECT_EQ(session.ClientHelloNumber() != 0, true);

    std::vector<gameserver::RTPReceived> got = session.RTPPackets();
    const auto firstNonPriming =
        std::find_if(got.begin(), got.end(), [](const gameserver::RTPReceived& r) { return !r.IsPriming(); });
    EXPECT_EQ(firstNonPriming - got.begin(), 100) << "100 priming packets lead";
    for (const gameserver::RTPReceived& r : got) {
        EXPECT_EQ(r.payloadType, got.front().payloadType) << "every packet carries the one payload type";
        EXPECT_FALSE(r.marker);
    }

    // A video packet over RTP comes back as a frame report.
    gameserver::Bytes video = gameserver::EncodeAVPacket({0x2A, 0x10, 0x0002, 0}, {0xDE, 0xAD});
    ASSERT_TRUE(session.SendRTP(gameserver::kPacketVideo, video));
    ASSERT_TRUE(session.WaitForRTP(
        [](const std::vector<gameserver::RTPReceived>& all) {
            return std::any_of(all.begin(), all.end(), [](const gameserver::RTPReceived& r) {
                auto f = r.Stream();
                return f && f->type == gameserver::kPacketFrameReport;
            });
        },
        milliseconds(3000)))
        << "video packets handed over: " << engine.VideoPackets();
    for (const gameserver::RTPReceived& r : session.RTPPackets())
        if (auto f = r.Stream(); f && f->type == gameserver::kPacketFrameReport) {
            std::optional<gameserver::FrameReport> report = gameserver::DecodeFrameReport(f->payload);
            ASSERT_TRUE(report);
            EXPECT_EQ(report->frame, 0x2Au);
            EXPECT_EQ(report->history & 1u, 1u);
        }

    // Keep-alives leave more than 500 ms apart while packets flow.
    ASSERT_TRUE(session.WaitForRTP(
        [](const std::vector<gameserver::RTPReceived>& all) {
            return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.IsKeepAlive(); }) >= 3;
        },
        milliseconds(4000)));
    std::vector<Clock::time_point> keepAlives;
    for (const gameserver::RTPReceived& r : session.RTPPackets())
        if (r.IsKeepAlive())
            keepAlives.push_back(r.when);
    for (size_t i = 1; i < keepAlives.size(); ++i) {
        const auto gap = std::chrono::duration_cast<milliseconds>(keepAlives[i] - keepAlives[i - 1]).count();
        // Receive times carry the server's 1 ms poll, hence the small margin.
        EXPECT_GE(gap, 490) << "keep-alive " << i;
    }
}

TEST_F(SessionStart, TheServerGoingAwayEndsAndErasesTheConnection) {
    ASSERT_TRUE(WaitUntil([&] { return engine.HaveHandshake(connection); }, 5000));
    EXPECT_EQ(engine.GetEntityCount(2), 1) << "the server announced itself as type 2";
    server.Stop(); // TCP closes; the server's RTP session keeps sending hellos
    ASSERT_TRUE(WaitUntil([&] { return engine.GetConnectionCount() == 0; }, 5000));
    EXPECT_TRUE(log.Contains("CQVEngine::DisconnectConnection() erasing connection from list"));
    EXPECT_EQ(engine.GetEntityCount(2), 0);
    // Hellos still arriving over RTP find no record and change nothing.
    ASSERT_TRUE(log.WaitFor("Unable to find corresponding connection for RTP hello packet.", 3000));
    connection = nullptr; // deleted with its record
}

TEST_F(SessionStart, APeerThatNeverSendsHellosGetsHellosMoreThan50MsApart) {
    session.SetHelloEnabled(false);
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    ASSERT_TRUE(WaitUntil([&] { return session.HellosReceived().size() >= 6; }, 3000))
        << "hellos " << session.HellosReceived().size();
    EXPECT_FALSE(engine.HaveHandshake(connection));
    std::vector<Clock::time_point> at;
    for (const gameserver::RTPReceived& r : session.RTPPackets())
        if (auto f = r.Stream(); f && f->type == gameserver::kPacketHelloRTP)
            at.push_back(r.when);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(std::chrono::duration_cast<milliseconds>(at[i] - at[i - 1]).count(), 45) << "hello " << i;
    std::vector<gameserver::HelloPacket> hellos = session.HellosReceived();
    for (size_t i = 0; i < hellos.size(); ++i) {
        EXPECT_EQ(hellos[i].echo, 0u) << "nothing to echo";
        EXPECT_EQ(hellos[i].sequence, i + 1);
    }
}

} // namespace
