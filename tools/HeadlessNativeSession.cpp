// vl_headless_session SESSION_URL: runs the native session client (NativeVN)
// from a session URL as the application would, without a window: this
// program's main thread stands in for the game engine's kite thread and
// calls the frame hand-over every 1/60 s (the new-frame callback only wakes
// it early), taking each new picture as XRGB. It prints the creation error
// and its code when the session cannot be made, what the session does
// (pictures handed over, sound, the live diagnostics text), and the error
// that ends it ("N12" when the server stops streaming).
//
//   vl_headless_session SESSION_URL [--seconds N] [--rtp-port-offset N] [--log]
//                       [--png-every N --png-dir DIR] [--diagnostics] [--frame-steps]
//
// Exit status: 0 for a session that ran its time, or that the server ended
// after identifying itself (code N12 once the client's stall time has
// passed); 1 when the session could not be created (printed with the
// client's own reason), could not connect, was closed by the server before
// it identified itself (a refusal), or ended with another error; 2 for a bad
// command line.
//
// SESSION_URL: "vortelune://server=ADDRESS&port=PORT&..." for a game server,
// or "vortelune://noServer&frameRate=F" for the internal test card; the
// option "nativeCreationError=N0x" simulates a creation failure.
// --seconds is the longest the session runs (it ends earlier on an error);
// --png-every N writes every Nth picture handed over as DIR/picture-NNNNN.png
// (the count, from 1); --diagnostics prints the diagnostics text every three
// seconds; --log also prints the client's log lines of level IMPORTANT and
// above; --frame-steps prints, at the end, the engine's step times of every
// picture handed over, one line each: "Frame steps N: " and the times (ms of
// the accurate clock, 0 when not recorded) of the steps from the first
// packet's arrival to the frame's hand-over to the video target (0 to 6);
// the engine keeps the steps of its last 1000 to 2000 frames.
// Sound plays on OpenAL's default device (ALSOFT_DRIVERS=null: none).
#include "client/native/NativeVN.h"
#include "engine/QVEngineClient.h"
#include "engine/QVFrameTiming.h"
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "osa/KiteThread.h"
#include "osa/OSAEvent.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using VorteluneConnection::NativeVN;

const Clock::time_point g_start = Clock::now();
std::mutex g_printLock;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
    const double s = std::chrono::duration<double>(Clock::now() - g_start).count();
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> g(g_printLock);
    std::printf("[%7.3f s] %s\n", s, text);
    std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out.push_back(static_cast<unsigned>(c) < 128 ? static_cast<char>(c) : '?');
    return out;
}

// With --log: the client's own lines of level IMPORTANT and above.
class EchoLog : public QVLogDestination {
public:
    EchoLog() : QVLogDestination(IMPORTANT, MAXIMUM, 0) {}
    void FlushLines(std::vector<std::string>& lines) override {
        std::lock_guard<std::mutex> g(g_printLock);
        for (const std::string& line : lines) {
            const size_t at = line.find("QVLog : ");
            std::printf("    log: %s\n", (at == std::string::npos ? line : line.substr(at + 8)).c_str());
        }
        std::fflush(stdout);
        lines.clear();
    }
    void LogDestinationDetails() override {}
};

// What the runner reads in the client's own log: its first line of level
// ERROR or above (the reason behind a creation error's code) and whether
// the server has identified itself. Log runs on the logging threads.
class ClientLog : public QVLogDestination {
public:
    ClientLog() : QVLogDestination(IMPORTANT, MAXIMUM, 0) {}
    void Log(const QVLogLevel& level, const std::string& line) override {
        const size_t at = line.find("QVLog : ");
        const std::string message = at == std::string::npos ? line : line.substr(at + 8);
        if (message.rfind("ID from peer version", 0) == 0)
            identified = true;
        if (level >= ERROR) {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_firstError.empty())
                m_firstError = message;
        }
    }
    void FlushLines(std::vector<std::string>& lines) override { lines.clear(); }
    void LogDestinationDetails() override {}
    std::string FirstError() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_firstError;
    }
    std::atomic<bool> identified{false};

private:
    std::mutex m_lock;
    std::string m_firstError;
};

// The scene's new-frame callback does only this: wake the kite thread.
struct Wakeup {
    COSAEvent event;
    std::atomic<uint32_t> announced{0};
    static void NewFrame(uint16_t, void* self) {
        Wakeup* w = static_cast<Wakeup*>(self);
        ++w->announced;
        w->event.SetEvent();
    }
};

bool WritePNG(const std::string& path, const std::vector<uint8_t>& rgbx, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || rgbx.size() < static_cast<size_t>(width) * height * 4)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgbx.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

const char kUsage[] =
    "usage: %s SESSION_URL [--seconds N] [--rtp-port-offset N] [--log] [--png-every N --png-dir DIR] "
    "[--diagnostics] [--frame-steps]\n"
    "  SESSION_URL         vortelune://server=ADDRESS&port=PORT&... (a game server) or\n"
    "                      vortelune://noServer&frameRate=F (the internal test card)\n"
    "  --seconds N         the longest the session runs, 1 to 3600 (default 5); it ends earlier on an error\n"
    "  --rtp-port-offset N the client's RTP ports are the server's plus N (even, -1000 to 1000), for a\n"
    "                      server on this host\n"
    "  --log               also print the client's log lines of level IMPORTANT and above\n"
    "  --png-every N       write every Nth picture handed over as PNG (1 to 100000)\n"
    "  --png-dir DIR       where the PNG files go (default .)\n"
    "  --diagnostics       print the diagnostics text every three seconds\n"
    "  --frame-steps       print the step times of every picture handed over at the end\n";

int Usage(const char* program, const char* problem) {
    if (problem)
        std::fprintf(stderr, "%s: %s\n", program, problem);
    std::fprintf(stderr, kUsage, program);
    return 2;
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

} // namespace

bool IsSessionURL(const char* text) {
    return std::strncmp(text, "vortelune://", 12) == 0 || std::strncmp(text, "noServer", 8) == 0;
}

int RunNativeSession(int argc, char** argv) {
    const std::string url = argv[1];
    long seconds = 5, offset = 0, pngEvery = 0;
    bool echo = false, diagnostics = false, frameSteps = false;
    std::string pngDir = ".";
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(kUsage, argv[0]);
            return 0;
        }
    }
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 3600, seconds))
                return Usage(argv[0], "--seconds takes 1 to 3600");
        } else if (!std::strcmp(argv[i], "--rtp-port-offset") && i + 1 < argc) {
            if (!ParseInt(argv[++i], -1000, 1000, offset) || offset % 2)
                return Usage(argv[0], "the RTP port offset must be even (the RTP/RTCP pair), -1000 to 1000");
        } else if (!std::strcmp(argv[i], "--png-every") && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 100000, pngEvery))
                return Usage(argv[0], "--png-every takes 1 to 100000");
        } else if (!std::strcmp(argv[i], "--png-dir") && i + 1 < argc) {
            pngDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--log")) {
            echo = true;
        } else if (!std::strcmp(argv[i], "--diagnostics")) {
            diagnostics = true;
        } else if (!std::strcmp(argv[i], "--frame-steps")) {
            frameSteps = true;
        } else {
            return Usage(argv[0], (std::string("unknown option ") + argv[i]).c_str());
        }
    }

    EchoLog echoLog;
    if (echo)
        QVLogAddDestination(&echoLog);
    MarkAsKiteThread();

    int status = 0;
    {
        VorteluneConnection::NativeVNSeams seams;
        seams.rtpLocalPortOffset = static_cast<int>(offset);
        const std::wstring wideURL(url.begin(), url.end());
        const std::string server =
            Narrow(NativeVN::GetURLOption(wideURL, L"server")) + ":" + Narrow(NativeVN::GetURLOption(wideURL, L"port"));
        Say("Creating the session for %ld s", seconds);
        ClientLog clientLog;
        QVLogAddDestination(&clientLog);
        NativeVN native(wideURL, L"", GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        if (native.HaveError()) {
            Say("The session could not be created: code %s: %s", Narrow(native.GetErrorCode()).c_str(),
                Narrow(native.GetError()).c_str());
            const std::string reason = clientLog.FirstError();
            if (!reason.empty() && reason.rfind("NativeVN: creation failed", 0) != 0)
                Say("Reason (the client's log): %s", reason.c_str());
            status = 1;
        } else {
            if (native.IsTestcardRunning())
                Say("Internal test card at %g frames a second", static_cast<double>(native.GetTestcardFrameRate()));
            else
                Say("Connecting to the game server");
            native.unmute(); // as the scene does when it shows the game
            Wakeup wake;
            native.SetNewFrameAvailableCallback(&Wakeup::NewFrame, &wake);

            std::vector<uint8_t> pixels;
            // The pictures handed over, for their step times at the end: a
            // frame may be taken before its last step is recorded (the video
            // target stores it, then announces it).
            std::vector<uint32_t> handed;
            uint32_t lastFrame = 0xFFFFFFFF, lastWidth = 0, lastHeight = 0;
            uint64_t pictures = 0, pngs = 0;
            // The game's pictures (not the disconnect picture) and when the
            // first and the last of them came, for the rate while they came.
            uint64_t gamePictures = 0;
            Clock::time_point firstPicture, lastPicture;
            bool live = false, connected = false;
            const auto tick = std::chrono::microseconds(16667);
            const auto end = Clock::now() + std::chrono::seconds(seconds);
            auto nextTick = Clock::now();
            auto nextDiagnostics = Clock::now() + std::chrono::seconds(3);
            while (Clock::now() < end) {
                const auto now = Clock::now();
                if (now < nextTick) {
                    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count();
                    wake.event.WaitEvent(static_cast<uint32_t>(wait) + 1);
                }
                nextTick = Clock::now() + tick;
                const VorteluneConnection::NativeFrameGeometry g = native.WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
                if (!native.IsConnected()) {
                    Say("The session ended: code %s: %s", Narrow(native.GetErrorCode()).c_str(),
                        Narrow(native.GetError()).c_str());
                    status = native.GetErrorCode() == VorteluneConnection::NATIVE_ERROR_CONNECTION_CLOSED && clientLog.identified.load() ? 0 : 1;
                    break;
                }
                if (!connected && native.HasConnectionSucceeded()) {
                    connected = true;
                    Say("Connected to the game server");
                }
                // A failed connect, or a connection the server ends before
                // it identifies itself, is a failed session: said at once,
                // not after the client's stall time.
                if (!connected && native.HasConnectionFailed()) {
                    Say("Could not connect to the game server at %s: nothing listens there, or it cannot be reached",
                        server.c_str());
                    status = 1;
                    break;
                }
                const CQVEngineClient* engine = native.GetEngineClient();
                if (connected && !clientLog.identified.load() && engine != nullptr && engine->IsConnectionEnded()) {
                    Say("The game server at %s closed the connection before identifying itself: the session was "
                        "refused (a test game server serves one client per run)",
                        server.c_str());
                    status = 1;
                    break;
                }
                if (g.frameNumber != lastFrame) {
                    lastFrame = g.frameNumber;
                    ++pictures;
                    const bool disconnectPicture = g.width == 1280 && g.height == 720 && !g.frameTypeZero;
                    if (!disconnectPicture) {
                        lastPicture = Clock::now();
                        if (gamePictures++ == 0)
                            firstPicture = lastPicture;
                    }
                    if (frameSteps)
                        handed.push_back(g.frameNumber);
                    if (g.width != lastWidth || g.height != lastHeight) {
                        Say("Picture %u x %u (aspect %.3f), frame %u%s", g.width, g.height,
                            static_cast<double>(g.aspect), g.frameNumber,
                            disconnectPicture ? " (the disconnect picture)" : "");
                        lastWidth = g.width;
                        lastHeight = g.height;
                    }
                    if (pngEvery > 0 && (pictures - 1) % static_cast<uint64_t>(pngEvery) == 0) {
                        char name[64];
                        std::snprintf(name, sizeof name, "/picture-%05llu.png",
                                      static_cast<unsigned long long>(pictures));
                        if (WritePNG(pngDir + name, pixels, g.width, g.height))
                            ++pngs;
                    }
                }
                if (!live && native.IsStreamLive()) {
                    live = true;
                    Say("The stream is live (pictures%s)",
                        native.IsTestcardRunning() ? " of the test card" : " and sound");
                }
                if (diagnostics && Clock::now() >= nextDiagnostics) {
                    nextDiagnostics += std::chrono::seconds(3);
                    const std::string text = Narrow(native.getDiagnosticsText(true, true, false, false, false, false));
                    Say("Diagnostics (health %s):\n%s", Narrow(native.GetConnectionHealthAsString()).c_str(),
                        text.c_str());
                }
            }
            native.SetNewFrameAvailableCallback(nullptr, nullptr);
            // Over the time the game's pictures were coming: a stall before
            // the session ends is not part of it.
            char rate[96] = "no rate: fewer than two pictures of the game";
            const double arriving = std::chrono::duration<double>(lastPicture - firstPicture).count();
            if (gamePictures >= 2 && arriving > 0)
                std::snprintf(rate, sizeof rate, "%.1f a second over the %.1f s they came in",
                              static_cast<double>(gamePictures - 1) / arriving, arriving);
            Say("Summary: pictures handed over: %llu (%s), frames announced: %u, UI frames without a new picture: %u, "
                "PNG files written: %llu",
                static_cast<unsigned long long>(pictures), rate, wake.announced.load(), native.GetSkippedFrameCount(),
                static_cast<unsigned long long>(pngs));
            if (CQVEngineClient* engine = native.GetEngineClient()) {
                Say("Packets received: %u, frames decoded: %u", engine->GetPacketsReceived(),
                    engine->GetFramesDecoded());
                const TimingTracker& table = engine->GetFrameTimingTracker().GetStepTable();
                for (uint32_t frame : handed) {
                    std::string line = "Frame steps " + std::to_string(frame) + ":";
                    for (int step = FIRST_PACKET_ARRIVAL; step <= FRAME_SET_TO_VIDEO_TARGET; ++step)
                        line += " " + std::to_string(table.getEventTime(frame, static_cast<uint64_t>(step)));
                    Say("%s", line.c_str());
                }
            }
        }
        QVLogRemoveDestination(&clientLog);
    }
    if (echo)
        QVLogRemoveDestination(&echoLog);
    return status;
}
