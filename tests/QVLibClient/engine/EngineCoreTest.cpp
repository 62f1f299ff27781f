#include "EngineTestSupport.h"

#include "osa/OSAEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using namespace enginetest;

class EngineCore : public ::testing::Test {
protected:
    CaptureLog log;
};

TEST_F(EngineCore, ThreadRunsRtpStepIdleStepAndCommandWaits) {
    TestEngine engine;
    ASSERT_TRUE(engine.Setup(""));
    ASSERT_TRUE(WaitFor([&] { return engine.idleSteps.load() >= 2; })) << "idle steps: " << engine.idleSteps.load();
    EXPECT_GE(engine.rtpSteps.load(), engine.idleSteps.load()) << "the RTP step runs before the idle step";

    // A command posted while the thread waits is run at once, its result stored.
    COSAEvent done;
    int result = -1;
    CQVEngineCmd* cmd = new CQVEngineCmd;
    cmd->type = CMD_VIDEOSTALLED;
    cmd->result = &result;
    cmd->doneEvent = &done;
    engine.Post(cmd);
    ASSERT_TRUE(done.WaitEvent(2000)) << "the done event was not signalled";
    EXPECT_EQ(result, 42);
    EXPECT_EQ(engine.stalledHandled.load(), 1);

    // With nothing to do a pass waits for commands (up to 100 ms) instead of spinning.
    int before = engine.idleSteps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int passes = engine.idleSteps.load() - before;
    EXPECT_LE(passes, 10) << "passes in 300 ms with an empty queue";
    EXPECT_GE(passes, 1) << "passes in 300 ms with an empty queue";

    engine.StopThread();
    EXPECT_TRUE(engine.IsTerminating());
    EXPECT_EQ(log.Count("EngineThreadProc: Start", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("EngineThreadProc: Exit", "IMPORTANT"), 1);
    std::string exitLine = log.Lines()[static_cast<size_t>(log.IndexOf("EngineThreadProc: Exit"))];
    EXPECT_NE(exitLine.find(" EngineThread : "), std::string::npos) << "thread name in: " << exitLine;
    EXPECT_GE(log.Count("EngineThreadProc: Processed RTP: "), 2);
    EXPECT_GE(log.Count("EngineThreadProc: Processed Idle: "), 2);
    EXPECT_EQ(log.Count("ProcessEngineCommand: Event CMD_VIDEOSTALLED - Shown same video for two frames. Do "
                        "something if possible"),
              1);
}

TEST_F(EngineCore, StopBeforeTheFirstPassRunsNoPass) {
    TestEngine engine;
    engine.MarkTerminating();
    ASSERT_TRUE(engine.StartThread());
    engine.StopThread();
    EXPECT_EQ(engine.rtpSteps.load(), 0);
    EXPECT_EQ(engine.idleSteps.load(), 0);
    int start = log.IndexOf("EngineThreadProc: Start");
    int exit = log.IndexOf("EngineThreadProc: Exit");
    ASSERT_GE(start, 0);
    ASSERT_GT(exit, start);
    // StopThread's own lines (the stopping thread's) may fall in between.
    const std::vector<std::string> lines = log.Lines();
    for (int i = start + 1; i < exit; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i)].find(" EngineThread : "), std::string::npos)
            << "engine thread line between Start and Exit: " << lines[static_cast<size_t>(i)];
}

TEST_F(EngineCore, StopInTheMiddleOfABatchDestroysTheRestAndSignalsTheirDoneEvents) {
    TestEngine engine;
    engine.holdFirstPass = true;
    ASSERT_TRUE(engine.Setup(""));
    ASSERT_TRUE(WaitFor([&] { return engine.rtpSteps.load() >= 1; }));

    // Three commands land in one batch while the first pass is held.
    COSAEvent done[3];
    int results[3] = {-77, -77, -77};
    for (int i = 0; i < 3; ++i) {
        CQVEngineCmd* cmd = new CQVEngineCmd;
        cmd->type = CMD_VIDEOSTALLED;
        cmd->result = &results[i];
        cmd->doneEvent = &done[i];
        engine.Post(cmd);
    }
    // Stopping lands while the first command is handled.
    engine.onStalled = [&] { engine.MarkTerminating(); };
    engine.holdFirstPass = false;

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(done[i].WaitEvent(2000)) << "done event " << i << " not signalled";
    engine.StopThread();
    EXPECT_EQ(engine.stalledHandled.load(), 1) << "commands handled";
    EXPECT_EQ(results[0], 42);
    EXPECT_EQ(results[1], -77) << "a destroyed command has no result";
    EXPECT_EQ(results[2], -77) << "a destroyed command has no result";
}

TEST_F(EngineCore, DestroyingACommandFreesByTypeAndReleasesItsPoster) {
    struct Row {
        uint32_t type;
        bool unrecognised;
    } rows[] = {{0, false}, {3, true}, {5, false}, {6, false}, {12, false}, {13, false}, {14, true}, {200, true}};
    for (const Row& r : rows) {
        log.Clear();
        COSAEvent done;
        CQVEngineCmd* cmd;
        if (r.type == CMD_RECVPACKET) {
            unsigned char payload[3] = {1, 2, 3};
            cmd = CQVEngineCmd::MakeReceivedPacket(nullptr, Header(QV_PACKET_INPUT, 3), payload, 0);
        } else {
            cmd = new CQVEngineCmd;
            cmd->type = r.type;
        }
        cmd->doneEvent = &done;
        delete cmd;
        EXPECT_TRUE(done.WaitEvent(0)) << "type " << r.type;
        EXPECT_EQ(log.Count("Unrecognised message type to delete", "ERROR"), r.unrecognised ? 1 : 0)
            << "type " << r.type;
    }
}

TEST_F(EngineCore, ReceivedFramesBecomeCommandsAndPingRequestsAreAnsweredAtOnce) {
    TestEngine engine;
    FakeConnection connection;
    tEngineConnectInfo record;
    record.m_pConnection = &connection;
    engine.AddConnection(&record);
    tEngineConnectInfo* stored = engine.FindConnectionInfo(&connection);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(connection.m_pOwnerData, stored);

    // A zero-length frame (null data, as the connection delivers it).
    tQVNetHeader empty = Header(QV_PACKET_PACKET_LOST, 0);
    engine.OnReceivePacket(&connection, &empty, nullptr);
    unsigned char three[3] = {9, 8, 7};
    tQVNetHeader input = Header(QV_PACKET_INPUT, 3);
    engine.OnReceivePacket(&connection, &input, three);

    // A ping request is answered here, not queued; a zero-length one is refused.
    Bytes ping;
    QVWritePing(QVMakePingRequest(1, 2, 3), ping);
    tQVNetHeader pingHeader = Header(QV_PACKET_PING_REQ, ping.size());
    engine.OnReceivePacket(&connection, &pingHeader, ping.data());
    tQVNetHeader emptyPing = Header(QV_PACKET_PING_REQ, 0);
    engine.OnReceivePacket(&connection, &emptyPing, nullptr);
    unsigned char shortPing[12] = {};
    tQVNetHeader shortPingHeader = Header(QV_PACKET_PING_REQ, sizeof shortPing);
    engine.OnReceivePacket(&connection, &shortPingHeader, shortPing);

    std::list<CQVEngineCmd*> queued = engine.TakeQueued();
    ASSERT_EQ(queued.size(), 2u) << "only the two non-ping frames are queued";
    CQVEngineCmd* first = queued.front();
    EXPECT_EQ(first->type, CMD_RECVPACKET);
    ASSERT_NE(first->data, nullptr) << "a zero-length frame still gets a data array";
    const uint32_t firstSize = first->header->dataSize; // packed field: copy before binding
    EXPECT_EQ(firstSize, 0u);
    CQVEngineCmd* second = queued.back();
    EXPECT_EQ(Bytes(second->data, second->data + 3), Bytes({9, 8, 7}));
    for (CQVEngineCmd* c : queued)
        delete c;

    std::vector<SentUnit> sent = connection.Sent();
    ASSERT_EQ(sent.size(), 1u) << "one reply, none for the short requests";
    EXPECT_EQ(sent[0].queue, QV_QUEUE_CONTROL);
    EXPECT_EQ(sent[0].bytes[0], QV_PACKET_PING_REPLY);
    EXPECT_EQ(log.Count("shorter than 40", "ERROR"), 2);

    // Bytes in: every frame with its header, the refused ones too.
    EXPECT_EQ(stored->m_bytesIn.GetWindowByteCount(), 6 + 9 + 46 + 6 + 18);
    engine.MarkTerminating();
}

TEST_F(EngineCore, ConnectionRecordsGetKernelRandomHelloNumbersAndTheThreshold) {
    TestEngine engine;
    FakeConnection a, b;
    tEngineConnectInfo ra, rb;
    ra.m_pConnection = &a;
    ra.m_uEntityType = QV_ENTITY_SERVER;
    rb.m_pConnection = &b;
    rb.m_uEntityType = 7;
    engine.AddConnection(&ra);
    engine.AddConnection(&rb);
    EXPECT_EQ(log.Count("Peer type 7 is outside range - entity count will be wrong - cannot add", "ERROR"), 1);
    EXPECT_EQ(engine.GetEntityCount(QV_ENTITY_SERVER), 1);

    tEngineConnectInfo* sa = engine.FindConnectionInfo(&a);
    tEngineConnectInfo* sb = engine.FindConnectionInfo(&b);
    ASSERT_TRUE(sa && sb);
    EXPECT_NE(sa->m_uOwnHelloNumber, 0u);
    EXPECT_NE(sb->m_uOwnHelloNumber, 0u);
    EXPECT_NE(sa->m_uOwnHelloNumber, sb->m_uOwnHelloNumber) << "two records added in the same second";
    EXPECT_EQ(static_cast<int>(sa->m_iTCPPackets), -1) << "threshold before Setup";

    std::set<uint32_t> numbers;
    std::vector<std::unique_ptr<FakeConnection>> more;
    for (int i = 0; i < 64; ++i) {
        more.emplace_back(new FakeConnection);
        tEngineConnectInfo r;
        r.m_pConnection = more.back().get();
        engine.AddConnection(&r);
        numbers.insert(engine.FindConnectionInfo(more.back().get())->m_uOwnHelloNumber);
    }
    EXPECT_GE(numbers.size(), 63u) << "distinct hello numbers of 64 records";

    ASSERT_TRUE(engine.Setup(""));
    EXPECT_EQ(static_cast<int>(sa->m_iTCPPackets), 0) << "Setup resets every record's threshold";
    EXPECT_EQ(engine.GetTCPPacketThreshold(), 0);
    engine.StopThread();
}

TEST_F(EngineCore, LoopPingsAConnectionEvery120PassesOnlyWhenDue) {
    TestEngine engine;
    engine.UseFakeClock();
    FakeConnection connection;
    tEngineConnectInfo record;
    record.m_pConnection = &connection;
    engine.AddConnection(&record);
    ASSERT_TRUE(engine.Setup(""));

    // Runs n passes back to back and waits until the last one has completed.
    auto runPasses = [&](int n) {
        int start = engine.rtpSteps.load();
        engine.fastPasses = n;
        ASSERT_TRUE(WaitFor([&] { return engine.rtpSteps.load() >= start + n + 1; }, 5000))
            << "passes run: " << engine.rtpSteps.load() - start;
    };

    // 130 passes hold at least one check, but no ping is due yet.
    runPasses(130);
    EXPECT_TRUE(connection.Sent().empty());
    // Due: the next check sends one; the stamp keeps later checks quiet.
    engine.clock.Advance(QV_PING_INTERVAL_MS);
    runPasses(130);
    EXPECT_EQ(connection.Sent().size(), 1u);
    runPasses(250);
    EXPECT_EQ(connection.Sent().size(), 1u);
    engine.clock.Advance(QV_PING_INTERVAL_MS);
    runPasses(130);
    engine.StopThread();

    std::vector<SentUnit> sent = connection.Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const SentUnit& unit : sent) {
        EXPECT_EQ(unit.frames, 1) << "a ping request carries no ping";
        EXPECT_EQ(unit.bytes.size(), 46u);
        EXPECT_EQ(unit.bytes[0], QV_PACKET_PING_REQ);
        EXPECT_EQ(unit.queue, QV_QUEUE_CONTROL);
    }
}

TEST_F(EngineCore, DestroyingWithoutStopLogsAndAStoppedEngineDoesNot) {
    {
        TestEngine engine;
        ASSERT_TRUE(engine.Setup(""));
        engine.StopThread();
    }
    EXPECT_EQ(log.Count("QVEngine Destructor", "ERROR"), 0);
    {
        // Constructed only: the destructor of the base sees no StopThread.
        struct Bare : CQVEngine {
            CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return nullptr; }
            void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
            uint16_t getRTPPort(const CQVConnection*) override { return 0; }
            void processRTPThread() override {}
            CCoder* createCoder() override { return nullptr; }
        } bare;
    }
    EXPECT_EQ(log.Count("QVEngine Destructor: You need to call StopThread() before destruction!", "ERROR"), 1);
}

} // namespace
