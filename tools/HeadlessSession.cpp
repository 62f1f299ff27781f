// vl_headless_session: runs the real client engine against a game server for
// a given time, without a window, and prints what a user of the client would
// want to know: the connection to the server, the server's identification,
// the RTP session on the port the server names and its hello handshake, the
// protocol the stream uses (TCP or RTP), ping round trips, the stream setups
// and the disconnect picture, then a summary.
//
//   vl_headless_session ADDRESS:PORT [--seconds N] [--rtp-port-offset N] [--log]
//                       [--png-every N --png-dir DIR] [--diagnostics]
//   vl_headless_session --help
//
// --help prints the usage and exits 0; an unknown option, a bad value or an
// address that is not ADDRESS:PORT prints the problem and the usage on
// standard error and exits 2, before any connection is tried. A session that
// cannot connect, or that the server ends before identifying itself (a
// refusal), ends at once with status 1; one that ran its time, or that the
// server ended after identifying itself, with 0.
//
// --png-every writes every Nth decoded picture as DIR/frame-NNNNN.png (the
// frame number), so what the client received can be looked at; the summary
// then gives frames submitted, decoded and lost and the decode times.
//
// --diagnostics prints the overlay's statistics line once a second (ping,
// bandwidth, frame rates, loss, health), with "-" for a figure that has no
// sample yet, and the diagnostics JSON record at the end, as the metrics
// thread would post it.
//
// With a session URL ("vortelune://...") in place of ADDRESS:PORT it runs
// the native session client instead (HeadlessNativeSession.cpp).
//
// --rtp-port-offset is the test-only seam for a server on the same host: the
// client's RTP ports become the server's number plus N. --log also prints
// the engine's own log lines of level IMPORTANT and above.
#include "coder/Coder.h"
#include "engine/QVEngineClient.h"
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "transport/QVConnection.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();
std::mutex g_printLock;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
    const double s = std::chrono::duration<double>(Clock::now() - g_start).count();
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> g(g_printLock);
    std::printf("[%7.3f s] %s\n", s, text);
    std::fflush(stdout);
}

// Turns the engine's own lines about the session into plain events; with
// --log it also passes every line through.
class SessionEvents : public QVLogDestination {
public:
    explicit SessionEvents(bool echo) : QVLogDestination(IMPORTANT, MAXIMUM, 0), m_echo(echo) {}
    void FlushLines(std::vector<std::string>& lines) override {
        for (const std::string& line : lines) {
            const size_t at = line.find("QVLog : ");
            const std::string msg = at == std::string::npos ? line : line.substr(at + 8);
            if (m_echo) {
                std::lock_guard<std::mutex> g(g_printLock);
                std::printf("    log: %s\n", msg.c_str());
            }
            int value = 0;
            if (std::sscanf(msg.c_str(), "Ping=%dms", &value) == 1) {
                ++pings;
                Say("Ping: %d ms round trip", value);
            } else if (msg.find("moving to STATE_ACTIVE") != std::string::npos) {
                Say("TCP: connected (protocol in use: TCP)");
            } else if (msg.find("STATE_CONNECTING connect failed") != std::string::npos) {
                Say("TCP: could not connect (%s)", msg.c_str() + msg.find("connect failed"));
            } else if (msg.rfind("ID from peer version", 0) == 0) {
                identified = true;
                Say("Server identified itself: %s", msg.c_str() + std::strlen("ID from "));
            } else if (msg.rfind("UDP to ", 0) == 0) {
                Say("RTP: opening the session %s", msg.c_str());
            } else if (msg == "Peer RTP handshake number received.") {
                Say("RTP: hello from the server received");
            } else if (msg == "RTP handshake successful from my side.") {
                Say("RTP: hello handshake complete");
            } else if (msg.find("Could not open RTP connection") != std::string::npos) {
                Say("RTP: the session could not be opened");
            }
        }
        lines.clear();
    }
    void LogDestinationDetails() override {}
    std::atomic<int> pings{0}; // written by the logging thread, read by main
    std::atomic<bool> identified{false}; // likewise

private:
    bool m_echo;
};

// A PNG of width x height RGBA pixels (colour type 6, 8 bits), with zlib.
bool WritePNG(const std::string& path, const uint8_t* rgba, unsigned width, unsigned height) {
    auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 3; i >= 0; --i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 4 + 1));
    for (unsigned y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba + static_cast<size_t>(y) * width * 4, rgba + static_cast<size_t>(y + 1) * width * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

class ConsoleDisplay : public CQVDisplayBase {
public:
    void SetFrameGeometry(unsigned width, unsigned height, float aspect) override {
        CQVDisplayBase::SetFrameGeometry(width, height, aspect);
        if (width != m_lastWidth || height != m_lastHeight)
            Say("Display: picture size %u x %u (aspect %.3f)", width, height, static_cast<double>(m_fAspect));
        m_lastWidth = width;
        m_lastHeight = height;
    }
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override {
        if (type == FRAME_TYPE_DISCONNECTED) {
            ++disconnectPictures;
            Say("Display: disconnect picture shown (%d x %d)", picture ? picture->GetInfo().width : 0,
                picture ? picture->GetInfo().height : 0);
            return;
        }
        if (frames++ == 0)
            Say("Display: first video frame");
        if (timing && picture) {
            // Ready for the decoder to decoded, on the engine's frame clock.
            const uint16_t f = static_cast<uint16_t>(picture->GetFrameNumber());
            const uint32_t ready = timing->GetLag(f, FRAME_READY_TO_SUBMIT);
            const uint32_t decoded = timing->GetLag(f, FRAME_DECODED);
            if (decoded >= ready) {
                decodeMsTotal += decoded - ready;
                decodeMsMax = std::max(decodeMsMax, decoded - ready);
                ++decodesTimed;
            }
        }
        // The picture is the coder's: it is written out during the call.
        if (pngEvery > 0 && picture && (frames - 1) % pngEvery == 0) {
            const CVideoBufferInfo& info = picture->GetInfo();
            const size_t need = static_cast<size_t>(info.fullWidth) * info.fullHeight * 4;
            if (info.dataFormat == 6 && picture->GetDataSize() >= need && need > 0) {
                char name[64];
                std::snprintf(name, sizeof name, "/frame-%05d.png", picture->GetFrameNumber());
                if (WritePNG(pngDir + name, picture->GetData(), info.fullWidth, info.fullHeight))
                    ++pngsWritten;
            }
        }
    }
    const FrameTimingTracker* timing = nullptr;
    uint64_t decodeMsTotal = 0;
    uint32_t decodeMsMax = 0;
    uint32_t decodesTimed = 0;
    int pngEvery = 0;
    std::string pngDir;
    int pngsWritten = 0;
    bool WasVideoReceived() override { return frames > 0; }
    int frames = 0;
    int disconnectPictures = 0;

private:
    unsigned m_lastWidth = 0, m_lastHeight = 0;
};

class ConsoleAudio : public CQVAudioBase {
public:
    void Stop() override { Say("Audio: stopped"); }
    bool StreamAudioBody(int, const CAudioBuffer*) override {
        if (buffers++ == 0)
            Say("Audio: first sound buffer");
        return true;
    }
    int buffers = 0;
};

class ConsoleInput : public CQVInputBase {
public:
    explicit ConsoleInput(CQVInputSink* sink) : CQVInputBase(sink) {}
    bool OnInputSetup(const tQVPacketInputSetup& setup) override {
        CQVInputBase::OnInputSetup(setup);
        if (setup.controlsMask == 0 && setup.controlStyle == 0 && setup.maxPlayers == 0)
            Say("Input: setup cleared");
        else
            Say("Input: setup received (control style %u, controls mask 0x%04x, up to %u players)",
                static_cast<unsigned>(setup.controlStyle), static_cast<unsigned>(setup.controlsMask),
                static_cast<unsigned>(setup.maxPlayers));
        return true;
    }
    void DispatchMappable(int, unsigned int, bool) override {}
    void DispatchMappable(int, unsigned int, float, bool) override {}
    void DispatchMappedSingle(int, unsigned int, float, bool) override {}
};

const char kUsage[] =
    "usage: %s ADDRESS:PORT [--seconds N] [--rtp-port-offset N] [--log] [--png-every N --png-dir DIR] "
    "[--diagnostics]\n"
    "       %s --help\n"
    "  ADDRESS:PORT        the game server, an IPv4 address and a TCP port\n"
    "  --seconds N         how long to run the session, 1 to 3600 (default 5)\n"
    "  --rtp-port-offset N the client's RTP ports are the server's plus N (even, -1000 to 1000), for a\n"
    "                      server on this host\n"
    "  --log               also print the engine's log lines of level IMPORTANT and above\n"
    "  --png-every N       write every Nth decoded picture as PNG (1 to 100000)\n"
    "  --png-dir DIR       where the PNG files go (default .)\n"
    "  --diagnostics       print the statistics line once a second and the diagnostics record at the end\n";

// A usage error: the usage on standard error, exit status 2.
int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    std::fprintf(stderr, kUsage, program, program);
    return 2;
}

// Why `text` is not the ADDRESS:PORT the engine takes; empty when it is.
std::string ServerAddressProblem(const std::string& text) {
    std::string address, port;
    if (QVParseServerAddress(text.c_str(), address, port))
        return std::string();
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return "'" + text + "' has no port: give ADDRESS:PORT, an IPv4 address and a TCP port";
    const std::string portText = text.substr(colon + 1);
    long number = 0;
    const bool numeric = !portText.empty() && portText.find_first_not_of("0123456789") == std::string::npos;
    if (numeric && portText.size() <= 5)
        number = std::strtol(portText.c_str(), nullptr, 10);
    if (!numeric || number < 1 || number > 65535)
        return "the port '" + portText + "' of '" + text + "' is not a number from 1 to 65535";
    return "the address '" + text.substr(0, colon) + "' of '" + text +
           "' is not an IPv4 address (four numbers 0-255, such as 127.0.0.1)";
}

bool ParseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high)
        return false;
    out = v;
    return true;
}

// The overlay's statistics line. Where the engine's own text reads "0.00"
// (a ping) or "0.0 (inf ms)" (a frame rate) only because nothing has been
// measured yet, the line says "-": no ping answered, no second of decoded
// frames closed (a frame rate's maximum over its window is 0 until then).
std::string StatisticsLine(CQVEngineClient& client, int pings) {
    static const char* const kTokens[] = {"%AVGPING%",
                                          "%MINPING%",
                                          "%MAXPING%",
                                          "%BANDWIDTHIN%",
                                          "%AVGVIDFPS%",
                                          "%MAXVIDFPS%",
                                          "%AVGAUDFPS%",
                                          "%MAXAUDFPS%",
                                          "%PACKETSLOST%",
                                          "%PACKETSRECEIVED%",
                                          "%PACKETSLOSTPERCENT%",
                                          "%CONNECTIONTYPE%",
                                          "%CONNECTIONHEALTH%",
                                          "%SERVERVERSION%"};
    enum {
        PING,
        MINPING,
        MAXPING,
        BANDWIDTH,
        VIDFPS,
        MAXVIDFPS,
        AUDFPS,
        MAXAUDFPS,
        LOST,
        RECEIVED,
        PERCENT,
        TYPE,
        HEALTH,
        SERVER,
        COUNT
    };
    static_assert(sizeof(kTokens) / sizeof(kTokens[0]) == COUNT, "one token per field");
    std::string request;
    for (const char* token : kTokens)
        request += std::string(token) + "\t";
    const std::string text = client.DiagCreateString(request, true);
    std::vector<std::string> v;
    for (size_t at = 0, tab; (tab = text.find('\t', at)) != std::string::npos; at = tab + 1)
        v.push_back(text.substr(at, tab - at));
    if (v.size() != COUNT)
        return "statistics not available (the engine thread did not answer)";
    auto rate = [&](int value, int maximum) {
        return std::strtof(v[maximum].c_str(), nullptr) > 0.0f ? v[value] : std::string("-");
    };
    const bool pinged = pings > 0;
    return "Ping " + (pinged ? v[PING] + " ms (min " + v[MINPING] + ", max " + v[MAXPING] + ")" : std::string("-")) +
           ", in " + v[BANDWIDTH] + ", video " + rate(VIDFPS, MAXVIDFPS) + " fps decoded, audio " +
           rate(AUDFPS, MAXAUDFPS) + " fps, lost " + v[LOST] + " of " + v[RECEIVED] + " (" + v[PERCENT] + " %), " +
           v[TYPE] + ", health " + v[HEALTH] + ", server " + v[SERVER];
}

} // namespace

bool IsSessionURL(const char* text);
int RunNativeSession(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 2 && IsSessionURL(argv[1]))
        return RunNativeSession(argc, argv);
    const char* server = nullptr;
    long seconds = 5, offset = 0;
    bool echo = false;
    bool diagnostics = false;
    long pngEvery = 0;
    std::string pngDir = ".";
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::printf(kUsage, argv[0], argv[0]);
            return 0;
        } else if (!std::strcmp(a, "--seconds") && hasValue) {
            if (!ParseInt(argv[++i], 1, 3600, seconds))
                return Usage(argv[0], "--seconds takes a whole number of seconds, 1 to 3600");
        } else if (!std::strcmp(a, "--rtp-port-offset") && hasValue) {
            if (!ParseInt(argv[++i], -1000, 1000, offset) || offset % 2)
                return Usage(argv[0], "the RTP port offset must be even (the RTP/RTCP pair), -1000 to 1000");
        } else if (!std::strcmp(a, "--log")) {
            echo = true;
        } else if (!std::strcmp(a, "--diagnostics")) {
            diagnostics = true;
        } else if (!std::strcmp(a, "--png-every") && hasValue) {
            if (!ParseInt(argv[++i], 1, 100000, pngEvery))
                return Usage(argv[0], "--png-every takes a number, 1 to 100000");
        } else if (!std::strcmp(a, "--png-dir") && hasValue) {
            pngDir = argv[++i];
        } else if (a[0] == '-') {
            return Usage(argv[0], std::string("unknown option or missing value: ") + a);
        } else if (server == nullptr) {
            server = a;
        } else {
            return Usage(argv[0], "only one server address");
        }
    }
    if (server == nullptr)
        return Usage(argv[0], "no server address");
    const std::string addressProblem = ServerAddressProblem(server);
    if (!addressProblem.empty())
        return Usage(argv[0], addressProblem);

    SessionEvents events(echo);
    QVLogAddDestination(&events);
    int result = 0;
    {
        ConsoleDisplay display;
        display.pngEvery = static_cast<int>(pngEvery);
        display.pngDir = pngDir;
        ConsoleAudio audio;
        CQVReportingBase reporting(nullptr);
        CQVEngineClient client;
        ConsoleInput input(&client);
        display.timing = &client.GetFrameTimingTracker();
        client.SetPreConnectionStreamQuality(0);
        client.SetVideoTarget(&display);
        client.SetAudioTarget(&audio);
        client.SetReportingTarget(&reporting);
        client.SetInputTarget(&input);
        if (offset)
            client.SetRTPLocalPortOffset(static_cast<int>(offset));

        Say("Connecting to %s for %ld s", server, seconds);
        if (!client.Setup(server)) {
            Say("Could not start the session with '%s'", server);
            result = 1;
        } else {
            CONNECTION_PROTOCOL lastProtocol = CONNECTION_PROTOCOL_TCP;
            bool ended = false;
            const auto end = Clock::now() + std::chrono::seconds(seconds);
            auto nextDiagnostics = Clock::now() + std::chrono::seconds(1);
            while (Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (diagnostics && Clock::now() >= nextDiagnostics) {
                    nextDiagnostics += std::chrono::seconds(1);
                    Say("%s", StatisticsLine(client, events.pings.load()).c_str());
                }
                const CONNECTION_PROTOCOL protocol = client.GetConnectionType();
                if (protocol != lastProtocol) {
                    Say("Protocol in use: %s (stream data arrives over RTP)", connectionProtocolString(protocol));
                    lastProtocol = protocol;
                }
                if (!ended && client.IsConnectionEnded()) {
                    ended = true;
                    Say("Connection to the server ended");
                }
                // A connect that failed, or a connection the server ended
                // before it identified itself, is a failed session.
                if (client.HasConnectionFailed() && !client.HasConnectionSucceeded()) {
                    Say("Could not connect to %s: nothing listens there, or it cannot be reached", server);
                    result = 1;
                    break;
                }
                if (ended && !events.identified.load()) {
                    Say("The server closed the connection before identifying itself: the session was refused");
                    result = 1;
                    break;
                }
            }
            if (result == 0)
                Say("Stopping after %ld s", seconds);
            client.StopThread();
            Say("Summary: protocol %s, %d ping replies, %d video frames, %d sound buffers, %d disconnect pictures%s",
                connectionProtocolString(lastProtocol), events.pings.load(), display.frames, audio.buffers,
                display.disconnectPictures, ended ? ", connection ended" : "");
            char decodeTime[64] = "decode time -";
            if (display.decodesTimed)
                std::snprintf(decodeTime, sizeof decodeTime, "decode time average %.2f ms, max %u ms",
                              static_cast<double>(display.decodeMsTotal) / display.decodesTimed, display.decodeMsMax);
            Say("Video: %u frames submitted, %u decoded, %u packets lost; %s; %d PNG files written",
                client.GetFramesSubmitted(), client.GetFramesDecoded(), client.GetPacketsLost(), decodeTime,
                display.pngsWritten);
            // Last: the record resets the per-dump counters the summary reads.
            if (diagnostics)
                Say("Diagnostics record: %s", client.DiagGetJSON().c_str());
        }
        client.SetVideoTarget(nullptr);
        client.SetAudioTarget(nullptr);
        client.SetReportingTarget(nullptr);
        client.SetInputTarget(nullptr);
    }
    QVLogRemoveDestination(&events);
    return result;
}
