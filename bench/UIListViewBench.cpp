// The list view's nearest-item search over 10,000 items of random heights
// (a vertical list, laid out once) beside a plain loop over the same items
// computing every anchor point's distance. Printed at the end: the plain
// loop's time over the search's. Headless (no GL).
//   build/bench/bench_ui_listview --benchmark_repetitions=3

#include "kite/base/AutoreleasePool.h"
#include "kite/ui/ListView.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace kite2d;
using namespace kite2d::ui;

constexpr int kCount = 10000;
constexpr int kTargets = 1024;

struct Fixture {
    Fixture() {
        list = ListView::create();
        list->retain();
        list->setScrollBarEnabled(false);
        list->setContentSize(Size(300, 600));
        list->setItemsMargin(3);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> height(20, 80);
        for (int i = 0; i < kCount; ++i) {
            Widget* item = Widget::create();
            item->setContentSize(Size(300, std::floor(height(random))));
            list->pushBackCustomItem(item);
        }
        list->doLayout();
        const float total = list->getInnerContainerSize().height;
        std::uniform_real_distribution<float> y(0, total), x(0, 300);
        for (int i = 0; i < kTargets; ++i)
            targets.emplace_back(x(random), y(random));
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~Fixture() { list->release(); }

    ListView* list = nullptr;
    std::vector<Vec2> targets;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const Vec2 kAnchor(0.5f, 0.5f);

void BM_ClosestItemSearch(benchmark::State& state) {
    Fixture& f = fixture();
    size_t next = 0;
    for (auto _ : state) {
        Widget* item = f.list->getClosestItemToPosition(f.targets[next], kAnchor);
        benchmark::DoNotOptimize(item);
        next = (next + 1) % f.targets.size();
    }
}
BENCHMARK(BM_ClosestItemSearch);

void BM_PlainLinearScan(benchmark::State& state) {
    Fixture& f = fixture();
    const Vector<Widget*>& items = f.list->getItems();
    size_t next = 0;
    for (auto _ : state) {
        const Vec2& target = f.targets[next];
        Widget* best = nullptr;
        float bestDistance = 0;
        for (Widget* item : items) {
            const Size& size = item->getContentSize();
            const Vec2 p(item->getLeftBoundary() + size.width * kAnchor.x,
                         item->getBottomBoundary() + size.height * kAnchor.y);
            const float d = target.distance(p);
            if (best == nullptr || d < bestDistance) {
                best = item;
                bestDistance = d;
            }
        }
        benchmark::DoNotOptimize(best);
        next = (next + 1) % f.targets.size();
    }
}
BENCHMARK(BM_PlainLinearScan);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainLinearScan", "BM_ClosestItemSearch", " (10,000 items: times faster)");
    benchmark::Shutdown();
    return 0;
}
