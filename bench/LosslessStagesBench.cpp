// Throughput of the lossless decode stages next to the bare library call on
// the same data, in one run: "LZD" vs LZ4_decompress_safe, "ZSD" vs
// ZSTD_decompress, "ZD" vs inflate; move-to-front vs a plain table-driven
// decoder (and memcpy, the floor); temporal XOR vs memcpy.
// The data is a 640x480 XRGB picture from ffmpeg's testsrc2 (a synthetic
// picture when ffmpeg is missing). After the runs it prints stage / bare,
// of the medians of 5 repetitions in random order (give
// --benchmark_repetitions to choose otherwise).
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coder/CoderStageDecLZ4.h"
#include "coder/CoderStageDecMoveToFront.h"
#include "coder/CoderStageDecTemporalXOR.h"
#include "coder/CoderStageDecZlib.h"
#include "coder/CoderStageDecZstandard.h"
#include "support/codecs/CompressTools.h"

#include "RatioReporter.h"

namespace {
using Bytes = std::vector<uint8_t>;

const Bytes& Picture() {
    static Bytes picture = [] {
        std::vector<Bytes> frames;
        if (vltest::FfmpegTestPicture(640, 480, "bgr0", 1, &frames))
            return frames[0];
        Bytes b(640 * 480 * 4);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>((i % 2560) / 10 + (i / 2560) / 16);
        return b;
    }();
    return picture;
}

Bytes RawDeflate(const Bytes& data) {
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

CVideoBufferInfo Coded() {
    CVideoBufferInfo info;
    info.width = info.fullWidth = 640;
    info.height = info.fullHeight = 480;
    info.decodedFormat = 1;
    info.dataFormat = 3;
    return info;
}

// A stage wired to a coded input and a variable-size output. The packet is
// copied into the input once: the stages empty their input (Flush) without
// touching its bytes, so giving the same packet again only restores its size,
// and a run times the stage, not a copy the bare call does not make.
struct Wired {
    explicit Wired(CCoderStage* created) : stage(created) {
        CVideoBufferInfo in = Coded();
        const CDataBufferInfo* formats[1] = {&in};
        stage->SetInputFormat(1, formats);
        input.Create(&in, 0);
        output.Create(&in, 0);
    }
    int Code(const Bytes& packet) {
        if (loaded != &packet) {
            input.OverwriteFromData(packet.data(), packet.size(), false);
            loaded = &packet;
        } else {
            input.SetDataSize(packet.size());
        }
        output.Flush();
        CDataBuffer* ins[1] = {&input};
        CDataBuffer* outs[1] = {&output};
        return stage->Code(0, 1, CODE_FLAG_END_FRAME, ins, outs);
    }
    std::unique_ptr<CCoderStage> stage;
    CVideoBuffer input;
    CVideoBuffer output;
    const Bytes* loaded = nullptr;
};

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Picture().size()));
}

void BM_LZ4_Stage(benchmark::State& state) {
    const Bytes block =
        vltest::WrapBlock("LZ", vltest::Lz4BlockFromLibrary(Picture()), static_cast<uint32_t>(Picture().size()));
    Wired w(CCoderStageDecLZ4::CreateStage(CODER_CLASS_VIDEO, "3"));
    for (auto _ : state)
        if (w.Code(block) != 0x82)
            state.SkipWithError("LZ4 stage failed");
    SetBytes(state);
}

void BM_LZ4_Bare(benchmark::State& state) {
    const Bytes compressed = vltest::Lz4BlockFromLibrary(Picture());
    Bytes out(Picture().size());
    for (auto _ : state) {
        int n =
            LZ4_decompress_safe(reinterpret_cast<const char*>(compressed.data()), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(compressed.size()), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    SetBytes(state);
}

Bytes ZstdCompressed() {
    Bytes out(ZSTD_compressBound(Picture().size()));
    out.resize(ZSTD_compress(out.data(), out.size(), Picture().data(), Picture().size(), 3));
    return out;
}

void BM_Zstandard_Stage(benchmark::State& state) {
    const Bytes block = vltest::WrapBlock("Zs", ZstdCompressed(), static_cast<uint32_t>(Picture().size()));
    Wired w(CCoderStageDecZstandard::CreateStage(CODER_CLASS_VIDEO, "3"));
    for (auto _ : state)
        if (w.Code(block) != 0x82)
            state.SkipWithError("Zstandard stage failed");
    SetBytes(state);
}

void BM_Zstandard_Bare(benchmark::State& state) {
    const Bytes compressed = ZstdCompressed();
    Bytes out(Picture().size());
    for (auto _ : state) {
        size_t n = ZSTD_decompress(out.data(), out.size(), compressed.data(), compressed.size());
        benchmark::DoNotOptimize(n);
    }
    SetBytes(state);
}

void BM_Zlib_Stage(benchmark::State& state) {
    // A finished stream per frame: the stage starts a new one after its end.
    const Bytes stream = RawDeflate(Picture());
    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "3"));
    for (auto _ : state) {
        if (w.Code(stream) != 0x82 || w.output.GetDataSize() != Picture().size())
            state.SkipWithError("zlib stage failed");
    }
    SetBytes(state);
}

void BM_Zlib_Bare(benchmark::State& state) {
    const Bytes stream = RawDeflate(Picture());
    Bytes out(Picture().size());
    for (auto _ : state) {
        z_stream z;
        std::memset(&z, 0, sizeof(z));
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int r = inflate(&z, Z_SYNC_FLUSH);
        benchmark::DoNotOptimize(r);
        inflateEnd(&z);
    }
    SetBytes(state);
}

// What the server sends: the picture after its move-to-front transform.
Bytes MoveToFrontEncoded() {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    Bytes out;
    out.reserve(Picture().size());
    for (uint8_t v : Picture()) {
        int j = 0;
        while (table[j] != v)
            ++j;
        out.push_back(static_cast<uint8_t>(j));
        std::memmove(table + 1, table, static_cast<size_t>(j));
        table[0] = v;
    }
    return out;
}

void BM_MoveToFront_Stage(benchmark::State& state) {
    const Bytes encoded = MoveToFrontEncoded();
    Wired w(CCoderStageDecMoveToFront::CreateStage(CODER_CLASS_VIDEO, "3"));
    for (auto _ : state)
        w.Code(encoded);
    SetBytes(state);
}

void BM_MoveToFront_Bare(benchmark::State& state) {
    Bytes out(Picture().size());
    for (auto _ : state) {
        std::memcpy(out.data(), Picture().data(), out.size());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

// A plain table-driven move-to-front decoder, as anyone would write it: the
// one the stage must not be slower than (memcpy is the floor no decoder of a
// serial transform reaches).
void PlainMoveToFrontDecode(const uint8_t* in, size_t size, uint8_t* out) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < size; ++i) {
        const unsigned m = in[i];
        const uint8_t value = table[m];
        for (unsigned j = m; j > 0; --j)
            table[j] = table[j - 1];
        table[0] = value;
        out[i] = value;
    }
}

void BM_MoveToFront_Plain(benchmark::State& state) {
    const Bytes encoded = MoveToFrontEncoded();
    Bytes out(encoded.size());
    for (auto _ : state) {
        PlainMoveToFrontDecode(encoded.data(), encoded.size(), out.data());
        benchmark::ClobberMemory();
    }
    if (out != Picture())
        state.SkipWithError("the plain decoder does not give the picture back");
    SetBytes(state);
}

// What a server sends for the second picture of the clip: the XOR with the
// first (zero where the picture did not change), after the marker 0.
const Bytes& DeltaFrame() {
    static Bytes delta = [] {
        std::vector<Bytes> frames;
        Bytes d(Picture().size() + 1, 1); // synthetic: every byte changes
        if (vltest::FfmpegTestPicture(640, 480, "bgr0", 2, &frames) && frames.size() == 2 &&
            frames[1].size() == Picture().size())
            for (size_t i = 0; i < Picture().size(); ++i)
                d[i + 1] = frames[0][i] ^ frames[1][i];
        d[0] = 0;
        return d;
    }();
    return delta;
}

void TemporalXORStage(benchmark::State& state, const Bytes& delta) {
    Bytes key(Picture().size() + 1);
    key[0] = 255;
    std::copy(Picture().begin(), Picture().end(), key.begin() + 1);
    Wired w(CCoderStageDecTemporalXOR::CreateStage(CODER_CLASS_VIDEO, "3"));
    w.Code(key);
    for (auto _ : state)
        w.Code(delta);
    SetBytes(state);
}

// Deltas of the real clip, and one that changes every byte (the worst case).
void BM_TemporalXOR_Stage(benchmark::State& state) { TemporalXORStage(state, DeltaFrame()); }
void BM_TemporalXOR_StageEveryByte(benchmark::State& state) {
    Bytes delta(Picture().size() + 1, 1);
    delta[0] = 0;
    TemporalXORStage(state, delta);
}

void BM_TemporalXOR_Bare(benchmark::State& state) { BM_MoveToFront_Bare(state); }

BENCHMARK(BM_LZ4_Stage);
BENCHMARK(BM_LZ4_Bare);
BENCHMARK(BM_Zstandard_Stage);
BENCHMARK(BM_Zstandard_Bare);
BENCHMARK(BM_Zlib_Stage);
BENCHMARK(BM_Zlib_Bare);
BENCHMARK(BM_MoveToFront_Stage);
BENCHMARK(BM_MoveToFront_Bare);
BENCHMARK(BM_MoveToFront_Plain);
BENCHMARK(BM_TemporalXOR_Stage);
BENCHMARK(BM_TemporalXOR_StageEveryByte);
BENCHMARK(BM_TemporalXOR_Bare);

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> added;
    std::vector<char*> args = vlbench::MedianRunArguments(argc, argv, &added);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nstage time / bare time (1.00 = as fast as the bare call):\n");
    for (const char* name : {"LZ4", "Zstandard", "Zlib"})
        reporter.PrintRatio(std::string("BM_") + name + "_Stage", std::string("BM_") + name + "_Bare");
    reporter.PrintRatio("BM_MoveToFront_Stage", "BM_MoveToFront_Plain", "  (a plain table-driven decoder)");
    reporter.PrintRatio("BM_MoveToFront_Stage", "BM_MoveToFront_Bare", "  (memcpy)");
    reporter.PrintRatio("BM_TemporalXOR_Stage", "BM_TemporalXOR_Bare", "  (memcpy; deltas of the clip)");
    reporter.PrintRatio("BM_TemporalXOR_StageEveryByte", "BM_TemporalXOR_Bare", "  (memcpy; every byte changes)");
    benchmark::Shutdown();
    return 0;
}
