// One step of the profiler overlay (DebugGraphManager::Update: a history
// row, 25 graphs each moved one pixel, given a new column and uploaded, the
// labels due on that step, and the 512 x 128 legacy bars moved and
// uploaded) beside a plain loop of the same buffer moves and bare
// glTexSubImage2D uploads on textures bound one after another. Both end with
// glFinish, so the driver's copies are inside the measured time. Printed at
// the end: the step's time over the bare loop's.
//
// GL is Mesa under the private Xvfb of the GL test fixture; run by hand:
//   build/bench/bench_profiler_step --benchmark_repetitions=3

#include "app/profiler/DebugGraphManager.h"
#include "app/profiler/ProfilerGraphPixels.h"

#include "kite/2d/Node.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"

#include "EngineOnResources.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kite2d;
using namespace vortelune::profiler;

constexpr int kGraphs = 25;

struct Stage {
    Node* scene = nullptr;
    std::unique_ptr<DebugGraphManager> profiler;
    std::string error;

    static Stage& get() {
        static Stage stage;
        return stage;
    }

private:
    Stage() {
        if (!vlbench::StartEngineOnResources(VL_RESOURCES_DIR, &error))
            return;
        scene = Node::create("ProfilerBenchScene");
        scene->retain();
        DebugGraphManager::Services services;
        services.writablePath = ""; // nothing saved
        profiler = std::make_unique<DebugGraphManager>(services);
        profiler->Setup(scene, Size(1280, 720));
        if (!profiler->IsSetUp())
            error = "the overlay did not set up (pictures under " VL_RESOURCES_DIR "?)";
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_ProfilerStep(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    std::vector<uint32_t> legacy(15, 3), steps(33, 0);
    uint32_t n = 0;
    for (auto _ : state) {
        for (int c = 1; c <= 16; ++c)
            steps[c] = (n + c) % 20;
        ++n;
        stage.profiler->Update(legacy, steps, static_cast<CQVEngineClient*>(nullptr));
        glFinish();
    }
}
BENCHMARK(BM_ProfilerStep)->Unit(benchmark::kMicrosecond);

// The same pixels moved and uploaded, without the overlay.
void BM_BareBufferMovesAndUploads(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    std::vector<std::vector<uint32_t>> graphs(kGraphs, std::vector<uint32_t>(kGraphWidth * kGraphHeight, kEmptyColour));
    std::vector<uint32_t> bars(kLegacyWidth * kLegacyHeight, kLegacyBackground);
    GLuint textures[kGraphs + 1];
    glGenTextures(kGraphs + 1, textures);
    for (int i = 0; i <= kGraphs; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        const bool legacy = i == kGraphs;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, legacy ? kLegacyWidth : kGraphWidth,
                     legacy ? kLegacyHeight : kGraphHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     legacy ? bars.data() : graphs[i].data());
    }
    glFinish();
    uint32_t n = 0;
    for (auto _ : state) {
        ++n;
        for (int i = 0; i < kGraphs; ++i) {
            uint32_t* px = graphs[i].data();
            std::memmove(px, px + 1, (graphs[i].size() - 1) * sizeof(uint32_t));
            for (int y = 0; y < kGraphHeight; ++y)
                px[y * kGraphWidth + kGraphWidth - 1] = y < static_cast<int>(n % 32) ? 0xc000ff00 : kEmptyColour;
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kGraphWidth, kGraphHeight, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
        std::memmove(bars.data(), bars.data() + 1, (bars.size() - 1) * sizeof(uint32_t));
        for (int y = 0; y < kLegacyHeight; ++y)
            bars[y * kLegacyWidth + kLegacyWidth - 1] = y < 64 ? 0xc000ff00 : kLegacyBackground;
        glBindTexture(GL_TEXTURE_2D, textures[kGraphs]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kLegacyWidth, kLegacyHeight, GL_RGBA, GL_UNSIGNED_BYTE, bars.data());
        glFinish();
    }
    glDeleteTextures(kGraphs + 1, textures);
}
BENCHMARK(BM_BareBufferMovesAndUploads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ProfilerStep", "BM_BareBufferMovesAndUploads",
                        " (a profiler step / its buffer moves and uploads by hand)");
    benchmark::Shutdown();
    Stage& stage = Stage::get();
    if (stage.profiler)
        stage.profiler->Destroy(stage.scene);
    stage.profiler.reset();
    if (stage.scene)
        stage.scene->release();
    Director::ClearAndReset();
    return 0;
}
