#include "EngineTestSupport.h"

#include "coder/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace enginetest;

class EngineDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        engine.UseFakeClock();
        record.m_pConnection = &connection;
        engine.AddConnection(&record);
        stored = engine.FindConnectionInfo(&connection);
        ASSERT_NE(stored, nullptr);
        log.Clear();
    }
    void TearDown() override { engine.MarkTerminating(); }

    int Dispatch(uint16_t type, const Bytes& payload) {
        tQVNetHeader h = Header(type, payload.size());
        return engine.ProcessReceivePacket(&connection, &h, payload.data(), engine.clock.GetTimeMS());
    }

    CaptureLog log;
    TestEngine engine;
    FakeConnection connection;
    tEngineConnectInfo record;
    tEngineConnectInfo* stored = nullptr;
};

TEST_F(EngineDispatch, NamesPacketsAndTurnsAwayUnknownTypes) {
    EXPECT_EQ(Dispatch(13, {2, 1}), 7);
    EXPECT_EQ(engine.pauseHandled, 1);
    EXPECT_EQ(engine.lastPause.player, 2);
    EXPECT_EQ(log.Count("ProcessReceivePacket: receive time:        0 Starting processing : "
                        "QV_PACKET_PAUSE_CONTROL - Pause/unpause the emulator"),
              1);
    EXPECT_EQ(log.Count("ProcessReceivePacket: Finished processing : QV_PACKET_PAUSE_CONTROL - Pause/unpause the "
                        "emulator took 0ms"),
              1);

    log.Clear();
    EXPECT_EQ(Dispatch(200, {}), 0);
    EXPECT_EQ(log.Count("Starting processing : Unrecognised QVPacketType : 200"), 1);
    EXPECT_EQ(log.Count("Finished processing : Unrecognised QVPacketType : 200 took"), 1);
    EXPECT_EQ(log.Count("ProcessReceivePacket: Unknown packet type 200", "ERROR"), 1);

    struct Row {
        uint16_t type;
        int result;
        bool unknownLine;
    } rows[] = {{0, 0, true}, {8, 0, true}, {10, 0, false}, {0xFFFF, 0, true}, {24, 0, true}};
    for (const Row& r : rows) {
        log.Clear();
        EXPECT_EQ(Dispatch(r.type, Bytes(40, 0)), r.result) << "type " << r.type;
        EXPECT_EQ(log.Count("Unknown packet type", "ERROR"), r.unknownLine ? 1 : 0) << "type " << r.type;
    }
    // The header's type is read as signed 16 bits.
    log.Clear();
    Dispatch(0xFFFF, {});
    EXPECT_EQ(log.Count("Unrecognised QVPacketType : -1"), 2);
    EXPECT_EQ(log.Count("Unknown packet type -1", "ERROR"), 1);
}

TEST_F(EngineDispatch, SlowHandlersAreReported) {
    struct Row {
        uint32_t cost;
        int warnings, errors;
    } rows[] = {{32, 0, 0}, {33, 1, 0}, {1000, 1, 0}, {1001, 0, 1}};
    for (const Row& r : rows) {
        log.Clear();
        engine.pauseHandlerCost = r.cost;
        Dispatch(QV_PACKET_PAUSE_CONTROL, {0, 1});
        EXPECT_EQ(log.Count("ProcessReceivePacket: Took a long time processing : QV_PACKET_PAUSE_CONTROL", "WARNING"),
                  r.warnings)
            << r.cost << " ms";
        EXPECT_EQ(log.Count("ProcessReceivePacket: Took too long processing : QV_PACKET_PAUSE_CONTROL", "ERROR"),
                  r.errors)
            << r.cost << " ms";
        EXPECT_EQ(log.Count("took " + std::to_string(r.cost) + "ms"), 1) << r.cost << " ms";
    }
    EXPECT_EQ(log.Count("(1001ms)", "ERROR"), 1);
}

TEST_F(EngineDispatch, ShortFixedRecordsAreLoggedAndDroppedBeforeAnyHandler) {
    struct Row {
        uint16_t type;
        size_t shortSize;
    } rows[] = {
        {QV_PACKET_ID, 8},
        {QV_PACKET_VIDEO_SETUP, 17},
        {QV_PACKET_VIDEO, 5},
        {QV_PACKET_AUDIO_SETUP, 5},
        {QV_PACKET_AUDIO, 0},
        {QV_PACKET_PING_REPLY, 39},
        {QV_PACKET_PING_REPLY, 0},
        {QV_PACKET_HELLO_RTP, 11},
        {QV_PACKET_GAME_EVENT, 3},
        {QV_PACKET_PAUSE_CONTROL, 1},
        {QV_PACKET_DATA_DISPLAY_SETUP, 3},
        {QV_PACKET_DATA_DISPLAY_UPDATE, 2},
        {QV_PACKET_FRAME_REPORT, 8},
        {QV_PACKET_SAVE, 6},
        {QV_PACKET_PAUSE_CONFIRM, 0},
        {QV_PACKET_LOCAL_PLAYER_SLOT, 1},
        {QV_PACKET_SAVE_RESPONSE, 0},
    };
    for (const Row& r : rows) {
        log.Clear();
        EXPECT_EQ(Dispatch(r.type, Bytes(r.shortSize, 0xFF)), 0)
            << "type " << r.type << ", " << r.shortSize << " bytes";
        EXPECT_EQ(log.Count("ProcessReceivePacket: Dropping malformed packet : ", "ERROR"), 1)
            << "type " << r.type << ", " << r.shortSize << " bytes";
    }
    EXPECT_EQ(engine.pauseHandled, 0);
    EXPECT_EQ(engine.pingRepliesHandled, 0);

    // A video packet whose flags announce a packet count needs 8 bytes.
    log.Clear();
    EXPECT_EQ(Dispatch(QV_PACKET_VIDEO, {1, 0, 0, 0, 0x01, 0x00, 0x05}), 0);
    EXPECT_EQ(log.Count("Dropping malformed packet : QV_PACKET_VIDEO"), 1);
    // A null data pointer with a non-zero size is treated as no data at all.
    tQVNetHeader h = Header(QV_PACKET_PAUSE_CONTROL, 2);
    EXPECT_EQ(engine.ProcessReceivePacket(&connection, &h, nullptr, 0), 0);
}

TEST_F(EngineDispatch, InputSetupNeedsExactly28Bytes) {
    for (size_t size : {27u, 29u, 0u}) {
        log.Clear();
        EXPECT_EQ(Dispatch(QV_PACKET_INPUT_SETUP, Bytes(size, 1)), 0) << size << " bytes";
        EXPECT_EQ(log.Count("", "ERROR"), 0) << size << " bytes: no message";
    }
    EXPECT_EQ(engine.inputSetups, 0);

    tQVPacketInputSetup setup;
    setup.controlsMask = 0x21;
    setup.maxPlayers = 2;
    Bytes payload;
    QVWriteInputSetup(setup, payload);
    EXPECT_EQ(Dispatch(QV_PACKET_INPUT_SETUP, payload), 1);
    EXPECT_EQ(engine.inputSetups, 1);
    EXPECT_EQ(stored->m_inputSetup.controlsMask, 0x21);
    EXPECT_EQ(stored->m_inputSetup.maxPlayers, 2);

    FakeConnection stranger;
    tQVNetHeader h = Header(QV_PACKET_INPUT_SETUP, payload.size());
    EXPECT_EQ(engine.ProcessReceivePacket(&stranger, &h, payload.data(), 0), 0);
    EXPECT_EQ(log.Count("Receive input setup packet, but I can't find the connection", "ERROR"), 1);
}

// The frames of one sent unit: (type, data size) in order.
std::vector<std::pair<int, int>> Frames(const Bytes& unit) {
    std::vector<std::pair<int, int>> frames;
    size_t at = 0;
    while (at + 6 <= unit.size()) {
        int type = unit[at] | (unit[at + 1] << 8);
        int size = unit[at + 2] | (unit[at + 3] << 8) | (unit[at + 4] << 16) | (unit[at + 5] << 24);
        frames.push_back({type, size});
        at += 6 + static_cast<size_t>(size);
    }
    EXPECT_EQ(at, unit.size()) << "frames fill the unit exactly";
    return frames;
}

TEST_F(EngineDispatch, TcpSendsCarryAPiggyBackedPingWhenOneIsDueAndFits) {
    auto send = [&](size_t size) {
        Bytes data(size, 0x5A);
        tQVNetHeader h = Header(QV_PACKET_SAVE, size);
        int before = stored->m_bytesOut.GetWindowByteCount();
        EXPECT_TRUE(engine.TransmitPacket(nullptr, &connection, 2, &h, data.data()));
        return stored->m_bytesOut.GetWindowByteCount() - before;
    };

    // Not yet due (5000 ms after the record was added).
    engine.clock.Advance(5000);
    EXPECT_EQ(send(100), 106);
    ASSERT_EQ(connection.Sent().size(), 1u);
    EXPECT_EQ(connection.Sent().back().frames, 1);

    // Due, but 1369 bytes do not fit with a ping: sent alone, the ping stays due.
    engine.clock.Advance(1);
    EXPECT_EQ(send(1369), 1375);
    EXPECT_EQ(connection.Sent().back().frames, 1);

    // 1368 bytes fit: one 1420-byte unit, ping request first.
    EXPECT_EQ(send(1368), 1420);
    SentUnit unit = connection.Sent().back();
    EXPECT_EQ(unit.bytes.size(), 1420u);
    EXPECT_EQ(unit.queue, 2);
    auto frames = Frames(unit.bytes);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], std::make_pair(int(QV_PACKET_PING_REQ), 40));
    EXPECT_EQ(frames[1], std::make_pair(int(QV_PACKET_SAVE), 1368));
    // The request's echo fields and last 28 bytes are zero.
    EXPECT_EQ(Bytes(unit.bytes.begin() + 18, unit.bytes.begin() + 46), Bytes(28, 0));

    // Stamped: the next send goes alone.
    EXPECT_EQ(send(10), 16);
    EXPECT_EQ(connection.Sent().back().frames, 1);
}

TEST_F(EngineDispatch, APingRequestNeverCarriesAPingButAReplyMay) {
    engine.clock.Advance(6000);
    EXPECT_TRUE(engine.SendPingRequest(&connection));
    ASSERT_EQ(connection.Sent().size(), 1u);
    EXPECT_EQ(Frames(connection.Sent()[0].bytes), (std::vector<std::pair<int, int>>{{QV_PACKET_PING_REQ, 40}}));

    // Still due: the reply to a peer's request goes out with a request in front.
    Bytes request;
    tQVPacketPing req = QVMakePingRequest(11, 22, 33);
    for (int i = 0; i < 16; ++i)
        req.opaque[i] = static_cast<uint8_t>(i + 1);
    QVWritePing(req, request);
    tQVNetHeader h = Header(QV_PACKET_PING_REQ, request.size());
    engine.OnReceivePacket(&connection, &h, request.data());
    ASSERT_EQ(connection.Sent().size(), 2u);
    SentUnit reply = connection.Sent()[1];
    EXPECT_EQ(Frames(reply.bytes),
              (std::vector<std::pair<int, int>>{{QV_PACKET_PING_REQ, 40}, {QV_PACKET_PING_REPLY, 40}}));
    tQVPacketPing parsed;
    ASSERT_TRUE(QVParsePing(reply.bytes.data() + 52, 40, parsed));
    EXPECT_EQ(parsed.echoSeconds, 11u);
    EXPECT_EQ(parsed.echoMicroseconds, 22u);
    EXPECT_EQ(parsed.echoMilliseconds, 33u);
    EXPECT_EQ(Bytes(parsed.opaque, parsed.opaque + 16), Bytes(req.opaque, req.opaque + 16));
}

TEST_F(EngineDispatch, RtpOrTcpRuleAgainstAFakeRtpSession) {
    FakeRTPSession session;
    Bytes data = {1, 2, 3, 4};
    tQVNetHeader h = Header(QV_PACKET_INPUT_HISTORY, data.size());

    struct Row {
        const char* what;
        int waitCounter, tcpPackets;
        bool haveSession, handshake;
        bool rtp;
    } rows[] = {
        {"all conditions met", 0, 0, true, true, true},
        {"counter above threshold", 5, 3, true, true, true},
        {"counter below threshold", 2, 3, true, true, false},
        {"threshold -1", 100, -1, true, true, false},
        {"no session", 0, 0, false, true, false},
        {"no handshake", 0, 0, true, false, false},
    };
    for (const Row& r : rows) {
        session.sends.clear();
        size_t tcpBefore = connection.Sent().size();
        stored->iRTPPacketWaitCounter = r.waitCounter;
        stored->m_iTCPPackets = r.tcpPackets;
        stored->m_bHaveHandshake = r.handshake;
        EXPECT_TRUE(stored->TransmitPacketOnRTPIfPossible(r.haveSession ? &session : nullptr, 1, &h, data.data()))
            << r.what;
        EXPECT_EQ(session.sends.size(), r.rtp ? 1u : 0u) << r.what;
        EXPECT_EQ(connection.Sent().size() - tcpBefore, r.rtp ? 0u : 1u) << r.what;
        if (r.rtp) {
            EXPECT_EQ(session.sends[0].bytes, Bytes({18, 0, 4, 0, 0, 0, 1, 2, 3, 4})) << r.what;
            EXPECT_EQ(session.sends[0].payloadType, 127) << r.what;
            EXPECT_FALSE(session.sends[0].marker) << r.what;
            EXPECT_EQ(session.sends[0].increment, 0u) << r.what;
        } else {
            EXPECT_EQ(connection.Sent().back().queue, 1) << r.what;
        }
    }
    EXPECT_EQ(stored->iRTPPacketWaitCounter, 0) << "this path does not advance the counter";
    EXPECT_EQ(stored->m_bytesOut.GetWindowByteCount(), 0) << "this path counts no bytes";

    // A failed RTP send falls back to TCP with the library's error text.
    stored->m_bHaveHandshake = true;
    log.Clear();
    session.sends.clear();
    session.result = -20;
    size_t tcpBefore = connection.Sent().size();
    EXPECT_TRUE(stored->TransmitPacketOnRTPIfPossible(&session, 1, &h, data.data()));
    EXPECT_EQ(session.sends.size(), 1u);
    EXPECT_EQ(connection.Sent().size(), tcpBefore + 1);
    EXPECT_EQ(log.Count("", "ERROR"), 1);
    EXPECT_EQ(log.Count("TCP fallback: iRTPPacketWaitCounter=0, m_iTCPPackets=0, have handshake=Y"), 1);

    EXPECT_FALSE(stored->TransmitPacketOnRTPIfPossible(&session, 1, nullptr, data.data()));
    EXPECT_FALSE(stored->TransmitPacketOnRTPIfPossible(&session, 1, &h, nullptr));
}

TEST_F(EngineDispatch, CoderOutputUsesEachConnectionsTransportAndItsLimit) {
    FakeRTPSession session;
    engine.rtpSession = &session;
    FakeConnection tcpOnly;
    tEngineConnectInfo tcpRecord;
    tcpRecord.m_pConnection = &tcpOnly;
    engine.AddConnection(&tcpRecord);
    tEngineConnectInfo* tcp = engine.FindConnectionInfo(&tcpOnly);
    tcp->m_iTCPPackets = -1;
    stored->m_iTCPPackets = 0;
    stored->m_bHaveHandshake = true;

    auto packet = [](uint16_t frame, uint16_t flags, size_t coded) {
        CVideoBuffer* b = new CVideoBuffer;
        CVideoBufferInfo info;
        info.decodedFormat = 3;
        info.dataFormat = 3;
        b->Create(&info, 2000);
        Bytes bytes;
        tQVPacketAVdataHeader av;
        av.frameNumber = frame;
        av.flags = flags;
        QVWriteAVdataHeader(av, bytes);
        bytes.resize(bytes.size() + coded, 0xC0);
        std::memcpy(b->GetData(), bytes.data(), bytes.size());
        b->SetDataSize(bytes.size());
        return b;
    };

    // First packet of a frame: RTP timestamp moves on 90 per ms since the last check.
    session.lastCheck = engine.clock.GetTimeMS() - 20;
    std::unique_ptr<CVideoBuffer> first(packet(5, 0x0000, 100));
    EXPECT_TRUE(engine.SendToRoute(CODER_CLASS_VIDEO, {&connection, &tcpOnly}, first.get()));
    ASSERT_EQ(session.sends.size(), 1u);
    EXPECT_EQ(session.sends[0].increment, 1800u);
    EXPECT_EQ(session.sends[0].bytes.size(), 112u);
    EXPECT_EQ(session.sends[0].bytes[0], QV_PACKET_VIDEO);
    ASSERT_EQ(tcpOnly.Sent().size(), 1u);
    EXPECT_EQ(tcpOnly.Sent()[0].queue, 1);
    EXPECT_EQ(tcpOnly.Sent()[0].bytes.size(), 112u);

    // A later packet of the same frame keeps the timestamp.
    engine.clock.Advance(7);
    std::unique_ptr<CVideoBuffer> second(packet(5, 0x0200, 100));
    EXPECT_TRUE(engine.SendToRoute(CODER_CLASS_VIDEO, {&connection}, second.get()));
    EXPECT_EQ(session.sends.back().increment, 0u);

    // 1295 bytes: too large for RTP (1301 > 1300), still sent over TCP.
    log.Clear();
    std::unique_ptr<CVideoBuffer> big(packet(6, 0x0000, 1295 - 6));
    EXPECT_FALSE(engine.SendToRoute(CODER_CLASS_VIDEO, {&connection, &tcpOnly}, big.get()));
    EXPECT_EQ(log.Count("Output RTP packet too large (1301>1300)", "ERROR"), 1);
    EXPECT_EQ(session.sends.size(), 2u);
    EXPECT_EQ(tcpOnly.Sent().size(), 2u);
    EXPECT_EQ(stored->iRTPPacketWaitCounter, 3) << "counted also after a refused size";
    EXPECT_EQ(tcp->iRTPPacketWaitCounter, 2);

    // Output switched off for video on the TCP connection.
    tcp->m_aiOutputOff[0] = 1;
    EXPECT_TRUE(engine.SendToRoute(CODER_CLASS_VIDEO, {&tcpOnly}, first.get()));
    EXPECT_EQ(tcpOnly.Sent().size(), 2u);
    EXPECT_EQ(tcp->iRTPPacketWaitCounter, 2);

    // No record for the coder.
    EXPECT_FALSE(engine.SendOutputPacketImmediate(nullptr, first.get()));
    EXPECT_EQ(log.Count("SendOutputPacketImmediate(): Missing coder!", "ERROR"), 1);
    engine.rtpSession = nullptr;
}

TEST_F(EngineDispatch, PingRepliesFeedThePingStatistics) {
    auto reply = [&](uint32_t sentMs, uint32_t receivedMs) {
        tQVPacketPing r = QVMakePingReply(QVMakePingRequest(0, 0, sentMs), 0, 0, 0);
        Bytes payload;
        QVWritePing(r, payload);
        tQVNetHeader h = Header(QV_PACKET_PING_REPLY, payload.size());
        return engine.ProcessReceivePacket(&connection, &h, payload.data(), receivedMs);
    };
    const RollingWindow<int32_t, 8>& window = stored->m_pingStatistics;
    EXPECT_EQ(window.GetCount(), 0u);
    EXPECT_EQ(window.GetMinimum(), 2147483647);

    for (uint32_t rtt : {20u, 20u, 30u, 40u, 50u, 60u, 70u, 80u, 90u})
        EXPECT_EQ(reply(5000, 5000 + rtt), 1);
    EXPECT_EQ(window.GetCount(), 8u);
    EXPECT_EQ(window.GetSum(), 440);
    EXPECT_EQ(window.GetMinimum(), 20);
    EXPECT_EQ(window.GetMaximum(), 90);
    EXPECT_EQ(window.GetLast(), 90);
    EXPECT_EQ(window.GetRunLength(), 1u);

    log.Clear();
    reply(0xFFFFFF00u, 0xFFFFFF00u + 1001); // across the clock wrap too
    EXPECT_EQ(log.Count("Ping=1001ms", "IMPORTANT"), 1);
    EXPECT_EQ(window.GetMaximum(), 90) << "1001 ms is not kept";
    reply(0xFFFFFF00u, 0xFFFFFF00u + 1000);
    EXPECT_EQ(window.GetMaximum(), 1000) << "1000 ms is kept";

    // A reply from a connection without a record is logged and not kept.
    FakeConnection stranger;
    tQVPacketPing r = QVMakePingReply(QVMakePingRequest(0, 0, 10), 0, 0, 0);
    Bytes payload;
    QVWritePing(r, payload);
    tQVNetHeader h = Header(QV_PACKET_PING_REPLY, payload.size());
    EXPECT_EQ(engine.ProcessReceivePacket(&stranger, &h, payload.data(), 15), 1);
    EXPECT_EQ(log.Count("Ping=5ms"), 1);
}

TEST(EngineInputTransition, CountsEveryChange) {
    struct Row {
        bool value, invert;
        int counterBefore;
        bool changed;
        int counterAfter;
    } rows[] = {
        {true, false, 0, true, 1}, {true, false, 1, false, 1}, {false, false, 1, true, 2},
        {true, true, 0, false, 0}, {false, true, 0, true, 1},  {false, false, 4, false, 4},
    };
    for (const Row& r : rows) {
        int counter = r.counterBefore;
        EXPECT_EQ(CQVEngine::WriteInputWithTransition(r.value, counter, r.invert), r.changed)
            << r.value << "/" << r.invert << "/" << r.counterBefore;
        EXPECT_EQ(counter, r.counterAfter) << r.value << "/" << r.invert << "/" << r.counterBefore;
    }
}

} // namespace
