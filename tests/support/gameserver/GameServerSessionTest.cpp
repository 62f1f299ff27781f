// The session layer of the test peer against hand-written wire bytes and a
// plain loopback socket: its own packet layouts, the identification answer
// naming its RTP port, and ping replies built from the request.

#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace gameserver;
using namespace std::chrono_literals;

// Each encoder is compared with bytes spelled out by hand, so a mistake shared by an encoder and
// its decoder still shows. Multi-byte fields go low byte first.
TEST(GameServerPacketsTest, LayoutsMatchTheWireBytes) {
    IdPacket id;
    id.entityType = 2;
    id.major = 2;
    id.minor = 3;
    id.patch = 0;
    id.mode = 0;
    id.rtpPort = 0x1F40;
    id.players = 4;
    // In mode 0 the two bytes after the mode byte carry rtpPort: 0x1F40 goes out as 0x40, 0x1F.
    // The player count closes the packet.
    EXPECT_EQ(EncodeId(id), (Bytes{2, 0, 2, 3, 0, 0, 0x40, 0x1F, 4}));
    id.mode = 1;
    id.parameter = 0xFF;
    // In mode 1 the same two bytes carry parameter instead. rtpPort is still set in the struct,
    // but it must not reach the wire.
    EXPECT_EQ(EncodeId(id), (Bytes{2, 0, 2, 3, 0, 1, 0xFF, 0, 4}));

    HelloPacket hello{5, 0x0102, 0x11223344, 0xAABBCCDD};
    // Every byte differs, so two swapped fields or a wrong byte order cannot compare equal by
    // chance.
    const Bytes helloBytes = {5, 0, 2, 1, 0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA};
    EXPECT_EQ(EncodeHello(hello), helloBytes);
    std::optional<HelloPacket> back = DecodeHello(helloBytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->own, 0x11223344u);
    EXPECT_EQ(back->echo, 0xAABBCCDDu);

    // Four bytes of frame, four of history and one of stream. FE FF FF FF reads as 0xFFFFFFFE,
    // which also shows that the top bit survives.
    const Bytes report = {0x05, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1};
    std::optional<FrameReport> r = DecodeFrameReport(report);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame, 5u);
    EXPECT_EQ(r->history, 0xFFFFFFFEu);
    EXPECT_EQ(r->stream, 1);
}

TEST(GameServerPacketsTest, SetupAndDataLayouts) {
    VideoSetup v;
    v.stream = 1;
    v.width = 320;
    v.height = 240;
    v.aspect = 1.5f; // 0x3FC00000
    v.rateNumerator = 60;
    v.rateDenominator = 1;
    // Width 320 is 0x0140, hence 0x40, 1. The aspect is sent as the raw bits of the float, low
    // byte first, and the method string ends with a zero byte.
    EXPECT_EQ(EncodeVideoSetup(v, "[I]"),
              (Bytes{1, 0, 0x40, 1, 0xF0, 0, 0, 0, 0xC0, 0x3F, 60, 0, 0, 0, 1, 0, 0, 0, '[', 'I', ']', 0}));
    AudioSetup a;
    a.stream = 2;
    a.channels = 2;
    a.bitsPerSample = 16;
    a.sampleRate = 48000;
    // The sample rate has only two bytes here: 48000 is 0xBB80, sent as 0x80, 0xBB.
    EXPECT_EQ(EncodeAudioSetup(a, ""), (Bytes{2, 0, 2, 16, 0x80, 0xBB, 0}));
    // The third value holds the flags. With 0x0002 the trailing 3 is dropped and the data follows
    // at once; with 0x0003 it is sent as two bytes before the data.
    EXPECT_EQ(EncodeAVPacket({7, 9, 0x0002, 3}, {0xAA}), (Bytes{7, 0, 9, 0, 2, 0, 0xAA})) << "no count without bit 0";
    EXPECT_EQ(EncodeAVPacket({7, 9, 0x0003, 3}, {}), (Bytes{7, 0, 9, 0, 3, 0, 3, 0}));
}

// A stream packet is whole only if its six-byte header fits and the size it declares is covered by
// the payload. A packet with no data still counts as whole. The last case declares 13 bytes but
// holds one, and the keep-alive is shorter than a header.
TEST(GameServerPacketsTest, StreamPacketsInRTPPayloads) {
    struct Case {
        Bytes payload;
        bool whole;
    } cases[] = {
        {EncodeStreamPacket(11, Bytes(12, 1)), true},
        {EncodeStreamPacket(3, {}), true},
        {{'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0}, false}, // priming: type 0x6161
        {Bytes(10, 'x'), false}, // probe
        {{'!'}, false}, // keep-alive
        {{11, 0, 13, 0, 0, 0, 1}, false}, // size beyond the payload
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeStreamPacket(c.payload).has_value(), c.whole) << Describe({0, c.payload});
}

// Runs the session behind a real server and talks to it through a bare socket, so the tests see
// the bytes a client would see. A fatal failure in SetUp skips the test body but not TearDown,
// which therefore has to cope with a half-built fixture.
class GameServerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        // Comes before the client connects, so the RTP port is settled by the time an
        // identification can ask for it. The offset of 2 makes the session pick a port whose
        // neighbour pair is free as well.
        ASSERT_TRUE(session.StartRTP(0, 2));
        ASSERT_EQ(session.RTPPort() % 2, 0) << "port " << session.RTPPort();
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.Port());
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    void TearDown() override {
        if (client >= 0)
            ::close(client);
        // The session goes first because it keeps a plain pointer to a link owned on the server's
        // side.
        session.Stop();
        server.Stop();
    }

    // Frames the client socket receives within the time-out.
    std::vector<Frame> ReadFrames(size_t count, std::chrono::milliseconds timeout) {
        // One parser serves all receives, so a frame split between two of them is joined. The
        // result can hold more than count frames when one receive brings several, and fewer on
        // time-out or close, so callers check the size.
        FrameParser parser;
        std::vector<Frame> out;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (out.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{client, POLLIN, 0};
            // Waits in slices of 50 ms so that the deadline is looked at again; the call can
            // overrun it by about one slice.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t buf[2048];
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            parser.Feed(buf, static_cast<size_t>(n), out);
        }
        return out;
    }

    GameServer server;
    // Declared after server and so destroyed before it, which keeps the link pointer inside the
    // session valid.
    GameServerSession session;
    int client = -1;
};

TEST_F(GameServerSessionTest, AnswersIdentificationWithItsRTPPortThenPings) {
    IdPacket id;
    id.entityType = 5;
    id.major = 2;
    id.minor = 3;
    id.mode = 1;
    id.players = 1;
    const Bytes frame = EncodeFrame({kPacketId, EncodeId(id)});
    ASSERT_EQ(::send(client, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));

    // Two frames are due because answerId and pingAfterId are both on by default.
    std::vector<Frame> got = ReadFrames(2, 3000ms);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got[0].type, kPacketId) << Describe(got[0]);
    std::optional<IdPacket> ours = DecodeId(got[0].payload);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->mode, 0);
    EXPECT_EQ(ours->rtpPort, session.RTPPort());
    // 2 is the session's own default, while the client sent 5; an answer that merely copied the
    // request would fail here.
    EXPECT_EQ(ours->entityType, 2);
    EXPECT_EQ(got[1].type, kPacketPingRequest) << Describe(got[1]);
    ASSERT_TRUE(session.ClientId());
    EXPECT_EQ(session.ClientId()->entityType, 5);
}

// No identification is sent first, so the reply is the first frame on the wire. The three times
// differ from one another, which exposes swapped echo fields.
TEST_F(GameServerSessionTest, PingReplyEchoesTheRequest) {
    PingPacket request;
    request.seconds = 11;
    request.microseconds = 22;
    request.milliseconds = 33;
    for (int i = 0; i < 16; ++i)
        request.opaque[i] = static_cast<uint8_t>(i + 1);
    const Bytes frame = EncodeFrame({kPacketPingRequest, EncodePing(request)});
    ASSERT_EQ(::send(client, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));

    std::vector<Frame> got = ReadFrames(1, 3000ms);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].type, kPacketPingReply);
    std::optional<PingPacket> reply = DecodePing(got[0].payload);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->echoSeconds, 11u);
    EXPECT_EQ(reply->echoMicroseconds, 22u);
    EXPECT_EQ(reply->echoMilliseconds, 33u);
    // Index 15 was filled with 15 + 1 = 16, so this checks that the opaque bytes are copied
    // through to the last one.
    EXPECT_EQ(reply->opaque[15], 16);
    EXPECT_EQ(session.PingRequestsAnswered(), 1u);
}

} // namespace
