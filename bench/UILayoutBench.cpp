// One layout pass over 1,000 child widgets (vertical, then relative with
// each child placed below the one before it, listed in order) beside a
// plain loop that sets the same positions on the same widgets. Printed at
// the end: each pass's time over the plain loop's. Headless (no GL).
//   build/bench/bench_ui_layout --benchmark_repetitions=3

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/ui/Layout.h"
#include "kite/ui/LayoutParameter.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace kite2d;
using namespace kite2d::ui;

constexpr int kCount = 1000;

Layout* makeLayout(Layout::Type type) {
    Layout* layout = Layout::create();
    layout->retain();
    layout->setLayoutType(type);
    layout->setContentSize(Size(400, kCount * 12.0f));
    for (int i = 0; i < kCount; ++i) {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(40, 10));
        layout->addChild(w);
        if (type == Layout::Type::RELATIVE) {
            auto* p = static_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
            p->setRelativeName("n" + std::to_string(i));
            if (i > 0) {
                p->setRelativeToWidgetName("n" + std::to_string(i - 1));
                p->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_LEFTALIGN);
            }
        }
        if (LayoutParameter* p = w->getLayoutParameter())
            p->setMargin(Margin(1, 2, 0, 0));
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return layout;
}

void BM_VerticalLayoutPass(benchmark::State& state) {
    Layout* layout = makeLayout(Layout::Type::VERTICAL);
    for (auto _ : state) {
        layout->forceDoLayout();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    layout->release();
}
BENCHMARK(BM_VerticalLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_RelativeLayoutPass(benchmark::State& state) {
    Layout* layout = makeLayout(Layout::Type::RELATIVE);
    for (auto _ : state) {
        layout->forceDoLayout();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    layout->release();
}
BENCHMARK(BM_RelativeLayoutPass)->Unit(benchmark::kMicrosecond);

// The same positions as the vertical pass, set directly.
void BM_PlainPositionLoop(benchmark::State& state) {
    Layout* layout = makeLayout(Layout::Type::ABSOLUTE);
    const std::vector<Node*> children = layout->getChildren();
    for (auto _ : state) {
        float top = layout->getContentSize().height;
        for (Node* child : children) {
            child->setPosition(Vec2(1.0f, top - 10.0f - 2.0f));
            top = child->getPosition().y;
        }
        benchmark::ClobberMemory();
    }
    layout->release();
}
BENCHMARK(BM_PlainPositionLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_VerticalLayoutPass", "BM_PlainPositionLoop", " (1,000 children)");
    reporter.PrintRatio("BM_RelativeLayoutPass", "BM_PlainPositionLoop", " (1,000 children, a chain)");
    benchmark::Shutdown();
    return 0;
}
