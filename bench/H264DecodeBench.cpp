// H.264 decode: a 1280x720 clip (made by ffmpeg with libx264 at start-up)
// through our coder with the "HD" stage beside bare libavcodec (send and
// receive) plus libswscale to RGBA; and our YUV-to-RGBA row conversion beside
// sws_scale on one 720p picture. Prints the ratios at the end.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "coder/CoderStageDecH264.h"
#include "coder/DataBuffer.h"
#include "coder/Decoder.h"
#include "coder/YUVToRGBA.h"
#include "support/codecs/CompressTools.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kW = 1280, kH = 720, kFrames = 30;

std::vector<Bytes>& Units() {
    static std::vector<Bytes> units;
    if (!units.empty())
        return units;
    Bytes s;
    vltest::RunFilter(
        "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -frames:v " +
            std::to_string(kFrames) +
            " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -tune zerolatency -x264-params aud=1 -f h264 -",
        Bytes(), &s);
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            size_t b = i > 0 && s[i - 1] == 0 ? i - 1 : i;
            if ((s[i + 3] & 0x1F) == 9 || starts.empty())
                starts.push_back(b);
            i += 2;
        }
    for (size_t k = 0; k < starts.size(); ++k)
        units.emplace_back(s.begin() + static_cast<long>(starts[k]),
                           s.begin() + static_cast<long>(k + 1 < starts.size() ? starts[k + 1] : s.size()));
    return units;
}

void BM_OurH264Stage(benchmark::State& state) {
    const auto& units = Units();
    for (auto _ : state) {
        CDecoder coder;
        coder.SetCoderClass(CODER_CLASS_VIDEO);
        if (!coder.Setup("[I:[1280,720,1,3]][HD]")) {
            state.SkipWithError("coder setup");
            return;
        }
        CVideoBuffer in;
        CVideoBufferInfo coded;
        coded.decodedFormat = 3;
        coded.dataFormat = 3;
        in.Create(&coded, 2000);
        for (const Bytes& u : units) {
            in.OverwriteFromData(u.data(), u.size(), true);
            coder.Code(0, &in, CODE_FLAG_NONE);
            coder.EndFrame();
            benchmark::DoNotOptimize(coder.GetOutput());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}
BENCHMARK(BM_OurH264Stage)->Unit(benchmark::kMillisecond);

void BM_BareLibavcodecSwscale(benchmark::State& state) {
    const auto& units = Units();
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        std::vector<uint8_t> padded;
        for (const Bytes& u : units) {
            padded.assign(u.begin(), u.end());
            padded.resize(u.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            pkt->data = padded.data();
            pkt->size = static_cast<int>(u.size());
            avcodec_send_packet(ctx, pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           kW, kH, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {kW * 4, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                benchmark::DoNotOptimize(rgba.data());
            }
        }
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}
BENCHMARK(BM_BareLibavcodecSwscale)->Unit(benchmark::kMillisecond);

struct Planes {
    std::vector<uint8_t> y, u, v, out;
    Planes() : y(kW * kH), u(kW * kH / 4), v(kW * kH / 4), out(static_cast<size_t>(kW) * kH * 4) {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<uint8_t>(i * 7);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(i * 3);
            v[i] = static_cast<uint8_t>(255 - i * 5);
        }
    }
};

void BM_OurYUVToRGBA(benchmark::State& state) {
    Planes p;
    for (auto _ : state) {
        ConvertYUVToRGBA(p.y.data(), kW, p.u.data(), kW / 2, p.v.data(), kW / 2, kW, kH, 1, false, p.out.data(),
                         kW * 4);
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_OurYUVToRGBA)->Unit(benchmark::kMicrosecond);

void BM_SwscaleYUVToRGBA(benchmark::State& state) {
    Planes p;
    SwsContext* sws =
        sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {p.y.data(), p.u.data(), p.v.data(), nullptr};
    int srcStride[4] = {kW, kW / 2, kW / 2, 0};
    uint8_t* dst[4] = {p.out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {kW * 4, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
        benchmark::DoNotOptimize(p.out.data());
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_SwscaleYUVToRGBA)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (Units().empty()) {
        std::fprintf(stderr, "no clip: ffmpeg with libx264 is needed\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* bare) {
        auto a = reporter.times.find(ours), b = reporter.times.find(bare);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("%s / %s = %.2f\n", ours, bare, a->second / b->second);
    };
    ratio("BM_OurH264Stage", "BM_BareLibavcodecSwscale");
    ratio("BM_OurYUVToRGBA", "BM_SwscaleYUVToRGBA");
    benchmark::Shutdown();
    return 0;
}
