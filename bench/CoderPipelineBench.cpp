// Coder core costs beside the bare calls they wrap: UnpackMemory against
// zlib's uncompress on one 1280x720 XRGB frame, and one Code + EndFrame of
// an input-only pipeline against copying the frame with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <zlib.h>

#include "coder/Decoder.h"
#include "coder/PackMemory.h"

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// 1280 * 720 * 4 = 3,686,400 bytes.
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// Built on the first call and shared by the benchmarks from then on, so callers must not change
// it.
const std::vector<uint8_t>& Frame() {
    static std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> f(kFrameBytes);
        // Pixel index modulo 251, XORed with the row (5120 bytes per row), cut to a byte. All four
        // bytes of a pixel are equal: i = 5124 is pixel 1281 in row 1, giving 26 ^ 1 = 27.
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = static_cast<uint8_t>((i / 4) % 251 ^ (i / 5120));
        return f;
    }();
    return frame;
}

const std::vector<uint8_t>& Packed() {
    static std::vector<uint8_t> packed = [] {
        // compressBound is zlib's worst case, so the output always fits; compress2 then sets
        // length to the real size.
        std::vector<uint8_t> p(compressBound(kFrameBytes));
        uLongf length = p.size();
        compress2(p.data(), &length, Frame().data(), kFrameBytes, 9);
        p.resize(length);
        return p;
    }();
    return packed;
}

void BM_UnpackMemory(benchmark::State& state) {
    std::vector<uint8_t> out(kFrameBytes);
    for (auto _ : state) {
        bool ok = UnpackMemory(Packed().data(), static_cast<long>(Packed().size()), out.data(),
                               static_cast<long>(out.size()));
        benchmark::DoNotOptimize(ok);
    }
    // Throughput counts unpacked bytes, not packed ones, here and in BM_ZlibUncompress, so the two
    // rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_ZlibUncompress(benchmark::State& state) {
    std::vector<uint8_t> out(kFrameBytes);
    for (auto _ : state) {
        // uncompress reads this as the room available and overwrites it with the size written, so
        // it is set again each round.
        uLongf length = out.size();
        int result = uncompress(out.data(), &length, Packed().data(), Packed().size());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_InputPipelineFrame(benchmark::State& state) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    // The text repeats kWidth and kHeight as literals, so change them together. CreateFromRawData
    // below takes the height before the width.
    coder.Setup("[I:[1280,720,1,1]]");
    CVideoBuffer input;
    input.CreateFromRawData(1, kHeight, kWidth, Frame().data());
    for (auto _ : state) {
        coder.Code(0, &input, CODE_FLAG_NONE);
        benchmark::DoNotOptimize(coder.EndFrame());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

// The floor for BM_InputPipelineFrame: one plain copy of the same frame into a buffer allocated
// beforehand.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> out(kFrameBytes);
    for (auto _ : state) {
        memcpy(out.data(), Frame().data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
} // namespace

BENCHMARK(BM_UnpackMemory);
BENCHMARK(BM_ZlibUncompress);
BENCHMARK(BM_InputPipelineFrame);
BENCHMARK(BM_MemcpyFrame);
BENCHMARK_MAIN();
