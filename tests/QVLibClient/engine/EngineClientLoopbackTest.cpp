// The client engine end to end on loopback against the test game server's
// session layer: TCP connect, identification and pings, the RTP session on
// the port the server names (with the test-only local port offset, as both
// ends share one host), priming, the hello handshake, the move to RTP, a
// coder from a setup packet, and the teardown when the server goes.
#include "EngineTestSupport.h"

#include "engine/QVEngineClient.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/targets/RecordingTargets.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

// The client binds the server's RTP port number plus this.
constexpr int kLocalPortOffset = 2;

class EngineClientLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetVideoTarget(&display);
        client.SetAudioTarget(&audio);
        client.SetInputTarget(&input);
        client.SetReportingTarget(&reporting);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        EndClient(client, log);
        session.Stop();
        server.Stop();
    }
    std::string ServerText() const { return "127.0.0.1:" + server.PortText(); }
    bool WaitForLog(const std::string& text, int ms = 3000) {
        return WaitFor([&] { return log.Count(text) > 0; }, ms);
    }

    CaptureLog log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    vltargets::RecordingDisplay display;
    vltargets::RecordingAudio audio;
    vltargets::RecordingInput input;
    vltargets::RecordingReporting reporting;
    ReapingEngine<CQVEngineClient> client;
};

TEST_F(EngineClientLoopback, IdentifiesPingsAllocatesACoderAndTearsDownWhenTheServerGoes) {
    ASSERT_TRUE(client.Setup(ServerText().c_str()));
    EXPECT_GE(display.CountDraws(FRAME_TYPE_DISCONNECTED), 1u) << "Setup shows the disconnect picture";

    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    EXPECT_EQ(session.ClientId()->entityType, QV_ENTITY_CLIENT);
    EXPECT_EQ(session.ClientId()->players, 1);
    ASSERT_TRUE(session.WaitForPingReplies(1, milliseconds(3000))) << "the client answers the server's ping";
    ASSERT_TRUE(WaitForLog("Ping=")) << "the client's own ping was answered";
    EXPECT_EQ(client.GetConnectionType(), CONNECTION_PROTOCOL_TCP);

    // A video setup over TCP allocates the stream's coder.
    tQVPacketScreenHeader setup;
    setup.width = 320;
    setup.height = 240;
    Bytes payload;
    QVWriteVideoSetup(setup, "[I:[320,240,1,3]]", payload);
    ASSERT_TRUE(session.SendTCP(QV_PACKET_VIDEO_SETUP, payload));
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& g : display.Geometries())
            if (g.width == 320 && g.height == 240)
                return true;
        return false;
    })) << "no geometry from the setup reached the display";
    EXPECT_EQ(log.Count("AllocateCoder: Coder inserted at"), 1);

    tQVPacketInputSetup inputSetup;
    inputSetup.controlsMask = 0x00FF;
    Bytes inputPayload;
    QVWriteInputSetup(inputSetup, inputPayload);
    ASSERT_TRUE(session.SendTCP(QV_PACKET_INPUT_SETUP, inputPayload));
    ASSERT_TRUE(input.WaitForSetups(1, milliseconds(3000)));

    // The server goes: the teardown runs on the engine thread.
    const size_t disconnectDraws = display.CountDraws(FRAME_TYPE_DISCONNECTED);
    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return client.IsConnectionEnded(); }, 5000));
    ASSERT_TRUE(audio.WaitForStops(1, milliseconds(1000)));
    std::vector<tQVPacketInputSetup> setups = input.Setups();
    ASSERT_GE(setups.size(), 2u);
    EXPECT_EQ(setups.front().controlsMask, 0x00FF);
    EXPECT_TRUE(vltargets::IsZeroInputSetup(setups.back())) << "input setup cleared at the end";
    EXPECT_GT(display.CountDraws(FRAME_TYPE_DISCONNECTED), disconnectDraws);
    EXPECT_TRUE(WaitFor([&] { return client.GetConnectionCount() == 0; })) << "the record is erased";
    client.StopThread(); // the coder list is the engine thread's
    EXPECT_EQ(client.GetCoderCount(), 0u) << "the stream's coder went with its connection";
}

TEST_F(EngineClientLoopback, OpensRTPOnTheNamedPortHandshakesAndMovesToRTP) {
    ASSERT_TRUE(client.Setup(ServerText().c_str()));
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    ASSERT_TRUE(WaitForLog("ID from peer version 2.3.0"));

    // The RTP session opens towards the port the server named and primes it.
    ASSERT_TRUE(WaitForLog("UDP to 127.0.0.1:" + std::to_string(session.RTPPort()) + "."));
    ASSERT_TRUE(session.WaitForRTP(
        [](const std::vector<gameserver::RTPReceived>& p) {
            size_t priming = 0;
            for (const auto& r : p)
                priming += r.IsPriming() ? 1 : 0;
            return priming >= QV_RTP_PRIMING_PACKETS;
        },
        milliseconds(3000)))
        << "RTP packets seen: " << session.RTPPackets().size();

    ASSERT_TRUE(WaitFor([&] { return session.ServerSideDone(); }, 3000)) << "the client echoed the server's number";
    ASSERT_TRUE(WaitForLog("RTP handshake successful from my side."));
    // Stream data (an A/V packet: frame 1, frame flag, one coded byte) is
    // what marks the RTP session as receiving.
    ASSERT_TRUE(session.SendRTP(QV_PACKET_VIDEO, {1, 0, 0, 0, 0x02, 0x00, 0xAB}));
    ASSERT_TRUE(WaitFor([&] { return client.GetConnectionType() == CONNECTION_PROTOCOL_RTP; }, 3000))
        << "RTP data from the server moves the client to RTP";
}

TEST_F(EngineClientLoopback, NoServerListeningShowsTheDisconnectPicture) {
    const uint16_t port = gameserver::FindFreeLoopbackPort();
    client.Setup(("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_TRUE(WaitFor([&] { return display.CountDraws(FRAME_TYPE_DISCONNECTED) >= 2; }, 5000))
        << "draws: " << display.Draws().size();
    EXPECT_FALSE(session.ClientId());
}

} // namespace
