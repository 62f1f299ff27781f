// One frame of the challenge HUD with two unchanged server items (a
// countdown and a score) beside a plain loop that reads the same two items
// through the data display's getters and compares them with the values it
// last saw: what a frame costs when nothing changed, the HUD's common case.
// A third run changes the score every frame (a label text set and laid
// out), for scale. Printed at the end: the HUD frame over the plain loop.
//
// The HUD's pictures and fonts come from the build's resource folder; GL is
// Mesa under the private Xvfb of the GL test fixture. Run by hand:
//   build/bench/bench_hud_frame --benchmark_repetitions=3

#include "app/overlays/ChallengeHUD.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Node.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"

#include "EngineOnResources.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kite2d;

tDataDisplayItems Items(uint32_t score) {
    tDataDisplayItem time;
    time.type = QV_DATA_DISPLAY_TIME_DOWN;
    time.title = "Time Left";
    time.value = 93000;
    tDataDisplayItem points;
    points.type = QV_DATA_DISPLAY_INT;
    points.title = "Score";
    points.value = score;
    tDataDisplayItems items;
    items[HUDPlayerIndex(0)] = {time, points};
    return items;
}

struct Stage {
    ChallengeHUD* hud = nullptr;
    CQVDataDisplay display;
    std::string error;

    static Stage& get() {
        static Stage stage;
        return stage;
    }

private:
    Stage() {
        if (!vlbench::StartEngineOnResources(VL_RESOURCES_DIR, &error))
            return;
        FakeNativeUIParameters(Size(1280, 720), 0, FAKE_UI_NO_TOUCH);
        hud = new ChallengeHUD();
        hud->Setup(Size(1280, 720));
        if (hud->GetBackground() == nullptr || hud->GetCategoryOneValue() == nullptr) {
            error = "the HUD's pictures or fonts are missing (build vl_overlay_pictures)";
            return;
        }
        display.UpdateDataDisplayItems(Items(100));
        hud->UpdateDisplay(display);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_HUDFrameUnchanged(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    for (auto _ : state)
        stage.hud->UpdateDisplay(stage.display);
}
BENCHMARK(BM_HUDFrameUnchanged);

// The least a frame can do: read both items and compare them.
void BM_PlainReadOfTheItems(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    CQVDataDisplay& display = stage.display;
    const HUDPlayerIndex player(0);
    uint32_t lastTime = display.GetDataDisplayItemAsTime(player, HUDItemIndex(0));
    uint32_t lastScore = display.GetDataDisplayItemAsUInt(player, HUDItemIndex(1));
    int changes = 0;
    for (auto _ : state) {
        const int n = display.GetDataDisplayCount(player);
        if (n >= 2 && display.GetDataDisplayItemType(player, HUDItemIndex(0)) == QV_DATA_DISPLAY_TIME_DOWN &&
            display.GetDataDisplayItemType(player, HUDItemIndex(1)) == QV_DATA_DISPLAY_INT) {
            const uint32_t t = display.GetDataDisplayItemAsTime(player, HUDItemIndex(0));
            const uint32_t s = display.GetDataDisplayItemAsUInt(player, HUDItemIndex(1));
            changes += (t / 250 != lastTime / 250) + (s != lastScore);
            lastTime = t;
            lastScore = s;
        }
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_PlainReadOfTheItems);

void BM_HUDFrameScoreChanging(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    uint32_t score = 100;
    for (auto _ : state) {
        state.PauseTiming();
        stage.display.UpdateDataDisplayItems(Items(++score));
        state.ResumeTiming();
        stage.hud->UpdateDisplay(stage.display);
    }
    stage.display.UpdateDataDisplayItems(Items(100));
    stage.hud->UpdateDisplay(stage.display);
}
BENCHMARK(BM_HUDFrameScoreChanging)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_HUDFrameUnchanged", "BM_PlainReadOfTheItems", " (unchanged HUD frame / bare reads)");
    benchmark::Shutdown();
    delete Stage::get().hud;
    PoolManager::getInstance()->getCurrentPool()->clear();
    Director::ClearAndReset();
    return 0;
}
