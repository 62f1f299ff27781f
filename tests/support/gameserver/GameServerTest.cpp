// The test peer's own framing, checked against hand-written wire bytes, and
// its split and back-to-back sends seen from a plain loopback socket.

#include "support/gameserver/GameServer.h"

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

// A header is a two-byte type and a four-byte size, both low byte first. The size counts the
// payload alone: 2 for the frame {1, 2}, which takes eight bytes in all.
TEST(GameServerFrameTest, EncodesLittleEndianHeaders) {
    EXPECT_EQ(EncodeHeader(0x0102, 0x0A0B0C0D), (Bytes{0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(EncodeFrame({9, {1, 2}}), (Bytes{9, 0, 2, 0, 0, 0, 1, 2}));
}

// The stream is 4 headers of 6 bytes plus 301 payload bytes, 325 in all, and each cut from 0 to
// 325 is tried. The cuts fall inside headers, inside payloads and on frame borders, and the two
// end cuts feed one empty piece. The final frame has no payload, so it must come out as soon as
// its header is complete.
TEST(GameServerFrameTest, ParserRebuildsFramesFromAnyCut) {
    const std::vector<Frame> frames = {{1, {}}, {2, {7}}, {3, Bytes(300, 5)}, {4, {}}};
    const Bytes stream = EncodeFrames(frames);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameParser parser;
        std::vector<Frame> out;
        parser.Feed(stream.data(), cut, out);
        parser.Feed(stream.data() + cut, stream.size() - cut, out);
        EXPECT_EQ(out, frames) << "cut at " << cut;
        EXPECT_EQ(parser.Pending(), 0u) << "cut at " << cut;
    }
}

// The limit is 1000 and the header declares 1001. Only the header is fed, so the parser has to
// fail on the declared size without waiting for a payload.
TEST(GameServerFrameTest, ParserStopsOnAbsurdSize) {
    FrameParser parser(1000);
    std::vector<Frame> out;
    const Bytes h = EncodeHeader(1, 1001);
    parser.Feed(h.data(), h.size(), out);
    EXPECT_TRUE(parser.Failed());
    EXPECT_TRUE(out.empty());
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Connect(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// May return more than count bytes, since a receive takes whatever is there up to 512. Comparing
// the result with the expected bytes thus also catches surplus ones that arrived together. After 5
// s or a close it returns what it has.
Bytes ReadExactly(int s, size_t count) {
    Bytes got;
    const auto start = std::chrono::steady_clock::now();
    while (got.size() < count && std::chrono::steady_clock::now() - start < 5s) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buf[512];
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

TEST(GameServerTest, RecordsFramesAndSendsScriptedBytes) {
    GameServer server;
    // The seam later protocol layers use: answer each frame as it arrives.
    server.SetFrameHandler([](FrameLink& link, const Frame& f) {
        // The sum is an int, and brace initialisation would reject narrowing it without the cast.
        link.SendFrame({static_cast<uint16_t>(f.type + 1), f.payload});
    });
    ASSERT_TRUE(server.Start());
    const int s = Connect(server.Port());
    ASSERT_GE(s, 0);
    auto link = server.WaitForConnection(5s);
    ASSERT_NE(link, nullptr);

    const Bytes hello = EncodeFrame({8, {1, 2, 3}});
    ASSERT_EQ(::send(s, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    ASSERT_TRUE(link->WaitForFrames(1, 5s));
    EXPECT_EQ(link->Frames()[0], (Frame{8, {1, 2, 3}}));
    EXPECT_EQ(ReadExactly(s, 9), EncodeFrame({9, {1, 2, 3}}));

    const Bytes scripted = EncodeFrames({{1, {}}, {2, {4, 5}}});
    // The 14 bytes are a 6-byte frame and an 8-byte one. The cuts give pieces of 1, 6, 6 and 1
    // bytes: they fall inside the first header, one byte into the second, and between the last two
    // payload bytes.
    ASSERT_TRUE(link->SendSplit(scripted, {1, 7, 13}));
    EXPECT_EQ(ReadExactly(s, scripted.size()), scripted);
    EXPECT_FALSE(link->SendSplit(scripted, {9, 3})) << "decreasing cuts are refused";
    EXPECT_FALSE(link->SendSplit(scripted, {99})) << "a cut past the end is refused";
    ASSERT_TRUE(link->SendFrame({5, {6}}));
    EXPECT_EQ(ReadExactly(s, 7), EncodeFrame({5, {6}})) << "a refused split sends nothing";

    ::close(s);
    EXPECT_TRUE(link->WaitForPeerClose(5s));
    server.Stop();
}

} // namespace
