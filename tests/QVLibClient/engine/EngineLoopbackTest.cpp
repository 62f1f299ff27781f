// The engine over a real TCP connection to the test game server on loopback.
#include "EngineTestSupport.h"

#include "support/gameserver/GameServer.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

// Each test starts with a client connection that the server on loopback has accepted and an engine
// whose own thread is parked in processRTPThread. The park is bounded: 400 sleeps of 5 ms, about 2
// seconds. Work seen during that time was therefore done by another thread.
class EngineLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        engine.UseFakeClock();
        connection = new CQVConnection;
        connection->m_pReceiver = &engine;
        connection->m_pConnStatus = &engine;
        connection->SetupConnection(QV_CONN_OUT, 1, "127.0.0.1", server.PortText().c_str());
        tEngineConnectInfo record;
        record.m_pConnection = connection;
        record.m_uEntityType = QV_ENTITY_SERVER;
        engine.AddConnection(&record);
        // The engine thread stays busy in its first pass for the whole test.
        engine.holdFirstPass = true;
        // Setup starts the engine thread, so the fake clock, the connection record and the hold
        // have to be in place before it.
        ASSERT_TRUE(engine.Setup(""));
        ASSERT_TRUE(connection->Open());
        link = server.WaitForConnection(milliseconds(3000));
        ASSERT_NE(link, nullptr);
    }
    void TearDown() override {
        connection->Close();
        // Releasing the hold first lets the thread leave its sleep loop, so StopThread need not
        // wait out the 2 seconds. The connection is deleted only after that, because the engine's
        // record still points to it.
        engine.holdFirstPass = false;
        engine.StopThread();
        delete connection;
        server.Stop();
    }

    CaptureLog log;
    gameserver::GameServer server;
    TestEngine engine;
    CQVConnection* connection = nullptr;
    std::shared_ptr<gameserver::FrameLink> link;
};

TEST_F(EngineLoopback, PingRequestIsAnsweredOnTheNetworkThreadWhileTheEngineIsBusy) {
    tQVPacketPing request = QVMakePingRequest(1000, 2000, 3000);
    for (int i = 0; i < 16; ++i)
        request.opaque[i] = static_cast<uint8_t>(0xF0 + i);
    Bytes payload;
    QVWritePing(request, payload);
    // Three requests go out but two replies are expected: the empty one in the middle gets an
    // error line and no reply. The third shows that the connection still works after it.
    ASSERT_TRUE(link->SendFrame({QV_PACKET_PING_REQ, payload}));
    // A zero-length request must not bring the network thread down.
    ASSERT_TRUE(link->SendFrame({QV_PACKET_PING_REQ, {}}));
    ASSERT_TRUE(link->SendFrame({QV_PACKET_PING_REQ, payload}));

    ASSERT_TRUE(link->WaitForFrames(2, milliseconds(3000))) << "replies received: " << link->Frames().size();
    std::vector<gameserver::Frame> frames = link->Frames();
    for (const gameserver::Frame& f : frames) {
        ASSERT_EQ(f.type, QV_PACKET_PING_REPLY) << gameserver::Describe(f);
        tQVPacketPing reply;
        ASSERT_TRUE(QVParsePing(f.payload.data(), f.payload.size(), reply)) << gameserver::Describe(f);
        EXPECT_EQ(reply.echoSeconds, 1000u);
        EXPECT_EQ(reply.echoMicroseconds, 2000u);
        EXPECT_EQ(reply.echoMilliseconds, 3000u);
        EXPECT_EQ(Bytes(reply.opaque, reply.opaque + 16), Bytes(request.opaque, request.opaque + 16));
    }
    EXPECT_EQ(engine.idleSteps.load(), 0) << "the engine thread never left its first pass";
    EXPECT_EQ(log.Count("shorter than 40", "ERROR"), 1);
}

TEST_F(EngineLoopback, PiggyBackedPingLeavesInFrontOfThePacket) {
    // Moving the clock a full interval makes a ping due, so the next transmit has to carry one.
    engine.clock.Advance(QV_PING_INTERVAL_MS);
    Bytes data(1368, 0x33);
    tQVNetHeader h = Header(QV_PACKET_SAVE, data.size());
    ASSERT_TRUE(engine.TransmitPacket(nullptr, connection, 2, &h, data.data()));
    ASSERT_TRUE(link->WaitForFrames(2, milliseconds(3000)))
        << "frames " << link->Frames().size() << ", bytes " << link->Received().size();
    std::vector<gameserver::Frame> frames = link->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, QV_PACKET_PING_REQ);
    EXPECT_EQ(frames[0].payload.size(), 40u);
    EXPECT_EQ(frames[1], (gameserver::Frame{QV_PACKET_SAVE, data})) << gameserver::Describe(frames[1]);
    // Two headers of 6 bytes, the 40-byte ping and the 1368 data bytes: 6 + 40 + 6 + 1368 = 1420,
    // so nothing else was sent.
    EXPECT_EQ(link->Received().size(), 1420u);
}

} // namespace
