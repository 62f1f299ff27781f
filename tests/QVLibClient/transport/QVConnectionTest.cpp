// CQVConnection against the test game server over loopback: framing in both
// directions, the transmit priorities and per-step limits (driving the state
// machine step by step, without its thread), protocol errors, connect
// failures, retry waits, wake-ups and teardown with data in flight.

#include "transport/QVConnection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionTestSupport.h"
#include "support/common/LogCapture.h"
#include "support/common/Loopback.h"
#include "support/gameserver/GameServer.h"

namespace {

using namespace std::chrono_literals;
using gameserver::Frame;
using gameserver::FrameLink;
using gameserver::GameServer;
using transport_test::Bytes;
using transport_test::Clock;
using transport_test::RecordingOwner;

// Makes test bytes that reveal lost, repeated or shifted data. i * 7 alone repeats after 256
// bytes, so i >> 8 adds one for each block of 256: with seed 1, byte 0 is 131 and byte 256 is 132.
// Different seeds keep the payloads of neighbouring frames apart.
Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed * 131 + i * 7 + (i >> 8));
    return b;
}

tQVNetHeader Header(uint16_t type, uint32_t size) {
    tQVNetHeader h{};
    h.packetType = type;
    h.dataSize = size;
    return h;
}

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Tests use the fixture in one of two ways. After Open() a network thread runs and the test waits
// on the owner or the link; without Open() the test calls NetworkThreadStep() itself, so queue
// lengths and frame counts between two steps are exact. The two must not be mixed on one
// connection, or two threads would drive the same state machine.
class QVConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    std::unique_ptr<CQVConnection> MakeClient(bool retry = false) {
        auto c = std::make_unique<CQVConnection>();
        // The sinks are set before any thread exists, so the first callback already finds them.
        // Opening is left to the caller, which picks the threaded or the stepped way.
        c->m_pReceiver = &owner;
        c->m_pConnStatus = &owner;
        c->m_bRetry = retry;
        c->SetupConnection(QV_CONN_OUT, 1, "127.0.0.1", server.PortText().c_str());
        return c;
    }

    // Threaded: opens the client and waits until both ends see the connection.
    void OpenAndAccept(bool retry = false) {
        conn = MakeClient(retry);
        ASSERT_TRUE(conn->Open());
        link = server.WaitForConnection(5s);
        ASSERT_NE(link, nullptr) << "server saw no connection";
        // The server can see the connection before the client has reported its result, so both
        // ends are waited for.
        ASSERT_TRUE(owner.WaitFor([&] { return !owner.results.empty(); })) << "no connection result";
        ASSERT_TRUE(owner.results[0].connected);
    }

    // Stepped: runs the state machine by hand up to STATE_ACTIVE.
    void StepUntilActive(bool retry = false) {
        conn = MakeClient(retry);
        // The limit of 20 steps turns a connect that does not succeed into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 20 && conn->GetState() != STATE_ACTIVE; ++i)
            conn->NetworkThreadStep();
        ASSERT_EQ(conn->GetState(), STATE_ACTIVE);
        link = server.WaitForConnection(5s);
        ASSERT_NE(link, nullptr);
    }

    // Steps until pred() holds; bounded in count and time.
    bool StepUntil(const std::function<bool()>& pred, int maxSteps = 20000) {
        const auto start = Clock::now();
        for (int i = 0; i < maxSteps && MsSince(start) < 20000; ++i) {
            if (pred())
                return true;
            conn->NetworkThreadStep();
        }
        // The predicate is asked once more because the last allowed step may have made it true.
        return pred();
    }

    void ExpectFramesEqual(const std::vector<Frame>& sent) {
        // The owner's lock is held for the whole comparison, so this helper must not be called
        // from a WaitFor predicate or while the test holds that lock.
        std::lock_guard<std::mutex> hold(owner.lock);
        ASSERT_EQ(owner.frames.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(owner.frames[i].type, sent[i].type) << "frame " << i;
            EXPECT_EQ(owner.frames[i].payload, sent[i].payload) << "frame " << i << ": sent " << Describe(sent[i]);
            // A frame without payload has to arrive with a null data pointer, not with a pointer
            // to zero bytes.
            EXPECT_EQ(owner.frames[i].nullData, sent[i].payload.empty()) << "frame " << i;
        }
    }

    vltest::LogCapture log{WARNING};
    RecordingOwner owner;
    GameServer server;
    std::shared_ptr<FrameLink> link;
    // Members are destroyed in reverse order of declaration. Anything the connection still uses
    // while it shuts down has to be declared above it.
    std::unique_ptr<CQVConnection> conn; // destroyed first: it calls into the owner
};

// ------------------------------------------------------------------ framing

TEST_F(QVConnectionTest, ConnectsSendsAndReceivesOverLoopback) {
    OpenAndAccept();
    EXPECT_EQ(log.Count("QV_CONN_OUT Now STATE_CONNECTING"), 1u);

    const Bytes input = Pattern(12, 1);
    const tQVNetHeader h = Header(7, 12);
    ASSERT_TRUE(conn->TransmitPacket(1, &h, input.data()));
    ASSERT_TRUE(link->WaitForFrames(1, 5s));
    EXPECT_EQ(link->Frames()[0], (Frame{7, input})) << Describe(link->Frames()[0]);

    // The three frames cover an ordinary payload, a header with nothing after it, and 1420 bytes,
    // the largest payload the client accepts.
    const std::vector<Frame> sent = {{3, Pattern(100, 2)}, {20, {}}, {16, Pattern(1420, 3)}};
    ASSERT_TRUE(link->SendFrames(sent));
    ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= 3; }));
    ExpectFramesEqual(sent);
}

TEST_F(QVConnectionTest, TransmitPacketsSendsTheFramesBackToBackInListOrder) {
    OpenAndAccept();
    const Bytes a = Pattern(40, 4), c = Pattern(300, 5);
    const tQVNetHeader ha = Header(8, 40), hb = Header(13, 0), hc = Header(3, 300);
    ASSERT_TRUE(conn->TransmitPackets(2, {{&ha, a.data()}, {&hb, nullptr}, {&hc, c.data()}}));
    // The raw stream is compared, not parsed frames, so stray bytes between the frames would show.
    // With 6 header bytes each, the frames take 46, 6 and 306 bytes, 358 together.
    const Bytes expected = gameserver::EncodeFrames({{8, a}, {13, {}}, {3, c}});
    ASSERT_TRUE(link->WaitForBytes(expected.size(), 5s));
    EXPECT_EQ(link->Received(), expected);
}

TEST_F(QVConnectionTest, RebuildsFramesWrittenOneByteAtATime) {
    OpenAndAccept();
    const std::vector<Frame> sent = {{1, {}}, {2, Pattern(3, 6)}, {3, Pattern(6, 7)}, {4, Pattern(25, 8)}, {5, {}}};
    const Bytes stream = gameserver::EncodeFrames(sent);
    // The encoded stream is 64 bytes long, and cutting it at offsets 1 to 63 makes each byte a
    // write of its own. Cuts thus fall inside the type, inside the size, inside payloads and
    // exactly between frames. The 1 ms pause gives the client a chance to read the pieces
    // separately.
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i)
        everyByte.push_back(i);
    ASSERT_TRUE(link->SendSplit(stream, everyByte, 1ms));
    ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= sent.size(); }));
    ExpectFramesEqual(sent);
}

TEST_F(QVConnectionTest, RebuildsALargestFrameSplitInHeaderAndPayload) {
    OpenAndAccept();
    // The encoded frame is 1426 bytes. The cuts at 2, 6, 7 and 700 give writes of 2, 4, 1, 693 and
    // 726 bytes, so the type, the size and the first payload byte each come alone.
    const Frame big{16, Pattern(1420, 9)};
    // 2 + 4 header bytes, then the payload in three uneven pieces.
    ASSERT_TRUE(link->SendSplit(gameserver::EncodeFrame(big), {2, 6, 7, 700}, 5ms));
    ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= 1; }));
    ExpectFramesEqual({big});
}

TEST_F(QVConnectionTest, RebuildsManyFramesFromOneWrite) {
    OpenAndAccept();
    std::vector<Frame> sent;
    // Payload sizes run from 0 to 1393 bytes (i = 199 gives 199 * 7), with each fifth frame empty,
    // so the ends of the client's reads can fall anywhere in a frame. At five frames per step the
    // client needs at least 40 steps to deliver them all, the later ones without any new bytes
    // from the server.
    for (int i = 0; i < 200; ++i)
        sent.push_back({static_cast<uint16_t>(i), Pattern(static_cast<size_t>(i % 5 == 0 ? 0 : i * 7 % 1421), i)});
    ASSERT_TRUE(link->SendFrames(sent));
    ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= sent.size(); }));
    ExpectFramesEqual(sent);
}

TEST_F(QVConnectionTest, OnReceivePacketMayTransmitOnTheSameConnection) {
    // As the engine answers a ping on the network thread.
    owner.onFrame = [](CQVConnection* c, tQVNetHeader* h, unsigned char* data) {
        const tQVNetHeader reply = Header(9, h->dataSize);
        c->TransmitPacket(2, &reply, data);
    };
    // The hook is in place before the network thread starts, because no lock guards onFrame. The
    // reply also requires that the connection holds no lock TransmitPacket needs while it calls
    // OnReceivePacket; otherwise the network thread would block on itself.
    OpenAndAccept();
    const Frame ping{8, Pattern(40, 10)};
    ASSERT_TRUE(link->SendFrame(ping));
    ASSERT_TRUE(link->WaitForFrames(1, 5s));
    EXPECT_EQ(link->Frames()[0], (Frame{9, ping.payload})) << Describe(link->Frames()[0]);
}

// ------------------------------------------------------- protocol errors

TEST_F(QVConnectionTest, DataSizeAboveLimitEndsTheConnectionCleanly) {
    struct Case {
        uint32_t size;
        bool delivered;
    };
    // 1420 is the last size allowed and 1421 the first refused. The two large values are negative
    // when read as signed 32-bit numbers and would slip through a signed "greater than 1420" test.
    const Case cases[] = {{1420, true}, {1421, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("data size " + std::to_string(c.size));
        // The owner and the log live across all four cases, so each case compares with the counts
        // taken before it.
        const size_t framesBefore = owner.FrameCount();
        const size_t endsBefore = owner.EndCount();
        const size_t badBefore = log.Count("STATE_ACTIVE Bad data size in header. STATE_DISCONNECT");
        {
            std::lock_guard<std::mutex> hold(owner.lock);
            // OpenAndAccept() waits for a non-empty result list and reads its first entry. A
            // result left from the previous case would satisfy it before this connection is up.
            owner.results.clear();
        }
        OpenAndAccept();
        const Frame good{5, Pattern(10, 11)};
        Bytes stream = gameserver::EncodeFrame(good);
        const Bytes header = gameserver::EncodeHeader(3, c.size);
        stream.insert(stream.end(), header.begin(), header.end());
        // The same 1420 bytes follow each header. For size 1420 they complete a second frame; for
        // the other sizes they are data behind a refused header and must not reach the owner. The
        // good frame in front has to be delivered in either case.
        const Bytes some = Pattern(1420, 12);
        stream.insert(stream.end(), some.begin(), some.end());
        ASSERT_TRUE(link->Send(stream));

        if (c.delivered) {
            ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= framesBefore + 2; }));
            EXPECT_EQ(owner.frames.back().payload.size(), 1420u);
            EXPECT_EQ(owner.EndCount(), endsBefore);
        } else {
            ASSERT_TRUE(owner.WaitFor([&] { return owner.endTimes.size() > endsBefore; }));
            EXPECT_TRUE(link->WaitForPeerClose(5s)) << "client did not close its socket";
            // A second end call or an extra frame would come a little later, so the counts are
            // read after a short pause.
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(owner.FrameCount(), framesBefore + 1) << "only the good frame is delivered";
            EXPECT_EQ(owner.EndCount(), endsBefore + 1);
            EXPECT_EQ(log.Count("STATE_ACTIVE Bad data size in header. STATE_DISCONNECT"), badBefore + 1);
            EXPECT_TRUE(conn->IsStopRequested());
        }
        conn->Close();
        conn.reset();
        link->Close();
    }
}

// The close can reach the client together with the last data. Frames already on their way must
// still be delivered before the end is reported, and the end must be reported once.
TEST_F(QVConnectionTest, PeerCloseDeliversWhatCameBeforeAndEndsOnce) {
    OpenAndAccept();
    const std::vector<Frame> sent = {{1, Pattern(50, 13)}, {2, {}}, {3, Pattern(900, 14)}};
    ASSERT_TRUE(link->SendFrames(sent));
    link->Close();
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.endTimes.empty(); }));
    ExpectFramesEqual(sent);
    // Leaves time for a wrong second end call to show up before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(owner.EndCount(), 1u);
    EXPECT_EQ(log.Count("CQVConnection::ReceiveData(): socket disconnected"), 1u);
    EXPECT_EQ(log.Count("QVConnection::NetworkThreadProc() : STATE_DISCONNECT : stopping thread"), 1u);
    EXPECT_TRUE(conn->IsStopRequested());
}

TEST_F(QVConnectionTest, RefusedConnectIsReportedAsAFailure) {
    owner.answer = false; // give up at once if the connect fails inside CreateOutSocket
    conn = std::make_unique<CQVConnection>();
    conn->m_pReceiver = &owner;
    conn->m_pConnStatus = &owner;
    // No one listens on this port, so the system refuses the connection.
    const std::string port = std::to_string(gameserver::FindFreeLoopbackPort());
    conn->SetupConnection(QV_CONN_OUT, 1, "127.0.0.1", port.c_str());
    ASSERT_TRUE(conn->Open());
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.results.empty(); }));
    const auto start = Clock::now();
    // A stop request makes no sink call that WaitFor could wake on, so the flag is polled, for at
    // most five seconds.
    while (!conn->IsStopRequested() && MsSince(start) < 5000)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(conn->IsStopRequested());
    std::lock_guard<std::mutex> hold(owner.lock);
    // A refusal may show while the socket is created or only later, once the connect completes.
    // The test accepts either path but checks each recorded result.
    for (const auto& r : owner.results)
        EXPECT_FALSE(r.connected) << "a refused connect was reported as connected";
}

// ----------------------------------------------- priorities and step limits

TEST_F(QVConnectionTest, SendsAtMostFivePacketsPerStepHighestQueueFirst) {
    // With no thread running, nothing leaves until the test steps, so all seven packets are queued
    // before the first send.
    StepUntilActive();
    std::vector<Frame> high;
    for (int i = 0; i < 6; ++i) {
        high.push_back({static_cast<uint16_t>(100 + i), Pattern(20, i)});
        const tQVNetHeader h = Header(high.back().type, 20);
        ASSERT_TRUE(conn->TransmitPacket(2, &h, high.back().payload.data()));
    }
    const Frame low{50, Pattern(30, 20)};
    const tQVNetHeader hl = Header(50, 30);
    ASSERT_TRUE(conn->TransmitPacket(0, &hl, low.payload.data()));
    EXPECT_EQ(conn->GetSizeOfTransmitQue(2), 6);
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 1);

    conn->NetworkThreadStep();
    // Five sent, the sixth taken as the current packet, queue 0 untouched.
    EXPECT_EQ(conn->GetSizeOfTransmitQue(2), 0);
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 1);
    ASSERT_TRUE(link->WaitForFrames(5, 5s));

    // The second step sends the sixth packet, held over as the current one, and then the packet
    // from queue 0. That is two of the five allowed, seven frames in all.
    conn->NetworkThreadStep();
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 0);
    ASSERT_TRUE(link->WaitForFrames(7, 5s));
    std::vector<Frame> expected = high;
    expected.push_back(low);
    EXPECT_EQ(link->Frames(), expected);
}

TEST_F(QVConnectionTest, DeliversAtMostFiveFramesPerStep) {
    conn = MakeClient();
    conn->SetPollTimeouts(5000, 5000); // the step waits for the bytes instead of timing out
    for (int i = 0; i < 20 && conn->GetState() != STATE_ACTIVE; ++i)
        conn->NetworkThreadStep();
    ASSERT_EQ(conn->GetState(), STATE_ACTIVE);
    link = server.WaitForConnection(5s);
    ASSERT_NE(link, nullptr);

    // Empty frames count against the limit like any other.
    const std::vector<Frame> sent = {{1, {}}, {2, Pattern(3, 1)}, {3, {}}, {4, {}}, {5, Pattern(9, 2)},
                                     {6, {}}, {7, Pattern(1, 3)}};
    ASSERT_TRUE(link->SendFrames(sent));
    conn->NetworkThreadStep();
    EXPECT_EQ(owner.FrameCount(), 5u);
    // Frames 6 and 7 come out in this step although the server sends nothing more. Stopping at the
    // limit must not lose frames that have already arrived.
    conn->NetworkThreadStep();
    ExpectFramesEqual(sent);
}

TEST_F(QVConnectionTest, HalfSentPacketFinishesBeforeAHigherPriorityOne) {
    StepUntilActive();
    // While the server does not read, its receive buffer fills and then the client's send buffer,
    // so the client can write only part of the packet.
    link->PauseReading();
    // Far more than the socket buffers hold, so it stops part way.
    const uint32_t bigSize = 16u * 1024u * 1024u;
    const Bytes big = Pattern(bigSize, 21);
    const tQVNetHeader hb = Header(3, bigSize);
    ASSERT_TRUE(conn->TransmitPacket(0, &hb, big.data()));
    for (int i = 0; i < 3; ++i)
        conn->NetworkThreadStep();
    // A packet leaves its queue when it becomes the current one, not when its last byte is sent,
    // so a length of 0 here means that sending has begun.
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 0) << "the large packet should be current";

    const Frame urgent{8, Pattern(40, 22)};
    const tQVNetHeader hu = Header(8, 40);
    ASSERT_TRUE(conn->TransmitPacket(2, &hu, urgent.payload.data()));
    link->ResumeReading();
    ASSERT_TRUE(StepUntil([&] { return link->Frames().size() >= 2; }));
    const auto frames = link->Frames();
    // The header gives only a length, so bytes of another packet in the middle would be taken for
    // payload and break the stream from there on. Priority therefore decides only which packet
    // starts next.
    EXPECT_EQ(frames[0].type, 3);
    EXPECT_TRUE(frames[0].payload == big) << "large packet corrupted";
    EXPECT_EQ(frames[1], urgent) << Describe(frames[1]);
    EXPECT_FALSE(link->ParseFailed());
}

TEST_F(QVConnectionTest, FullQueueDropsNewPacketsAndTheOtherQueuesGoOn) {
    StepUntilActive();
    EXPECT_EQ(conn->GetTransmitQueueLimit(), 500) << "the engine's TransmitBufferMax default";
    conn->SetTransmitQueueLimit(0);
    EXPECT_EQ(conn->GetTransmitQueueLimit(), 500) << "no setting leaves a queue unbounded or closed";
    conn->SetTransmitQueueLimit(3);

    std::vector<Frame> low;
    for (int i = 0; i < 5; ++i) {
        low.push_back({static_cast<uint16_t>(60 + i), Pattern(10, 40 + i)});
        const tQVNetHeader h = Header(low.back().type, 10);
        // With a limit of 3, packets 0 to 2 are taken and 3 and 4 refused. The queue keeps its
        // oldest packets and turns away the new ones.
        EXPECT_EQ(conn->TransmitPacket(0, &h, low.back().payload.data()), i < 3) << "packet " << i;
    }
    const tQVNetHeader h6 = Header(66, 10);
    EXPECT_FALSE(conn->TransmitPackets(0, {{&h6, low[0].payload.data()}})) << "TransmitPackets keeps the bound too";
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 3);
    // Two refusals from the loop and one from TransmitPackets make three drops, yet the log holds
    // one message: it is written when the queue starts dropping, not for each packet.
    EXPECT_EQ(conn->GetDroppedTransmitPackets(0), 3u);
    EXPECT_EQ(log.Count("QVConnection::TransmitPacket() queue 0 full (3 packets): dropping packets"), 1u)
        << log.Dump();

    // A higher queue is not held back by the full one, and leaves first.
    const Frame urgent{9, Pattern(40, 50)};
    const tQVNetHeader hu = Header(9, 40);
    ASSERT_TRUE(conn->TransmitPacket(2, &hu, urgent.payload.data()));
    // Four frames are the urgent one and the three that were kept. Frames 63 and 64 were refused
    // and do not appear.
    ASSERT_TRUE(StepUntil([&] { return link->Frames().size() >= 4; }));
    EXPECT_EQ(conn->GetSizeOfTransmitQue(0), 0);

    // Drained, the queue takes packets again and says how many it dropped.
    const Frame later{70, Pattern(10, 60)};
    const tQVNetHeader hl = Header(70, 10);
    // The queue has room again since the steps above, but the message with the number of drops is
    // written only when a packet is accepted, which happens here.
    ASSERT_TRUE(conn->TransmitPacket(0, &hl, later.payload.data()));
    EXPECT_EQ(log.Count("QVConnection::TransmitPacket() queue 0 takes packets again, 3 dropped while full"), 1u)
        << log.Dump();
    ASSERT_TRUE(StepUntil([&] { return link->Frames().size() >= 5; }));
    const std::vector<Frame> expected = {urgent, low[0], low[1], low[2], later};
    EXPECT_EQ(link->Frames(), expected);
}

// ------------------------------------------------------- wake-ups and stop

TEST_F(QVConnectionTest, QueuedFrameWakesTheNetworkThreadAtOnce) {
    conn = MakeClient();
    // With polls this long only the wake-up can move the frame in time.
    conn->SetPollTimeouts(10000, 10000);
    ASSERT_TRUE(conn->Open());
    link = server.WaitForConnection(5s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.results.empty(); }));
    std::this_thread::sleep_for(100ms); // the thread is inside its long poll now

    const Bytes input = Pattern(16, 23);
    const tQVNetHeader h = Header(7, 16);
    ASSERT_TRUE(conn->TransmitPacket(1, &h, input.data()));
    // Three seconds lie well below the 10 second poll, so the frame can arrive in time only if
    // TransmitPacket interrupts the wait. The same reasoning holds for Close() below.
    EXPECT_TRUE(link->WaitForFrames(1, 3s)) << "frame waited out the poll";

    const auto start = Clock::now();
    conn->Close();
    EXPECT_LT(MsSince(start), 3000) << "Close waited out the poll";
}

// Voluntary context switches of this process's threads named `name`
// (summed), from /proc; -1 when there is none.
long ThreadSwitches(const char* name) {
    long total = -1;
    DIR* d = opendir("/proc/self/task");
    if (d == nullptr)
        return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string line;
        // A thread can end between the directory listing and the open. Its file then yields no
        // line and the thread is skipped.
        if (!std::getline(comm, line) || line != name)
            continue;
        std::ifstream status(task + "/status");
        // rfind with position 0 matches only at the start of the line, so the
        // "nonvoluntary_ctxt_switches:" line is not counted. The prefix is 24 characters long, and
        // strtol skips the white space before the number. Several threads of the same name are
        // added up, starting from 0 instead of -1.
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total = (total < 0 ? 0 : total) + std::strtol(line.c_str() + 24, nullptr, 10);
    }
    closedir(d);
    return total;
}

TEST_F(QVConnectionTest, AnIdleConnectionSleepsInItsPoll) {
    // An ASSERT inside a helper returns only from that helper. The wrapper ends the test as well,
    // before link is used without a connection.
    ASSERT_NO_FATAL_FAILURE(OpenAndAccept());
    std::this_thread::sleep_for(100ms);
    // The baseline is taken after a pause, so the wake-ups of connecting are not counted. Linux
    // keeps at most 15 characters of a thread name, and this one has 13.
    const long before = ThreadSwitches("CQVConnection");
    ASSERT_GE(before, 0) << "no network thread";
    std::this_thread::sleep_for(1s);
    const long switches = ThreadSwitches("CQVConnection") - before;
    // Data, a queued frame or a stop ends the poll; nothing else should.
    EXPECT_LE(switches, 5) << switches << " wake-ups in a second without traffic";

    const Bytes input = Pattern(16, 29);
    const tQVNetHeader h = Header(7, 16);
    ASSERT_TRUE(conn->TransmitPacket(1, &h, input.data()));
    // Shows that the quiet thread was asleep and not stuck: a queued frame still gets it going.
    EXPECT_TRUE(link->WaitForFrames(1, 3s)) << "the queued frame waited out the poll";
}

// No peer connects here, so the listening thread has nothing to wake it but Close(), which must
// break a 10 second wait.
TEST_F(QVConnectionTest, CloseEndsAListeningConnectionInsideItsWait) {
    conn = std::make_unique<CQVConnection>();
    conn->m_pNewConnection = &owner;
    conn->SetPollTimeouts(10000, 10000);
    const std::string port = std::to_string(gameserver::FindFreeLoopbackPort());
    conn->SetupConnection(QV_CONN_LISTEN, 1, "127.0.0.1", port.c_str());
    ASSERT_TRUE(conn->Open());
    std::this_thread::sleep_for(100ms);
    const auto start = Clock::now();
    conn->Close();
    EXPECT_LT(MsSince(start), 3000);
}

// ---------------------------------------------------- retries and timings

TEST_F(QVConnectionTest, FailedSocketCreationRetriesAfter1021msWhileTheSinkAgrees) {
    struct Case {
        const char* name;
        const char* host;
        const char* service;
        int socketType;
        bool sink;
        bool answer;
        unsigned wait;
        bool stops;
        const char* message;
    };
    // A failed socket creation asks the sink whether to go on. An answer of true gives a wait of
    // 1021 ms, and so does having no sink at all; false gives a wait of 0 and a stop request. The
    // bad address, service and type rows fail before any lookup, with a message of their own.
    const Case cases[] = {
        {"unknown service", "127.0.0.1", "no-such-service-name", 1, true, true, 1021, false, "getaddrinfo() failed"},
        {"sink gives up", "127.0.0.1", "no-such-service-name", 1, true, false, 0, true, "Retry not set, so aborting"},
        {"no sink", "127.0.0.1", "no-such-service-name", 1, false, true, 1021, false, "getaddrinfo() failed"},
        {"empty host", "", "80", 1, true, true, 1021, false, "CreateOutSocket() bad parameters"},
        {"empty service", "127.0.0.1", "", 1, true, true, 1021, false, "CreateOutSocket() bad parameters"},
        {"bad socket type", "127.0.0.1", "80", 3, true, true, 1021, false, "CreateOutSocket() bad parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner sink;
        sink.answer = c.answer;
        CQVConnection connection;
        if (c.sink)
            connection.m_pConnStatus = &sink;
        connection.SetupConnection(QV_CONN_OUT, c.socketType, c.host, c.service);
        const size_t failedBefore = log.Count("CreateOutSocket() failed");
        const size_t messageBefore = log.Count(c.message);
        // The step returns the milliseconds to wait before the next one and does not sleep itself,
        // so the test reads the wait instead of sitting through it.
        EXPECT_EQ(connection.NetworkThreadStep(), c.wait);
        EXPECT_EQ(connection.GetState(), STATE_INITIAL);
        EXPECT_EQ(connection.IsStopRequested(), c.stops);
        EXPECT_EQ(log.Count("CreateOutSocket() failed"), failedBefore + 1);
        EXPECT_EQ(log.Count(c.message), messageBefore + 1);
        // One failure is reported exactly once. In the row without a sink the recorder is not
        // connected and has to stay empty.
        ASSERT_EQ(sink.results.size(), c.sink ? 1u : 0u);
        if (c.sink) {
            EXPECT_FALSE(sink.results[0].connected);
        }
    }
}

TEST_F(QVConnectionTest, UnresolvableServerIsTriedAgainAbout1021msLater) {
    conn = std::make_unique<CQVConnection>();
    conn->m_pConnStatus = &owner;
    conn->SetupConnection(QV_CONN_OUT, 1, "127.0.0.1", "no-such-service-name");
    ASSERT_TRUE(conn->Open());
    // Two results are needed to measure the time between two attempts. The limits below are wider
    // than 1021 ms, as the clock is read inside callbacks and a busy machine may start the thread
    // late.
    ASSERT_TRUE(owner.WaitFor([&] { return owner.results.size() >= 2; }, 5s));
    const long gap = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(owner.results[1].when - owner.results[0].when).count());
    EXPECT_GE(gap, 1000) << "retry came too early";
    EXPECT_LE(gap, 3000) << "retry came too late";
    EXPECT_FALSE(owner.results[1].connected);
    conn->Close();
}

TEST_F(QVConnectionTest, DisconnectWithRetryStartsAgainAfter497ms) {
    StepUntilActive(true);
    link->Close();
    ASSERT_TRUE(StepUntil([&] { return conn->GetState() == STATE_DISCONNECT; }, 200));
    // StepUntil() stopped as soon as the state was STATE_DISCONNECT, before a step had handled it.
    // This step does so: it reports the end, returns the 497 ms wait and goes back to
    // STATE_INITIAL without a stop request, because retry is set.
    EXPECT_EQ(conn->NetworkThreadStep(), 497u);
    EXPECT_EQ(conn->GetState(), STATE_INITIAL);
    EXPECT_FALSE(conn->IsStopRequested());
    EXPECT_EQ(owner.EndCount(), 1u);
    EXPECT_EQ(log.Count("Attempt to retry : STATE_DISCONNECT to STATE_INITIAL"), 1u);
    // The returned wait is only advice to whoever drives the steps, so the reconnect can follow at
    // once.
    ASSERT_TRUE(StepUntil([&] { return conn->GetState() == STATE_ACTIVE; }, 20));
    EXPECT_NE(server.WaitForConnection(5s), nullptr) << "no second connection";
}

TEST_F(QVConnectionTest, ReconnectDropsTheHalfSentPacketAndKeepsTheQueue) {
    // New connections start with the server not reading, set before the client opens, so the large
    // packet is sure to get stuck half way.
    server.SetStartPaused(true);
    conn = MakeClient(true);
    ASSERT_TRUE(conn->Open());
    link = server.WaitForConnection(5s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.results.empty(); }));

    const uint32_t bigSize = 16u * 1024u * 1024u;
    const Bytes big = Pattern(bigSize, 31);
    const tQVNetHeader hb = Header(3, bigSize);
    ASSERT_TRUE(conn->TransmitPacket(0, &hb, big.data()));
    const auto start = Clock::now();
    // The queue is empty once the thread has taken the large packet as its current one. A packet
    // queued after that waits behind it and is untouched when the connection breaks.
    while (conn->GetSizeOfTransmitQue(0) != 0 && MsSince(start) < 5000)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(conn->GetSizeOfTransmitQue(0), 0);
    std::this_thread::sleep_for(100ms); // part of it is in the socket buffers now
    const Frame queued{19, Pattern(25, 32)};
    const tQVNetHeader hq = Header(19, 25);
    ASSERT_TRUE(conn->TransmitPacket(1, &hq, queued.payload.data()));

    link->Close(); // unread data: the client's socket breaks
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.endTimes.empty(); }));
    auto second = server.WaitForConnection(5s);
    ASSERT_NE(second, nullptr) << "no reconnect";
    const long reconnectAfter = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - owner.endTimes[0]).count());
    // The bound is a little below 497 ms to leave room for timing differences between the threads.
    EXPECT_GE(reconnectAfter, 450) << "reconnect came before the 497 ms wait";
    // The second connection starts paused too and has to be told to read.
    second->ResumeReading();
    ASSERT_TRUE(second->WaitForFrames(1, 5s));
    std::this_thread::sleep_for(50ms);
    // The new stream holds the queued packet alone. If the rest of the large packet were sent
    // first, the server would read payload bytes as a header.
    EXPECT_EQ(second->Frames(), std::vector<Frame>{queued}) << "new stream must start with a whole frame";
    EXPECT_FALSE(second->ParseFailed());
    EXPECT_EQ(log.Count("dropping half-sent packet"), 1u);
    conn->Close();
}

// ------------------------------------------------------------ teardown

TEST_F(QVConnectionTest, DestroyingWithPacketsQueuedAndHalfSentFreesEverything) {
    server.SetStartPaused(true);
    OpenAndAccept();
    const uint32_t bigSize = 8u * 1024u * 1024u;
    const Bytes big = Pattern(bigSize, 41);
    const tQVNetHeader hb = Header(3, bigSize);
    ASSERT_TRUE(conn->TransmitPacket(0, &hb, big.data()));
    const auto start = Clock::now();
    while (conn->GetSizeOfTransmitQue(0) != 0 && MsSince(start) < 5000)
        std::this_thread::sleep_for(2ms);
    const Bytes small = Pattern(100, 42);
    const tQVNetHeader hs = Header(5, 100);
    // Ten small packets go to each queue, and the batch below adds one more buffer to queue 1. At
    // destruction there are thus packets waiting in all three queues besides the large one being
    // sent.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(conn->TransmitPacket(i % 3, &hs, small.data()));
    ASSERT_TRUE(conn->TransmitPackets(1, {{&hs, small.data()}, {&hs, small.data()}}));
    std::this_thread::sleep_for(50ms);

    conn.reset(); // no Close: the destructor stops the thread, frees and closes
    // A paused link may not notice the close while unread bytes lie in front of it. If the first
    // look finds nothing, the comma expression resumes reading and then waits up to five seconds.
    EXPECT_TRUE(link->WaitForPeerClose(0ms) || (link->ResumeReading(), link->WaitForPeerClose(5s)))
        << "socket left open by the destructor";
}

TEST_F(QVConnectionTest, DestroyingWithAFramePartlyReceivedFreesIt) {
    OpenAndAccept();
    // The header announces 1000 bytes but only 300 follow, so the connection is torn down while it
    // still waits for the other 700.
    Bytes partial = gameserver::EncodeHeader(5, 1000);
    const Bytes some = Pattern(300, 43);
    partial.insert(partial.end(), some.begin(), some.end());
    ASSERT_TRUE(link->Send(partial));
    std::this_thread::sleep_for(100ms);
    conn->Close();
    conn.reset();
    // An incomplete frame must not be handed over on close.
    EXPECT_EQ(owner.FrameCount(), 0u);
}

// --------------------------------------------------------------- queueing

TEST_F(QVConnectionTest, RefusesFramesItCannotQueue) {
    CQVConnection connection;
    // The array has 16 bytes while some rows claim about 2 or 4 GB, so a size must be refused
    // before anything is copied. The connection is not opened: queueing needs no thread and no
    // socket.
    const unsigned char data[16] = {};
    struct Case {
        const char* name;
        int queue;
        uint32_t size;
        const unsigned char* data;
    };
    // A frame takes 6 header bytes more than its payload. 0x7FFFFFFA is positive as a signed
    // number, but adding 6 gives 0x80000000, which is not, so the sum must be checked and not just
    // the size.
    const Case cases[] = {
        {"negative as signed", 1, 0x80000000u, data},
        {"size + 6 overflows", 1, 0x7FFFFFFAu, data},
        {"largest 32-bit size", 1, 0xFFFFFFFFu, data},
        {"no data", 1, 16, nullptr},
        {"queue below 0", -1, 16, data},
        {"queue above 2", 3, 16, data},
    };
    for (const Case& c : cases) {
        const tQVNetHeader h = Header(1, c.size);
        EXPECT_FALSE(connection.TransmitPacket(c.queue, &h, c.data)) << c.name;
        EXPECT_FALSE(connection.TransmitPackets(c.queue, {{&h, c.data}})) << c.name;
    }
    const tQVNetHeader ok = Header(1, 16);
    const tQVNetHeader huge = Header(1, 0x7FFFFFF0u);
    // Together past the limit though each alone would pass the sign test.
    EXPECT_FALSE(connection.TransmitPackets(0, {{&huge, data}, {&huge, data}}));
    EXPECT_FALSE(connection.TransmitPackets(0, {})) << "an empty buffer would break the send loop";
    for (int q = 0; q < 3; ++q)
        EXPECT_EQ(connection.GetSizeOfTransmitQue(q), 0) << "queue " << q;

    EXPECT_TRUE(connection.TransmitPacket(0, &ok, data));
    const tQVNetHeader empty = Header(2, 0);
    // Null data is fine when the size is 0, unlike the "no data" row above, which announces 16
    // bytes.
    EXPECT_TRUE(connection.TransmitPacket(2, &empty, nullptr));
    EXPECT_EQ(connection.GetSizeOfTransmitQue(0), 1);
    EXPECT_EQ(connection.GetSizeOfTransmitQue(2), 1);
    // A queue number out of range gives a length of 0.
    EXPECT_EQ(connection.GetSizeOfTransmitQue(7), 0);
}

// 300 and 20 characters go in, and 255 and 15 come back as terminated text. Longer input is cut
// without an error.
TEST(QVConnectionSetup, CutsAddressAndServiceToTheirCapacity) {
    CQVConnection connection;
    const std::string address(300, 'a');
    const std::string service = "12345678901234567890";
    connection.SetupConnection(QV_CONN_OUT, 1, address.c_str(), service.c_str());
    EXPECT_EQ(std::string(connection.GetAddress()), address.substr(0, 255));
    EXPECT_EQ(std::string(connection.GetService()), service.substr(0, 15));
    connection.SetupConnection(QV_CONN_OUT, 1, nullptr, nullptr);
    EXPECT_EQ(std::string(connection.GetAddress()), address.substr(0, 255)) << "null keeps the stored text";
    // Without other settings the owner data points to the connection itself and retry is off.
    EXPECT_EQ(connection.m_pOwnerData, &connection);
    EXPECT_FALSE(connection.m_bRetry);
}

// -------------------------------------------------------------- listening

int ConnectLoopback(uint16_t port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Each attempt uses a new socket, because POSIX leaves the state of a socket unspecified
        // after a failed connect. 200 attempts with 10 ms pauses give the listener about two
        // seconds; after that the result is -1. The caller closes the socket it gets.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = vltest::LoopbackAddress(port);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return s;
        ::close(s);
        std::this_thread::sleep_for(10ms); // the listener is not up yet
    }
    return -1;
}

// Reads until `count` bytes arrived or the peer closed; bounded by time.
Bytes ReadSome(int s, size_t count, int timeoutMs, bool* closed = nullptr) {
    if (closed)
        *closed = false;
    Bytes got;
    const auto start = Clock::now();
    while (got.size() < count && MsSince(start) < timeoutMs) {
        pollfd p{s, POLLIN, 0};
        // The short poll lets the loop look at its deadline about every 20 ms even when nothing
        // arrives.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        unsigned char buf[4096];
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        // 0 means the peer closed in order and a negative value means an error; both count as
        // closed.
        if (n <= 0) {
            if (closed)
                *closed = true;
            break;
        }
        // A read takes up to 4096 bytes, so the result can be longer than count. Surplus bytes
        // then fail the caller's comparison instead of staying hidden.
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

TEST_F(QVConnectionTest, ListenerHandsOverAcceptedConnections) {
    conn = std::make_unique<CQVConnection>();
    conn->m_pNewConnection = &owner;
    const uint16_t port = gameserver::FindFreeLoopbackPort();
    const std::string portText = std::to_string(port);
    conn->SetupConnection(QV_CONN_LISTEN, 1, "127.0.0.1", portText.c_str());
    ASSERT_TRUE(conn->Open());

    const int peer = ConnectLoopback(port);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.accepted.empty(); }));
    CQVConnection* in = owner.accepted[0];
    EXPECT_EQ(in->GetKind(), QV_CONN_IN);
    EXPECT_EQ(std::string(in->GetAddress()), "127.0.0.1");
    EXPECT_NE(std::string(in->GetService()), "");
    // The accepted connection is idle until it is opened, so its receiver is set first and no
    // early frame is lost. The owner deletes it later; the test must not.
    in->m_pReceiver = &owner;
    ASSERT_TRUE(in->Open());

    const Bytes frame = gameserver::EncodeFrame({4, Pattern(33, 51)});
    // MSG_NOSIGNAL turns a broken connection into an error result instead of a SIGPIPE that would
    // end the whole test program.
    ASSERT_EQ(::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.frames.empty(); }));
    EXPECT_EQ(owner.frames[0].payload, Pattern(33, 51));

    const Bytes reply = Pattern(12, 52);
    const tQVNetHeader h = Header(9, 12);
    ASSERT_TRUE(in->TransmitPacket(2, &h, reply.data()));
    // 18 bytes are the 6 header bytes and the 12 of the reply.
    EXPECT_EQ(ReadSome(peer, 18, 5000), gameserver::EncodeFrame({9, reply}));
    ::close(peer);
    conn->Close();
}

TEST_F(QVConnectionTest, ListenerWithoutSinkClosesAcceptedConnections) {
    conn = std::make_unique<CQVConnection>();
    const uint16_t port = gameserver::FindFreeLoopbackPort();
    const std::string portText = std::to_string(port);
    conn->SetupConnection(QV_CONN_LISTEN, 1, "127.0.0.1", portText.c_str());
    ASSERT_TRUE(conn->Open());
    const int peer = ConnectLoopback(port);
    ASSERT_GE(peer, 0);
    bool closed = false;
    // With no sink to take the accepted connection, the peer must see a close without a single
    // byte before it.
    EXPECT_TRUE(ReadSome(peer, 1, 5000, &closed).empty());
    EXPECT_TRUE(closed) << "accepted socket left open";
    const auto start = Clock::now();
    // The peer can see the close before the message is in the log, so the log is polled before the
    // exact count is checked.
    while (log.Count("STATE_LISTENING no connection sink") == 0 && MsSince(start) < 5000)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(log.Count("STATE_LISTENING no connection sink"), 1u);
    ::close(peer);
    conn->Close();
}

} // namespace
