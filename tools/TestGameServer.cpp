// vl_test_game_server: the bundled test game-server peer on loopback, for
// trying the client by hand or from the demo script. It listens for the
// client's TCP connection, answers its identification naming an RTP port,
// answers and sends pings, runs the hello handshake over RTP and, once the
// client has identified, announces a 320 x 240 video stream with a setup
// packet. It prints one line "LISTEN <tcp port> RTP <rtp port> OFFSET <n>"
// when ready (n: the local port offset the client must use on this host),
// then what it sees, and exits after the given time.
//
//   vl_test_game_server [--seconds N] [--port P] [--video WxH]
//
// --video streams an H.264 clip of that size (made by ffmpeg with libx264 at
// start-up, repeated) at 30 frames a second instead of the plain setup: over
// TCP until the hello handshake is done, then over RTP.
#include "engine/QVPackets.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The client binds the server's RTP number plus this on the same host.
constexpr int kClientPortOffset = 2;

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

} // namespace

int main(int argc, char** argv) {
    long seconds = 30, port = 0;
    int videoWidth = 0, videoHeight = 0;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::strtol(argv[++i], &end, 10);
            if (*end || seconds < 1 || seconds > 3600) return 2;
        } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = std::strtol(argv[++i], &end, 10);
            if (*end || port < 0 || port > 65535) return 2;
        } else if (!std::strcmp(argv[i], "--video") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &videoWidth, &videoHeight) != 2 || videoWidth < 16 ||
                videoHeight < 16 || videoWidth > 1920 || videoHeight > 1080)
                return 2;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--port P] [--video WxH]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    std::vector<gameserver::Bytes> clip;
    if (videoWidth) {
        gameserver::ClipOptions o;
        o.width = videoWidth;
        o.height = videoHeight;
        o.frames = 60;
        gameserver::Bytes stream;
        if (!gameserver::MakeH264Clip(o, &stream)) {
            std::fprintf(stderr, "test game server: ffmpeg with libx264 could not make the clip\n");
            return 1;
        }
        clip = gameserver::SplitAccessUnits(stream);
    }

    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::VideoStreamer streamer(session);
    uint16_t nextFrame = 1;
    size_t framesSent = 0;
    auto lastFrame = std::chrono::steady_clock::now();
    server.SetFrameHandler(session.Handler());
    if (!server.Start(static_cast<uint16_t>(port)) || !session.StartRTP(0, kClientPortOffset)) {
        std::fprintf(stderr, "test game server: could not listen on loopback\n");
        return 1;
    }
    std::printf("LISTEN %u RTP %u OFFSET %d\n", server.Port(), session.RTPPort(), kClientPortOffset);
    std::fflush(stdout);

    bool identified = false, handshake = false, setupSent = false;
    size_t pings = 0, rtpPackets = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        if (!identified && session.ClientId()) {
            identified = true;
            std::printf("server: client identified (entity type %u, %u player(s))\n",
                        static_cast<unsigned>(session.ClientId()->entityType),
                        static_cast<unsigned>(session.ClientId()->players));
        }
        if (identified && !setupSent && !clip.empty()) {
            const std::string method =
                "[I:[" + std::to_string(videoWidth) + "," + std::to_string(videoHeight) + ",1,3]][HD]";
            setupSent = streamer.SendSetup(0, static_cast<int16_t>(videoWidth), static_cast<int16_t>(videoHeight), method);
            if (setupSent) std::printf("server: H.264 video setup sent (%d x %d)\n", videoWidth, videoHeight);
            lastFrame = std::chrono::steady_clock::now();
        }
        // 30 frames a second, catching up after a late wake-up.
        while (setupSent && !clip.empty() && std::chrono::steady_clock::now() - lastFrame >= 33ms) {
            lastFrame += 33ms;
            streamer.SetTransport(session.ServerSideDone() && session.ClientAddressKnown()
                                      ? gameserver::VideoTransport::RTP
                                      : gameserver::VideoTransport::TCP);
            // The clip repeats from its first (key) frame.
            if (streamer.SendFrame(nextFrame, clip[framesSent % clip.size()])) ++framesSent;
            nextFrame = nextFrame == 65535 ? 1 : static_cast<uint16_t>(nextFrame + 1);
        }
        if (identified && !setupSent && clip.empty()) {
            tQVPacketScreenHeader setup;
            setup.width = 320;
            setup.height = 240;
            std::vector<uint8_t> payload;
            QVWriteVideoSetup(setup, "[I:[320,240,1,3]]", payload);
            setupSent = session.SendTCP(QV_PACKET_VIDEO_SETUP, payload);
            if (setupSent) std::printf("server: video setup sent (320 x 240)\n");
        }
        const size_t nowRtp = session.RTPPackets().size();
        if (rtpPackets == 0 && nowRtp > 0) std::printf("server: RTP packets arriving from the client\n");
        rtpPackets = nowRtp;
        if (!handshake && session.ServerSideDone()) {
            handshake = true;
            std::printf("server: hello handshake done on the server's side\n");
        }
        const size_t nowPings = session.PingReplies().size();
        if (nowPings != pings) std::printf("server: ping reply %zu from the client\n", nowPings);
        pings = nowPings;
        std::fflush(stdout);
    }
    if (framesSent) std::printf("server: %zu video frames sent\n", framesSent);
    std::printf("server: stopping (%zu RTP packets received)\n", rtpPackets);
    std::fflush(stdout);
    session.Stop();
    server.Stop();
    return 0;
}
