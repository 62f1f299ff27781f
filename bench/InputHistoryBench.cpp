// Input path: one input packet into the redundant history (append, trim to
// 1294 bytes, concatenate) beside a bare copy of the same 1287 bytes, and
// the HUD items' copy into the overlays' model beside copying the map alone.
#include "engine/QVClientHUDItems.h"
#include "engine/QVDataDisplay.h"
#include "engine/QVInputPackets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The history lives outside the loop, so it fills during the first iterations and later ones work
// at the trimmed size. Lock and Unlock are part of the timing, and AddLocked is called between
// them.
static void BM_InputHistoryAdd(benchmark::State& state) {
    CQVInputHistory history;
    std::vector<uint8_t> payload = QVBuildJoystickInput(0, 0, 1);
    QVAppendInputIndex(payload, 7);
    for (auto _ : state) {
        history.Lock();
        std::vector<uint8_t> out = history.AddLocked(payload.data(), payload.size());
        history.Unlock();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InputHistoryAdd);

// Allocates a new vector each time because AddLocked returns one too; its zero fill is timed along
// with the copy.
static void BM_BareHistoryCopy(benchmark::State& state) {
    std::vector<uint8_t> full(1287, 0x5A);
    for (auto _ : state) {
        std::vector<uint8_t> out(full.size());
        std::memcpy(out.data(), full.data(), full.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BareHistoryCopy);

// Sets up 16 items, four for each of four players, with item types 0 to 3 in turn.
static CQVClientHUDItems MakeItems() {
    CQVClientHUDItems items;
    for (uint8_t p = 0; p < 4; ++p)
        for (uint8_t i = 0; i < 4; ++i) {
            tQVPacketDataDisplaySetup s;
            s.player = p;
            s.item = i;
            s.itemType = static_cast<uint8_t>(i % 4);
            s.title = "Item title";
            items.Setup(s);
        }
    return items;
}

// BuildDisplayItems runs inside the loop, so the figure covers building the map as well as handing
// it to the model.
static void BM_HUDSyncIntoModel(benchmark::State& state) {
    CQVClientHUDItems items = MakeItems();
    CQVDataDisplay model;
    for (auto _ : state)
        model.UpdateDataDisplayItems(items.BuildDisplayItems());
}
BENCHMARK(BM_HUDSyncIntoModel);

// Here the map is built once beforehand; an iteration copies it and destroys the copy.
static void BM_BareHUDMapCopy(benchmark::State& state) {
    tDataDisplayItems built = MakeItems().BuildDisplayItems();
    for (auto _ : state) {
        tDataDisplayItems copy = built;
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_BareHUDMapCopy);

BENCHMARK_MAIN();
