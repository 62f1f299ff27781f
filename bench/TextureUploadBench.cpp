// The game picture's per-frame upload: Texture2D::updateWithData of a whole
// RGBA8888 frame at 1280 x 720 and 1920 x 1080, beside a bare
// glTexSubImage2D loop on a texture bound once, and beside a memcpy of the
// same bytes (the floor of any upload that copies). Every GL iteration ends
// with glFinish, so the driver's copy is inside the measured time. The
// "allocs/frame" counter is the heap allocations (malloc family and operator
// new, the driver's included) made per iteration; the goal for
// updateWithData is that of the bare loop, none.
//
// GL is Mesa under the private Xvfb of the test fixture; run by hand:
//   build/bench/bench_texture_upload

#include "kite/base/Director.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include "support/gl/GLTestContext.h"

#include "MallocCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Frame {
    int width;
    int height;
};
constexpr Frame kFrames[] = {{1280, 720}, {1920, 1080}};

bool ensureGL(benchmark::State& state) {
    std::string why;
    if (!vltest::EnsureGLContext(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return false;
    }
    return true;
}

std::vector<unsigned char> picture(const Frame& f) {
    std::vector<unsigned char> bytes(size_t(f.width) * f.height * 4);
    uint32_t x = 0x12345678;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return bytes;
}

void report(benchmark::State& state, const Frame& f, uint64_t allocationsBefore) {
    const uint64_t allocations = vlbench::MallocCalls() - allocationsBefore;
    state.SetBytesProcessed(int64_t(state.iterations()) * f.width * f.height * 4);
    state.counters["allocs/frame"] =
        VL_COUNT_ALLOCATIONS ? double(allocations) / double(state.iterations() ? state.iterations() : 1) : -1.0;
}

void BM_UpdateWithData(benchmark::State& state) {
    if (!ensureGL(state))
        return;
    const Frame f = kFrames[state.range(0)];
    const auto bytes = picture(f);
    auto* texture = new kite2d::Texture2D();
    texture->initWithData(bytes.data(), ssize_t(bytes.size()), kite2d::Texture2D::PixelFormat::RGBA8888, f.width,
                          f.height, kite2d::Size(float(f.width), float(f.height)));
    texture->setAliasTexParameters();
    glFinish();
    const uint64_t before = vlbench::MallocCalls();
    for (auto _ : state) {
        const bool ok = texture->updateWithData(bytes.data(), 0, 0, f.width, f.height);
        benchmark::DoNotOptimize(ok);
        glFinish();
    }
    report(state, f, before);
    texture->release();
}
BENCHMARK(BM_UpdateWithData)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BareTexSubImage2D(benchmark::State& state) {
    if (!ensureGL(state))
        return;
    const Frame f = kFrames[state.range(0)];
    const auto bytes = picture(f);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, f.width, f.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glFinish();
    const uint64_t before = vlbench::MallocCalls();
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glFinish();
    }
    report(state, f, before);
    glDeleteTextures(1, &name);
    // The engine's cache must not believe its old binding is still there.
    kite2d::GL::invalidateStateCache();
}
BENCHMARK(BM_BareTexSubImage2D)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
    const Frame f = kFrames[state.range(0)];
    const auto bytes = picture(f);
    std::vector<unsigned char> out(bytes.size());
    const uint64_t before = vlbench::MallocCalls();
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    report(state, f, before);
}
BENCHMARK(BM_MemcpyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Frames: arg 0 = 1280 x 720, arg 1 = 1920 x 1080 (RGBA8888)%s\n",
                VL_COUNT_ALLOCATIONS ? "" : "; allocations not counted under a sanitizer (-1)");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Director made by the texture's program lookup goes with GL still current.
    kite2d::Director::ClearAndReset();
    return 0;
}
