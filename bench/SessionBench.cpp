// A whole session on loopback. The bundled test game server
// (vl_test_game_server) streams a 640 x 360 H.264 clip that the ffmpeg
// command line makes, 30 frames a second, with sound, to the native session
// client run headless (vl_headless_session, a process of its own) for 20 s;
// then the same access units, as many as the client decoded and in the order
// sent, go through a bare libavcodec decode with swscale to RGBA on one
// thread, in this process: back to back, and again at the stream's pace (one
// every 1/30 s, as they arrive, so the decoder starts each picture as cold as
// the client's does). Printed:
// - the client's CPU time (user and system, from wait4) over the bare
//   decode's thread CPU time at the stream's pace: the headline ratio. The
//   client decodes each picture as it arrives, 1/30 s after the one before,
//   with the caches and the core gone cold in between, as the paced bare
//   decode does; back to back the same decode costs about half as much
//   (warm caches, no wake-ups), which no client at the stream's pace can do.
//   The back-to-back ratio is printed beside it for reference;
// - the client's voluntary context switches a second beside a budget of the
//   packets it received a second, plus the pictures handed over a second,
//   plus 100;
// - packet arrival to picture ready (the first packet's receive stamp to the
//   frame's hand-over to the video target), p50 and p99, from the engine's
//   step times of each frame; beside the decode time of the same frames (from
//   "ready to submit" to "decoded": the engine's coder decodes while the
//   frame is submitted), the part of each frame's time that is not decoding,
//   and each step's share (p50 and p99 of the time from the step before);
// - each of the client's threads' CPU time and voluntary context switches,
//   read a second before it ends ("main" is the main thread; threads the
//   libraries start without a name, OpenAL's mixer among them, keep the
//   program's name).
//
//   build/bench/bench_session [--seconds N]
//
// Sound goes to OpenAL Soft's null back end. The server's log and the
// client's output go to a temporary directory, kept and named on a failure.
#include "support/gameserver/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 360;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts argv with stdout and stderr into files and OpenAL on its null back
// end; the pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = {"ALSOFT_DRIVERS=null"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return r == 0 ? pid : -1;
}

struct ThreadUse {
    double cpu = 0; // s
    long switches = 0; // voluntary
};

// CPU seconds and voluntary context switches of each thread of pid, by
// thread name (summed over threads of one name), from /proc.
std::map<std::string, ThreadUse> ThreadTimes(pid_t pid) {
    std::map<std::string, ThreadUse> times;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return times;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = dir + "/" + e->d_name;
        std::string name = ReadFile(task + "/comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        // The main thread (the kite thread's stand-in) apart from the
        // unnamed threads of the libraries (OpenAL's mixer), which keep the
        // program's name.
        if (std::to_string(pid) == e->d_name)
            name = "main";
        const std::string stat = ReadFile(task + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state is field 3; utime and stime are 14 and 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::atof(field.c_str());
            if (i == 15)
                stime = std::atof(field.c_str());
        }
        times[name].cpu += (utime + stime) / tick;
        const std::string status = ReadFile(task + "/status");
        const size_t at = status.find("\nvoluntary_ctxt_switches:");
        if (at != std::string::npos)
            times[name].switches += std::strtol(status.c_str() + at + 26, nullptr, 10);
    }
    closedir(d);
    return times;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double ThreadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Nearest rank; 0 for none.
double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(v.size()) + 0.999999);
    rank = std::min(std::max<size_t>(rank, 1), v.size());
    return v[rank - 1];
}

// The number after label in text; -1 when absent.
long Figure(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// The bare decode: one decoder for the whole sequence, each picture to RGBA,
// back to back or one unit every `period`. Thread CPU seconds.
double BareDecode(const std::vector<gameserver::Bytes>& clip, size_t frames, std::chrono::microseconds period,
                  size_t* pictures) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    std::vector<uint8_t> padded;
    *pictures = 0;
    const double start = ThreadCPUSeconds();
    const auto begin = Clock::now();
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        for (size_t i = 0; i < frames; ++i) {
            if (period.count() > 0)
                std::this_thread::sleep_until(begin + period * static_cast<long>(i));
            const gameserver::Bytes& u = clip[i % clip.size()];
            padded.assign(u.begin(), u.end());
            padded.resize(u.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            pkt->data = padded.data();
            pkt->size = static_cast<int>(u.size());
            avcodec_send_packet(ctx, pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++*pictures;
                sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           kWidth, kHeight, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {kWidth * 4, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            }
        }
    }
    const double used = ThreadCPUSeconds() - start;
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return used;
}

int Fail(const std::string& dir, const char* what) {
    std::fprintf(stderr, "bench_session: %s (the logs are in %s)\n", what, dir.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    long seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    if (seconds < 3 || seconds > 600) {
        std::fprintf(stderr, "%s: --seconds takes 3 to 600\n", argv[0]);
        return 2;
    }
    char pattern[] = "/tmp/bench-session-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    const std::string clipFile = dir + "/clip.h264";

    // The server streams for longer than the client runs; it is stopped
    // once the client has ended.
    const std::vector<std::string> serverArgs = {
        VL_TEST_GAME_SERVER, "--video",   std::to_string(kWidth) + "x" + std::to_string(kHeight),
        "--audio",           "--seconds", std::to_string(seconds + 60),
        "--save-clip",       clipFile};
    const pid_t server = Spawn(serverArgs, dir + "/server.out", dir + "/server.err");
    if (server < 0)
        return Fail(dir, "the test game server could not be started");
    unsigned port = 0, rtp = 0;
    int offset = 0;
    for (int i = 0; i < 600 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string out = ReadFile(dir + "/server.out");
        const size_t at = out.find("LISTEN ");
        if (at != std::string::npos && out.find('\n', at) != std::string::npos &&
            std::sscanf(out.c_str() + at, "LISTEN %u RTP %u OFFSET %d", &port, &rtp, &offset) != 3)
            port = 0;
        if (waitpid(server, nullptr, WNOHANG) == server)
            return Fail(dir, "the test game server ended before it listened");
    }
    if (port == 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return Fail(dir, "the test game server did not listen");
    }

    const std::vector<std::string> clientArgs = {
        VL_HEADLESS_SESSION, "vortelune://server=127.0.0.1&port=" + std::to_string(port),
        "--rtp-port-offset", std::to_string(offset),
        "--seconds",         std::to_string(seconds),
        "--frame-steps"};
    const auto started = Clock::now();
    const pid_t client = Spawn(clientArgs, dir + "/client.out", dir + "/client.err");
    if (client < 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return Fail(dir, "the session client could not be started");
    }
    std::this_thread::sleep_until(started + std::chrono::seconds(seconds - 1));
    const std::map<std::string, ThreadUse> threads = ThreadTimes(client);
    const double sampledAt = std::chrono::duration<double>(Clock::now() - started).count();
    int status = 0;
    rusage usage{};
    wait4(client, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    const std::string out = ReadFile(dir + "/client.out");
    const long pictures = Figure(out, "pictures handed over: ");
    const long packets = Figure(out, "Packets received: ");
    const long decoded = Figure(out, "frames decoded: ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || pictures <= 0 || packets <= 0 || decoded <= 0)
        return Fail(dir, "the session did not play");

    // Steps 0 (first packet arrival) to 6 (handed to the video target), for
    // frames that have them all; 3 to 5 is the decode.
    std::vector<double> ready, decode, beyond, step[7];
    for (size_t at = out.find("Frame steps "); at != std::string::npos; at = out.find("Frame steps ", at + 1)) {
        unsigned frame = 0, t[7] = {};
        if (std::sscanf(out.c_str() + at, "Frame steps %u: %u %u %u %u %u %u %u", &frame, &t[0], &t[1], &t[2], &t[3],
                        &t[4], &t[5], &t[6]) != 8 ||
            std::count(t, t + 7, 0u) != 0)
            continue;
        auto ms = [&](int from, int to) { return static_cast<double>(static_cast<int32_t>(t[to] - t[from])); };
        ready.push_back(ms(0, 6));
        decode.push_back(ms(3, 5));
        beyond.push_back(ms(0, 6) - ms(3, 5));
        for (int s = 1; s < 7; ++s)
            step[s].push_back(ms(s - 1, s));
    }

    const std::vector<gameserver::Bytes> clip = gameserver::SplitAccessUnits([&] {
        const std::string bytes = ReadFile(clipFile);
        return gameserver::Bytes(bytes.begin(), bytes.end());
    }());
    if (clip.empty())
        return Fail(dir, "no clip from the server");
    size_t barePictures = 0, pacedPictures = 0;
    const double bare = BareDecode(clip, static_cast<size_t>(decoded), std::chrono::microseconds(0), &barePictures);
    const double paced =
        BareDecode(clip, static_cast<size_t>(decoded), std::chrono::microseconds(33333), &pacedPictures);
    if (barePictures != static_cast<size_t>(decoded) || pacedPictures != barePictures || bare <= 0 || paced <= 0)
        return Fail(dir, "the bare decode did not give a picture for every access unit");

    const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    const double switches = static_cast<double>(usage.ru_nvcsw) / wall;
    const double budget = static_cast<double>(packets) / wall + static_cast<double>(pictures) / wall + 100.0;
    std::printf("Session of %.1f s: %ld pictures handed over (%.1f a second), %ld frames decoded, %ld packets "
                "received (%.0f a second)\n",
                wall, pictures, static_cast<double>(pictures) / wall, decoded, packets,
                static_cast<double>(packets) / wall);
    std::printf("Client CPU %.3f s (user %.3f, system %.3f); bare decode of the same %ld access units %.3f s back "
                "to back, %.3f s at the stream's pace\n",
                cpu, Seconds(usage.ru_utime), Seconds(usage.ru_stime), decoded, bare, paced);
    std::printf("client CPU / bare decode CPU at the stream's pace = %.2f (goal at most 1.30); back to back %.2f\n",
                cpu / paced, cpu / bare);
    std::printf("Voluntary context switches %.0f a second (%ld in all, %ld involuntary); budget packets/s + "
                "pictures/s + 100 = %.0f: switches / budget = %.2f (goal at most 1.00)\n",
                switches, static_cast<long>(usage.ru_nvcsw), static_cast<long>(usage.ru_nivcsw), budget,
                switches / budget);
    std::printf("Packet arrival to picture ready over %zu frames: p50 %.0f ms, p99 %.0f ms; decode p50 %.0f ms, p99 "
                "%.0f ms; not decoding p50 %.0f ms, p99 %.0f ms (goal p99 at most 2 ms)\n",
                ready.size(), Percentile(ready, 50), Percentile(ready, 99), Percentile(decode, 50),
                Percentile(decode, 99), Percentile(beyond, 50), Percentile(beyond, 99));
    static const char* const kSteps[7] = {
        "",        "engine takes the first packet", "last packet", "ready to submit", "submitted (the decode)",
        "decoded", "handed to the video target"};
    std::printf("  step by step, p50/p99 ms:");
    for (int s = 1; s < 7; ++s)
        std::printf(" %s %.0f/%.0f;", kSteps[s], Percentile(step[s], 50), Percentile(step[s], 99));
    std::printf("\n");
    std::printf("Client threads at %.1f s, CPU s and voluntary switches a second:", sampledAt);
    for (const auto& t : threads)
        std::printf(" %s %.2f, %.0f;", t.first.c_str(), t.second.cpu,
                    static_cast<double>(t.second.switches) / sampledAt);
    std::printf("\n");
    for (const char* name : {"clip.h264", "server.out", "server.err", "client.out", "client.err"})
        unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    return 0;
}
