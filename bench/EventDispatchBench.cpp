// The event dispatcher's hot paths beside the bare calls they amount to: a
// keyboard event to 10, 100 and 1,000 listeners with fixed priorities and
// with scene-graph priority, a touch to as many one-by-one listeners through
// the camera walk, each beside calling the same number of std::function
// callbacks directly; and the scene-graph re-sort of 1k- and 10k-node trees
// beside a bare recursive walk that ranks the nodes and a stable sort of the
// listeners by rank. Prints the ratios at the end (the dispatcher's cost
// over the bare one).
#include <benchmark/benchmark.h>

#include "WallTimeRatios.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kite/base/AutoreleasePool.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "support/kitenodes/FakeNodeTree.h"

using namespace kite2d;
using kitetest::FakeCamera;
using kitetest::FakeNode;
using kitetest::FakeScene;

namespace {

int g_calls = 0;

// A dispatcher with a running scene and one camera.
struct World {
    EventDispatcher* dispatcher = new EventDispatcher();
    FakeScene* scene = new FakeScene(dispatcher, "scene");

    World() {
        dispatcher->setEnabled(true);
        scene->addNew<FakeCamera>("camera")->setDepth(0);
        scene->onEnter();
        dispatcher->setRunningSceneSource([this] { return scene; });
    }
    ~World() {
        scene->release();
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

EventListenerKeyboard* countingKeys() {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) { ++g_calls; };
    return listener;
}

void BM_DispatchFixedPriority(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) // filed in reverse, so the first dispatch sorts
        world.dispatcher->addEventListenerWithFixedPriority(countingKeys(), n - i);
    EventKeyboard event(EventKeyboard::KeyCode::KEY_A, true);
    for (auto _ : state)
        world.dispatcher->dispatchEvent(&event);
    benchmark::DoNotOptimize(g_calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DispatchFixedPriority)->Arg(10)->Arg(100)->Arg(1000);

void BM_DispatchSceneGraph(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.dispatcher->addEventListenerWithSceneGraphPriority(countingKeys(),
                                                                 world.scene->addNew<FakeNode>("n", i % 7 - 3));
    EventKeyboard event(EventKeyboard::KeyCode::KEY_A, true);
    for (auto _ : state)
        world.dispatcher->dispatchEvent(&event);
    benchmark::DoNotOptimize(g_calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DispatchSceneGraph)->Arg(10)->Arg(100)->Arg(1000);

void BM_DispatchTouchOneByOne(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) {
            ++g_calls;
            return false; // nobody claims: every listener sees the touch
        };
        world.dispatcher->addEventListenerWithSceneGraphPriority(listener, world.scene->addNew<FakeNode>("n"));
    }
    Touch touch;
    touch.setTouchData(0, 10.0f, 10.0f);
    for (auto _ : state) {
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.addTouch(&touch);
        world.dispatcher->dispatchEvent(&event);
    }
    benchmark::DoNotOptimize(g_calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DispatchTouchOneByOne)->Arg(10)->Arg(100)->Arg(1000);

// What the listeners' own callbacks cost when called straight from a list.
void BM_DirectCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::function<void(EventKeyboard::KeyCode, Event*)>> callbacks(
        static_cast<size_t>(n), [](EventKeyboard::KeyCode, Event*) { ++g_calls; });
    EventKeyboard event(EventKeyboard::KeyCode::KEY_A, true);
    for (auto _ : state) {
        for (auto& callback : callbacks)
            callback(event.getKeyCode(), &event);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(g_calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DirectCalls)->Arg(10)->Arg(100)->Arg(1000);

// A tree of `count` nodes (fanout 8), one disabled listener each: the
// dispatch then costs the re-sort and the eligibility checks, no callbacks.
void BM_SortSceneGraph(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (FakeNode* node : kitetest::buildTree(world.scene, n, 8)) {
        auto* listener = countingKeys();
        listener->setEnabled(false);
        world.dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    EventKeyboard event(EventKeyboard::KeyCode::KEY_A, true);
    for (auto _ : state) {
        world.dispatcher->setDirtyForNode(world.scene);
        world.dispatcher->dispatchEvent(&event);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortSceneGraph)->Arg(1000)->Arg(10000);

// The least a re-sort can do: one recursive walk in draw order numbering the
// nodes into a flat map, then a stable sort of (rank, listener) pairs.
void rankBare(Node* node, std::unordered_map<Node*, int>& ranks, int& next) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i] && children[i]->getLocalZOrder() < 0; ++i)
        rankBare(children[i], ranks, next);
    ranks[node] = ++next;
    for (; i < children.size(); ++i)
        if (children[i])
            rankBare(children[i], ranks, next);
}

void BM_BareRankAndSort(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    std::vector<FakeNode*> nodes = kitetest::buildTree(world.scene, n, 8);
    for (FakeNode* node : nodes)
        node->sortAllChildren();
    world.scene->sortAllChildren();
    std::vector<std::pair<int, Node*>> listeners;
    std::unordered_map<Node*, int> ranks;
    for (auto _ : state) {
        ranks.clear();
        int next = 0;
        rankBare(world.scene, ranks, next);
        listeners.clear();
        for (FakeNode* node : nodes)
            listeners.emplace_back(ranks[node], node);
        std::stable_sort(
            listeners.begin(), listeners.end(),
            [](const std::pair<int, Node*>& a, const std::pair<int, Node*>& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(listeners.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareRankAndSort)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::WallTimeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10", "100", "1000"}) {
        const std::string direct = std::string("BM_DirectCalls/") + n;
        reporter.PrintRatio(std::string("BM_DispatchFixedPriority/") + n, direct);
        reporter.PrintRatio(std::string("BM_DispatchSceneGraph/") + n, direct);
        reporter.PrintRatio(std::string("BM_DispatchTouchOneByOne/") + n, direct);
    }
    for (const char* n : {"1000", "10000"})
        reporter.PrintRatio(std::string("BM_SortSceneGraph/") + n, std::string("BM_BareRankAndSort/") + n);
    benchmark::Shutdown();
    return 0;
}
