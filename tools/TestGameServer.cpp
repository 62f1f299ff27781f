// vl_test_game_server: the bundled test game-server peer on loopback, for
// trying the client by hand or from the demo script. It listens for the
// client's TCP connection, answers its identification naming an RTP port,
// answers and sends pings, runs the hello handshake over RTP and, once the
// client has identified, announces a 320 x 240 video stream with a setup
// packet. It prints one line "LISTEN <tcp port> RTP <rtp port> OFFSET <n>"
// when ready (n: the local port offset the client must use on this host),
// then what it sees, and exits after the given time. It serves one client
// per run: the first connection that speaks is the session's; any other is
// refused (closed, with a line saying so), as the streams were set up for
// the first.
//
//   vl_test_game_server [--seconds N] [--port P] [--video WxH] [--save-clip FILE] [--audio]
//                       [--loss P] [--frame-loss P] [--duplicate P] [--reorder P] [--seed N]
//                       [--hud] [--cha-after S] [--input STYLE]
//   vl_test_game_server --help
//
// --video streams an H.264 clip of that size (made by ffmpeg with libx264 at
// start-up: baseline, an IDR with its parameter sets every 30 frames;
// repeated) at 30 frames a second instead of the plain setup: over TCP until
// the hello handshake is done, then over RTP. --save-clip writes that clip
// (Annex B, the access units in the order they are sent) to FILE, for a
// reference decode of what was streamed.
// --audio also streams sound: a stereo chirp at 48000 Hz coded with the Opus
// custom-mode encoder in 480-sample packets, two subframes to a frame, sent
// between the video frames over the same transport.
// --loss, --frame-loss, --duplicate and --reorder impair the video sent over
// RTP: the percentage of packets never sent, of frames lost whole, of packets
// sent twice and of packets swapped with their neighbour, drawn from --seed.
// At the end the server says how many frames it sent whole and chained to an
// IDR, which a client should all have shown.
// --hud defines two HUD items for player 0 once the client has identified, a
// countdown from 60 s titled "Time Left" and a score titled "Score", and
// sends both values once a second (the countdown down by 1000 ms, the score
// up by 10).
// --cha-after S sends the challenge's end as the game event
// {"event":"CHA","data":"\"score\":<score>"} S seconds after the client
// identified (in two parts, as games send long events).
// --input STYLE sends an input setup naming that control style after the
// identification. Whether or not it is given, every input event the client
// sends (over TCP and in the RTP input histories, decoded by the peer's own
// codec) is printed as "server: input p0 j0 +0x10", "server: input p0 start+"
// and so on, in the order a game would see them.
#include "engine/QVPackets.h"
#include "support/gameserver/AudioStream.h"
#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"
#include "support/gameserver/VideoStream.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The client binds the server's RTP number plus this on the same host.
constexpr int kClientPortOffset = 2;

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// An endless stereo chirp: left sweeps 300 -> 1200 Hz over two seconds, right
// an octave below; the phase runs on so the sweep restarts without a click.
class Chirp {
public:
    explicit Chirp(int rate) : m_rate(rate) {}
    std::vector<int16_t> Next(int frames) {
        std::vector<int16_t> pcm;
        pcm.reserve(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(m_sample % (2 * m_rate)) / m_rate;
            const double f = 300.0 + 450.0 * t;
            m_phase = std::fmod(m_phase + 2 * M_PI * f / m_rate, 4 * M_PI);
            pcm.push_back(static_cast<int16_t>(6000 * std::sin(m_phase)));
            pcm.push_back(static_cast<int16_t>(6000 * std::sin(m_phase / 2)));
            ++m_sample;
        }
        return pcm;
    }

private:
    int m_rate;
    long long m_sample = 0;
    double m_phase = 0;
};

const char kUsage[] = "usage: %s [--seconds N] [--port P] [--video WxH] [--save-clip FILE] [--audio]\n"
                      "       [--loss P] [--frame-loss P] [--duplicate P] [--reorder P] [--seed N]\n"
                      "       [--hud] [--cha-after S] [--input STYLE]\n"
                      "       %s --help\n";

const char kHelp[] =
    "\n"
    "A test game server on 127.0.0.1 for one client: it answers the client's identification and pings, runs\n"
    "the RTP hello handshake and streams what the options ask for, printing what it sees, then exits.\n"
    "\n"
    "  --seconds N       how long to run, 1 to 3600 seconds (default 30)\n"
    "  --port P          the TCP port to listen on, 0 to 65535 (default 0: any free port)\n"
    "  --video WxH       stream an H.264 clip of W x H pixels (16x16 to 1920x1080) at 30 frames a\n"
    "                    second, made by ffmpeg with libx264 at start-up; without it only a 320 x 240\n"
    "                    video setup is sent\n"
    "  --audio           also stream a stereo chirp (48000 Hz, Opus custom mode, 10 ms packets)\n"
    "  --loss P          percent (0 to 100, decimals allowed) of the RTP video packets never sent\n"
    "  --frame-loss P    percent of the video frames lost whole\n"
    "  --duplicate P     percent of the RTP video packets sent twice\n"
    "  --reorder P       percent of the RTP video packets swapped with their neighbour\n"
    "  --seed N          seed of the random impairments (a whole number, default 1)\n"
    "  --hud             define two HUD items for player 0, \"Time Left\" (a countdown from 60 s) and\n"
    "                    \"Score\", and update them once a second; the client shows them in a challenge\n"
    "                    or tournament session (challengeStyle=intro or tournament in the session request)\n"
    "  --cha-after S     send the challenge's end (game event CHA with the score) S seconds (0 to 3600)\n"
    "                    after the client identified\n"
    "  --input STYLE     send an input setup with this control style (0 to 11; default none, so the\n"
    "                    game takes no input): 0 nothing; 1, 2 digital joystick; 3 mouse cursor;\n"
    "                    4 analogue sticks and mouse; 5 analogue sticks; 6 analogue and digital sticks,\n"
    "                    mouse and keys; 7 keys only; 8, 9 digital joystick and keys; 10 mouse cursor\n"
    "                    and keys; 11 digital joystick, mouse cursor and keys\n"
    "  -h, --help        this text\n"
    "\n"
    "Once it listens it prints one line \"LISTEN <tcp port> RTP <rtp port> OFFSET <n>\": connect the\n"
    "client to 127.0.0.1:<tcp port>; on this host it must bind its RTP ports at the server's plus <n>\n"
    "(vl_headless_session and vortelune-dev: --rtp-port-offset <n>). Then every line starts \"server: \";\n"
    "each input event the client sends is printed as it is decoded, in the order a game would see it:\n"
    "\"server: input p0 k36+\" (player 0 pressed key 36, A; \"-\" released), \"server: input p0 j0 +0x10\"\n"
    "(joystick 0, button bit 0x10 pressed), \"server: input p0 start+\", \"server: input p0 a0=-32767\"\n"
    "(axis 0).\n"
    "\n"
    "It serves one client per run: the first connection that speaks is the session's, and any other is\n"
    "refused (closed at once, with a line \"server: refused another client\"); start the server again for\n"
    "another session. Exit status: 0 at the end of the time or on SIGTERM or SIGINT, 1 when it could not\n"
    "start, 2 for a bad command line.\n";

int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    std::fprintf(stderr, kUsage, program, program);
    std::fprintf(stderr, "(%s --help explains the options)\n", program);
    return 2;
}

// The options that take a value.
bool TakesValue(const char* option) {
    for (const char* name : {"--seconds", "--port", "--video", "--cha-after", "--input", "--loss", "--frame-loss",
                             "--duplicate", "--reorder", "--seed"})
        if (!std::strcmp(option, name))
            return true;
    return false;
}

bool ParsePercent(const char* text, double& fraction) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !(v >= 0.0 && v <= 100.0))
        return false;
    fraction = v / 100.0;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long seconds = 30, port = 0;
    int videoWidth = 0, videoHeight = 0;
    bool audio = false;
    bool hud = false;
    long chaAfter = -1;
    long inputStyle = -1;
    std::string clipFile;
    gameserver::ImpairmentOptions impairment;
    bool impaired = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(kUsage, argv[0], argv[0]);
            std::printf("%s", kHelp);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const bool hasValue = i + 1 < argc;
        if (TakesValue(argv[i]) && !hasValue)
            return Usage(argv[0], std::string("missing value after ") + argv[i]);
        if (!std::strcmp(argv[i], "--seconds") && hasValue) {
            seconds = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || seconds < 1 || seconds > 3600)
                return Usage(argv[0], "--seconds takes 1 to 3600");
        } else if (!std::strcmp(argv[i], "--port") && hasValue) {
            port = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || port < 0 || port > 65535)
                return Usage(argv[0], "--port takes 0 to 65535");
        } else if (!std::strcmp(argv[i], "--video") && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &videoWidth, &videoHeight) != 2 || videoWidth < 16 ||
                videoHeight < 16 || videoWidth > 1920 || videoHeight > 1080)
                return Usage(argv[0], "--video takes WxH, 16x16 to 1920x1080");
        } else if (!std::strcmp(argv[i], "--save-clip") && hasValue) {
            clipFile = argv[++i];
        } else if (!std::strcmp(argv[i], "--hud")) {
            hud = true;
        } else if (!std::strcmp(argv[i], "--cha-after") && hasValue) {
            chaAfter = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || chaAfter < 0 || chaAfter > 3600)
                return Usage(argv[0], "--cha-after takes 0 to 3600 seconds");
        } else if (!std::strcmp(argv[i], "--input") && hasValue) {
            inputStyle = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || inputStyle < 0 || inputStyle > 11)
                return Usage(argv[0], "--input takes a control style, 0 to 11");
        } else if (!std::strcmp(argv[i], "--audio")) {
            audio = true;
        } else if (!std::strcmp(argv[i], "--loss") && hasValue) {
            if (!ParsePercent(argv[++i], impairment.loss))
                return Usage(argv[0], "--loss takes a percentage, 0 to 100");
            impaired = true;
        } else if (!std::strcmp(argv[i], "--frame-loss") && hasValue) {
            if (!ParsePercent(argv[++i], impairment.frameLoss))
                return Usage(argv[0], "--frame-loss takes a percentage, 0 to 100");
            impaired = true;
        } else if (!std::strcmp(argv[i], "--duplicate") && hasValue) {
            if (!ParsePercent(argv[++i], impairment.duplicate))
                return Usage(argv[0], "--duplicate takes a percentage, 0 to 100");
            impaired = true;
        } else if (!std::strcmp(argv[i], "--reorder") && hasValue) {
            if (!ParsePercent(argv[++i], impairment.reorder))
                return Usage(argv[0], "--reorder takes a percentage, 0 to 100");
            impaired = true;
        } else if (!std::strcmp(argv[i], "--seed") && hasValue) {
            impairment.seed = std::strtoull(argv[++i], &end, 10);
            if (end == argv[i] || *end || argv[i][0] == '-')
                return Usage(argv[0], "--seed takes a number");
        } else if (argv[i][0] == '-') {
            return Usage(argv[0], std::string("unknown option ") + argv[i]);
        } else {
            return Usage(argv[0], std::string("unexpected argument '") + argv[i] + "' (the server takes only options)");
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
        o.profile = "baseline";
        o.x264Params = "aud=1:keyint=30:min-keyint=30:scenecut=0";
        gameserver::Bytes stream;
        if (!gameserver::MakeH264Clip(o, &stream)) {
            std::fprintf(stderr, "test game server: ffmpeg with libx264 could not make the clip\n");
            return 1;
        }
        clip = gameserver::SplitAccessUnits(stream);
        if (!clipFile.empty()) {
            FILE* out = std::fopen(clipFile.c_str(), "wb");
            bool written = out && std::fwrite(stream.data(), 1, stream.size(), out) == stream.size();
            if (out)
                written = std::fclose(out) == 0 && written;
            if (!written) {
                std::fprintf(stderr, "test game server: could not write the clip to %s\n", clipFile.c_str());
                return 1;
            }
        }
    }

    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::VideoStreamer streamer(session);
    if (impaired)
        streamer.SetImpairment(impairment);
    gameserver::AudioStreamer sound(session);
    if (audio && !sound.Encoder().Ok()) {
        std::fprintf(stderr, "test game server: the Opus custom-mode encoder could not be made\n");
        return 1;
    }
    const gameserver::AudioStreamOptions& soundOptions = sound.Encoder().Options();
    Chirp chirp(soundOptions.sampleRate);
    // Two 10 ms packets make one audio frame.
    constexpr unsigned kSubframes = 2;
    const auto audioFrameTime =
        std::chrono::microseconds(1000000LL * soundOptions.frameSize * kSubframes / soundOptions.sampleRate);
    bool audioSetupSent = false;
    size_t audioFramesSent = 0;
    auto lastAudio = std::chrono::steady_clock::now();
    uint16_t nextFrame = 1;
    size_t framesSent = 0;
    auto lastFrame = std::chrono::steady_clock::now();
    gameserver::ControlPeer control(session);
    gameserver::InputPeer input(session, gameserver::SessionOptions());
    if (inputStyle >= 0) {
        gameserver::InputSetup setup;
        setup.controlStyle = static_cast<uint16_t>(inputStyle);
        input.SetSetupOnIdentification(setup);
    }
    // One client per run: the streams are set up for the first client, so
    // the first connection to send a frame is the session's; the frames of
    // any other are dropped here, and the main loop closes it.
    std::atomic<const gameserver::FrameLink*> client{nullptr};
    const gameserver::FrameLink::FrameHandler serve = input.Handler(control.Handler(session.Handler()));
    server.SetFrameHandler([&client, serve](gameserver::FrameLink& link, const gameserver::Frame& frame) {
        const gameserver::FrameLink* first = nullptr;
        if (client.compare_exchange_strong(first, &link) || first == &link)
            serve(link, frame);
    });
    std::vector<std::shared_ptr<gameserver::FrameLink>> waiting; // accepted, not yet known as the client or not
    std::shared_ptr<gameserver::FrameLink> clientLink;
    size_t refused = 0;
    size_t inputEvents = 0;
    if (!server.Start(static_cast<uint16_t>(port)) || !session.StartRTP(0, kClientPortOffset)) {
        std::fprintf(stderr, "test game server: could not listen on loopback\n");
        return 1;
    }
    std::printf("LISTEN %u RTP %u OFFSET %d\n", server.Port(), session.RTPPort(), kClientPortOffset);
    std::fflush(stdout);

    bool identified = false, handshake = false, setupSent = false;
    // HUD items and the challenge's end, timed from the identification.
    bool hudDefined = false, chaSent = false;
    uint32_t hudTimeLeft = 60000, hudScore = 0;
    auto identifiedAt = std::chrono::steady_clock::now(), lastHUD = identifiedAt;
    size_t pings = 0, rtpPackets = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        while (std::shared_ptr<gameserver::FrameLink> link = server.WaitForConnection(0ms))
            waiting.push_back(std::move(link));
        for (auto link = waiting.begin(); link != waiting.end();) {
            const gameserver::FrameLink* const owner = client.load();
            if (owner == nullptr) {
                ++link; // nobody has spoken yet
            } else if (link->get() == owner) {
                clientLink = *link; // kept open until the end
                link = waiting.erase(link);
            } else {
                (*link)->Close();
                link = waiting.erase(link);
                ++refused;
                std::printf("server: refused another client (connection closed): this server serves one client per "
                            "run; start it again for another session\n");
            }
        }
        if (!identified && session.ClientId()) {
            identified = true;
            std::printf("server: client identified (entity type %u, %u player(s))\n",
                        static_cast<unsigned>(session.ClientId()->entityType),
                        static_cast<unsigned>(session.ClientId()->players));
            identifiedAt = std::chrono::steady_clock::now();
        }
        if (identified && hud && !hudDefined) {
            hudDefined = control.SendHUDSetup(0, 0, 2, "Time Left") && control.SendHUDSetup(0, 1, 3, "Score") &&
                         control.SendHUDValue(0, 0, hudTimeLeft) && control.SendHUDValue(0, 1, hudScore);
            if (hudDefined)
                std::printf("server: HUD items sent (a countdown and a score)\n");
            lastHUD = std::chrono::steady_clock::now();
        }
        if (hudDefined && std::chrono::steady_clock::now() - lastHUD >= 1s) {
            lastHUD += 1s;
            hudTimeLeft = hudTimeLeft >= 1000 ? hudTimeLeft - 1000 : 0;
            hudScore += 10;
            control.SendHUDValue(0, 0, hudTimeLeft);
            control.SendHUDValue(0, 1, hudScore);
        }
        if (identified && chaAfter >= 0 && !chaSent &&
            std::chrono::steady_clock::now() - identifiedAt >= std::chrono::seconds(chaAfter)) {
            const std::string event = "{\"event\":\"CHA\",\"data\":\"\\\"score\\\":" + std::to_string(hudScore) + "\"}";
            chaSent = control.SendGameEvent(0, event, 2);
            if (chaSent)
                std::printf("server: challenge end sent: %s\n", event.c_str());
        }
        if (identified && !setupSent && !clip.empty()) {
            const std::string method =
                "[I:[" + std::to_string(videoWidth) + "," + std::to_string(videoHeight) + ",1,3]][HD]";
            setupSent =
                streamer.SendSetup(0, static_cast<int16_t>(videoWidth), static_cast<int16_t>(videoHeight), method);
            if (setupSent)
                std::printf("server: H.264 video setup sent (%d x %d)\n", videoWidth, videoHeight);
            lastFrame = std::chrono::steady_clock::now();
        }
        // 30 frames a second, catching up after a late wake-up.
        while (setupSent && !clip.empty() && std::chrono::steady_clock::now() - lastFrame >= 33ms) {
            lastFrame += 33ms;
            streamer.SetTransport(session.ServerSideDone() && session.ClientAddressKnown()
                                      ? gameserver::VideoTransport::RTP
                                      : gameserver::VideoTransport::TCP);
            // The clip repeats from its first (key) frame.
            if (streamer.SendFrame(nextFrame, clip[framesSent % clip.size()]))
                ++framesSent;
            nextFrame = nextFrame == 65535 ? 1 : static_cast<uint16_t>(nextFrame + 1);
        }
        if (audio && identified && !audioSetupSent) {
            audioSetupSent = sound.SendSetup();
            if (audioSetupSent)
                std::printf("server: audio setup sent (%s)\n", sound.Encoder().DecodeMethod().c_str());
            lastAudio = std::chrono::steady_clock::now();
        }
        // Audio frames due since the last wake-up, after this round's video.
        while (audioSetupSent && std::chrono::steady_clock::now() - lastAudio >= audioFrameTime) {
            lastAudio += audioFrameTime;
            const bool overRTP = session.ServerSideDone() && session.ClientAddressKnown();
            const std::vector<gameserver::Bytes> packets =
                sound.Encoder().EncodeAll(chirp.Next(soundOptions.frameSize * static_cast<int>(kSubframes)));
            if (sound.SendPackets(packets, overRTP, kSubframes))
                ++audioFramesSent;
        }
        if (identified && !setupSent && clip.empty()) {
            tQVPacketScreenHeader setup;
            setup.width = 320;
            setup.height = 240;
            std::vector<uint8_t> payload;
            QVWriteVideoSetup(setup, "[I:[320,240,1,3]]", payload);
            setupSent = session.SendTCP(QV_PACKET_VIDEO_SETUP, payload);
            if (setupSent)
                std::printf("server: video setup sent (320 x 240)\n");
        }
        const size_t nowRtp = session.RTPPackets().size();
        if (rtpPackets == 0 && nowRtp > 0)
            std::printf("server: RTP packets arriving from the client\n");
        rtpPackets = nowRtp;
        if (!handshake && session.ServerSideDone()) {
            handshake = true;
            std::printf("server: hello handshake done on the server's side\n");
        }
        const std::vector<std::string> events = input.EventTexts();
        for (size_t e = inputEvents; e < events.size(); ++e)
            std::printf("server: input %s\n", events[e].c_str());
        inputEvents = events.size();
        const size_t nowPings = session.PingReplies().size();
        if (nowPings != pings)
            std::printf("server: ping reply %zu from the client\n", nowPings);
        pings = nowPings;
        std::fflush(stdout);
    }
    if (framesSent) {
        const gameserver::SentFrameLedger& ledger = streamer.Ledger();
        std::printf("server: %zu video frames sent: %zu whole and chained to an IDR (decodable), %zu damaged, %zu "
                    "lost whole; a client counts %llu packets lost\n",
                    framesSent, ledger.DecodableCount(), ledger.DamagedCount(), ledger.LostCount(),
                    static_cast<unsigned long long>(ledger.ExpectedLostPackets()));
    }
    if (audioFramesSent)
        std::printf("server: %zu audio frames sent (%zu packets)\n", audioFramesSent, audioFramesSent * kSubframes);
    if (refused)
        std::printf("server: %zu other client(s) refused\n", refused);
    std::printf("server: stopping (%zu RTP packets received)\n", rtpPackets);
    std::fflush(stdout);
    session.Stop();
    server.Stop();
    return 0;
}
