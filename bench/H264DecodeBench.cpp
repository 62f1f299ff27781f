// H.264 decode: a 1280x720 clip (made by ffmpeg with libx264 at start-up)
// through our coder with the "HD" stage beside bare libavcodec (send and
// receive) plus libswscale to RGBA, and the stage without the coder; and our
// YUV-to-RGBA row conversion beside sws_scale on one 720p picture (the path
// the CPU takes, and the SSE2 one). Prints the ratios at the end, of the
// medians of 5 repetitions in random order (give --benchmark_repetitions to
// choose otherwise).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "coder/CoderStageDecH264.h"
#include "coder/DataBuffer.h"
#include "coder/Decoder.h"
#include "coder/YUVToRGBA.h"
#include "support/codecs/CompressTools.h"

#include "RatioReporter.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kW = 1280, kH = 720, kFrames = 30;

// Makes the clip on the first call and cuts it into one byte run per picture, which later calls
// reuse. Only a non-empty result counts as cached, so after a failed run the next call starts
// ffmpeg again.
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
    // The bound keeps s[i + 3] inside the stream, and adding to i rather than subtracting from
    // size() lets an empty stream fall through without unsigned wrap-around.
    for (size_t i = 0; i + 4 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            // A start code may be three or four bytes long, and the extra leading zero belongs to
            // the unit that follows. With 00 00 00 01 09 at offset 100 the match comes at i = 101,
            // b steps back to 100, and s[104] & 0x1F gives 9.
            size_t b = i > 0 && s[i - 1] == 0 ? i - 1 : i;
            // NAL type 9 is the access unit delimiter, which aud=1 makes x264 write before every
            // picture. Cutting only there keeps parameter sets and slices together with their
            // picture. The first start code is taken whatever its type, so nothing after it is
            // dropped.
            if ((s[i + 3] & 0x1F) == 9 || starts.empty())
                starts.push_back(b);
            i += 2;
        }
    // A unit runs up to the next start, the last one to the end of the stream. Start codes stay
    // in, giving both decoders Annex B data.
    for (size_t k = 0; k < starts.size(); ++k)
        units.emplace_back(s.begin() + static_cast<long>(starts[k]),
                           s.begin() + static_cast<long>(k + 1 < starts.size() ? starts[k + 1] : s.size()));
    return units;
}

// Both keep one decoder for the whole run and decode the clip again each
// iteration (it starts with its IDR), so a run times the steady per-frame
// work; setting up a decoder and its picture buffers is outside it.
void BM_OurH264Stage(benchmark::State& state) {
    const auto& units = Units();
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
    for (auto _ : state) {
        size_t pictures = 0;
        for (const Bytes& u : units) {
            in.OverwriteFromData(u.data(), u.size(), true);
            coder.Code(0, &in, CODE_FLAG_NONE);
            // One EndFrame follows each Code, and only CR_READY counts as a picture. The check
            // after the loop can demand one picture per unit because zerolatency encodes without
            // B-frames, so no picture has to wait for a later one.
            pictures += coder.EndFrame() == CR_READY ? 1 : 0;
            benchmark::DoNotOptimize(coder.GetOutput());
        }
        if (pictures != units.size()) {
            // SkipWithError does not leave a range-for loop by itself, so the return is needed.
            // The locals here clean up after themselves.
            state.SkipWithError("not every unit gave a picture");
            return;
        }
    }
    // An item is one picture, so the reported rate is pictures per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}
BENCHMARK(BM_OurH264Stage)->Unit(benchmark::kMillisecond);

void BM_BareLibavcodecSwscale(benchmark::State& state) {
    const auto& units = Units();
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Stays null until the first picture arrives, because the source size and pixel format are
    // read from the decoded frame.
    SwsContext* sws = nullptr;
    std::vector<uint8_t> padded;
    for (auto _ : state) {
        size_t pictures = 0;
        for (const Bytes& u : units) {
            // libavcodec may read past the end of a packet and asks for zeroed padding there, so
            // each unit is copied into a longer buffer. That copy is inside the timing. The
            // packet's size still counts the unit's own bytes only, and padded keeps ownership of
            // them.
            padded.assign(u.begin(), u.end());
            padded.resize(u.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            pkt->data = padded.data();
            pkt->size = static_cast<int>(u.size());
            avcodec_send_packet(ctx, pkt);
            // Receives until the decoder wants more input. No null packet is ever sent, since that
            // would start draining and the decoder would refuse the next iteration's units.
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++pictures;
                // Hands back the same context while sizes and format stay the same, so only the
                // first picture pays for building it.
                sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           kW, kH, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {kW * 4, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                benchmark::DoNotOptimize(rgba.data());
            }
        }
        if (pictures != units.size()) {
            state.SkipWithError("not every unit gave a picture");
            // Breaks rather than returns, so that the libav objects below are still freed.
            break;
        }
    }
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}
BENCHMARK(BM_BareLibavcodecSwscale)->Unit(benchmark::kMillisecond);

// The stage alone, without the coder around it: what the pipeline adds.
void BM_OurH264StageAlone(benchmark::State& state) {
    const auto& units = Units();
    std::unique_ptr<CCoderStage> stage(CCoderStageDecH264::CreateStage(CODER_CLASS_VIDEO, ""));
    CVideoBufferInfo in;
    in.width = in.fullWidth = kW;
    in.height = in.fullHeight = kH;
    in.decodedFormat = 1;
    in.dataFormat = 3;
    const CDataBufferInfo* formats[1] = {&in};
    // The input format has to be set first: the output format is then asked of the stage, and the
    // output buffer is created from the answer. The caller deletes outInfo.
    stage->SetInputFormat(1, formats);
    int count = 0;
    CDataBufferInfo* outInfo = nullptr;
    stage->GetOutputFormat(&count, &outInfo);
    CVideoBuffer input, output;
    output.Create(outInfo, 0);
    delete outInfo;
    input.Create(&in, 0);
    for (auto _ : state) {
        size_t pictures = 0;
        for (const Bytes& u : units) {
            input.OverwriteFromData(u.data(), u.size(), false);
            CDataBuffer* ins[1] = {&input};
            CDataBuffer* outs[1] = {&output};
            stage->Code(0, 1, CODE_FLAG_NONE, ins, outs);
            // The picture is collected at the end of the frame, not from Code, and only a return
            // of exactly 0x02 is counted.
            pictures += stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, nullptr, outs) == 0x02 ? 1 : 0;
        }
        if (pictures != units.size()) {
            state.SkipWithError("not every unit gave a picture");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}
BENCHMARK(BM_OurH264StageAlone)->Unit(benchmark::kMillisecond);

// Input for the three conversion benchmarks, in 4:2:0 layout: 921600 luma bytes and 230400 for
// each chroma plane. The factors 7, 3 and 5 are odd, so every 256 consecutive bytes of a plane
// hold all byte values. The subtraction for v wraps: i = 52 gives 255 - 260, stored as 251.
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

void BM_OurYUVToRGBA_SSE2(benchmark::State& state) {
    Planes p;
    for (auto _ : state) {
        ConvertYUVToRGBASSE2(p.y.data(), kW, p.u.data(), kW / 2, p.v.data(), kW / 2, kW, kH, 1, false, p.out.data(),
                             kW * 4);
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_OurYUVToRGBA_SSE2)->Unit(benchmark::kMicrosecond);

void BM_SwscaleYUVToRGBA(benchmark::State& state) {
    Planes p;
    // Source and destination sizes are equal, so no scaling takes place, only the conversion. The
    // context is built outside the timing.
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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> added;
    std::vector<char*> args = vlbench::MedianRunArguments(argc, argv, &added);
    // The last entry of args is left out of the count.
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // Fetching the clip here keeps the ffmpeg run out of every timing and ends the program early
    // when there is none.
    if (Units().empty()) {
        std::fprintf(stderr, "no clip: ffmpeg with libx264 is needed\n");
        return 1;
    }
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Tells which vector code the BM_OurYUVToRGBA figures belong to on this machine.
    std::printf("YUV-to-RGBA vector path: %s\n", YUVToRGBAVectorPath());
    reporter.PrintRatio("BM_OurH264Stage", "BM_BareLibavcodecSwscale");
    reporter.PrintRatio("BM_OurH264StageAlone", "BM_BareLibavcodecSwscale");
    reporter.PrintRatio("BM_OurYUVToRGBA", "BM_SwscaleYUVToRGBA");
    reporter.PrintRatio("BM_OurYUVToRGBA_SSE2", "BM_SwscaleYUVToRGBA");
    benchmark::Shutdown();
    return 0;
}
