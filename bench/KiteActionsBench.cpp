// The action manager stepping 10,000 nodes, each running a repeated
// sequence of two fades (the first eased), beside the plain loop that
// computes the same opacities: once writing them through the node's
// setOpacity, once into a bare byte array (the limit). One frame of 1/60 s
// per iteration; the ratios are printed at the end.

#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionManager.h"
#include "kite/2d/ActionRepeat.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/Node.h"
#include "kite/2d/TweenFunction.h"
#include "kite/base/AutoreleasePool.h"

#include <benchmark/benchmark.h>

#include "WallTimeRatios.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kHalf = 0.5f; // seconds per fade

class BenchNode : public kite2d::Node {
public:
    BenchNode() = default;
};

std::vector<BenchNode*> makeNodes() {
    std::vector<BenchNode*> nodes;
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(new BenchNode());
    return nodes;
}

void releaseNodes(std::vector<BenchNode*>& nodes) {
    for (BenchNode* node : nodes)
        node->release();
    nodes.clear();
}

void BM_ActionManagerSequences(benchmark::State& state) {
    kite2d::AutoreleasePool pool;
    auto* manager = new kite2d::ActionManager();
    std::vector<BenchNode*> nodes = makeNodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->setActionManager(manager);
        auto* fadeOut = kite2d::EaseSineInOut::create(kite2d::FadeTo::create(kHalf, 0));
        auto* fadeIn = kite2d::FadeTo::create(kHalf, 255);
        auto* repeat = kite2d::RepeatForever::create(kite2d::Sequence::create(fadeOut, fadeIn, nullptr));
        manager->addAction(repeat, nodes[i], false);
        // Spread the phases so both halves and the hand-over are exercised.
        for (size_t s = 0; s < i % 60; ++s)
            repeat->step(kFrame);
    }
    pool.clear();
    for (auto _ : state)
        manager->update(kFrame);
    state.SetItemsProcessed(state.iterations() * kNodes);
    manager->removeAllActions();
    releaseNodes(nodes);
    manager->release();
}
BENCHMARK(BM_ActionManagerSequences)->Unit(benchmark::kMicrosecond);

// The same opacity per node and frame, by hand.
struct Plain {
    float elapsed;
};

inline uint8_t opacityAt(Plain& p) {
    p.elapsed += kFrame;
    const float phase = std::fmod(p.elapsed, 2.0f * kHalf);
    if (phase < kHalf) {
        const float t = kite2d::tweenfunc::sineEaseInOut(phase / kHalf);
        return static_cast<uint8_t>(static_cast<int>((0 - 255) * t + 255) & 0xff);
    }
    const float t = (phase - kHalf) / kHalf;
    return static_cast<uint8_t>(static_cast<int>(255 * t) & 0xff);
}

std::vector<Plain> plainStates() {
    std::vector<Plain> states(kNodes);
    for (int i = 0; i < kNodes; ++i)
        states[i] = Plain{kFrame * static_cast<float>(i % 60)};
    return states;
}

void BM_PlainLoopThroughSetOpacity(benchmark::State& state) {
    std::vector<BenchNode*> nodes = makeNodes();
    std::vector<Plain> states = plainStates();
    for (auto _ : state)
        for (int i = 0; i < kNodes; ++i)
            nodes[i]->setOpacity(opacityAt(states[i]));
    state.SetItemsProcessed(state.iterations() * kNodes);
    releaseNodes(nodes);
}
BENCHMARK(BM_PlainLoopThroughSetOpacity)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopIntoBytes(benchmark::State& state) {
    std::vector<Plain> states = plainStates();
    std::vector<uint8_t> opacity(kNodes);
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i)
            opacity[i] = opacityAt(states[i]);
        benchmark::DoNotOptimize(opacity.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainLoopIntoBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::WallTimeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ActionManagerSequences", "BM_PlainLoopThroughSetOpacity");
    reporter.PrintRatio("BM_ActionManagerSequences", "BM_PlainLoopIntoBytes");
    benchmark::Shutdown();
    return 0;
}
