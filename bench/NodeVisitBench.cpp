// The scene graph's visit beside the bare work it amounts to, on trees of
// 1,000 and 10,000 nodes (eight children a node, every node moved, turned
// and scaled): a drawn frame with every transform dirty (the root moves, so
// every node rebuilds its model-view transform) beside a bare recursive walk
// that multiplies each node's ready-made local matrix into its parent's; a
// drawn frame where nothing moved; and a frame the Director does not draw.
// Prints the ratios at the end (the visit's cost over the bare walk).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "kite/2d/Node.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include "RatioReporter.h"

using namespace kite2d;

namespace {

// The Director on the recording fakes, drawing every frame (or none).
struct Frames {
    kitetest::FakeDirectorServices services;
    Director* director;

    Frames() {
        services.install();
        director = Director::getInstance();
        auto* view = new kitetest::FakeView(services.journal, Size(1280, 720));
        director->setOpenGLView(view);
        view->release();
    }
    void draw(bool drawing) {
        director->setFramesToDraw(drawing ? -1 : 0);
        director->mainLoop();
        services.journal.clear();
    }
};

Frames& frames() {
    static Frames* instance = new Frames();
    return *instance;
}

class CountingNode : public Node {
public:
    void draw(Renderer*, const Mat4& transform, uint32_t) override { benchmark::DoNotOptimize(transform.m[12]); }
};

// Breadth first, eight children a node.
Node* buildTree(int count) {
    frames();
    std::vector<Node*> nodes;
    auto* root = new CountingNode();
    nodes.push_back(root);
    for (int i = 1; i < count; ++i) {
        auto* node = new CountingNode();
        node->setPosition(static_cast<float>(i % 17), static_cast<float>(i % 13));
        node->setRotation(static_cast<float>(i % 360));
        node->setScale(1.0f + static_cast<float>(i % 3) * 0.25f);
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setContentSize(Size(10, 10));
        nodes[static_cast<size_t>((i - 1) / 8)]->addChild(node, i % 3 - 1);
        node->release();
        nodes.push_back(node);
    }
    return root;
}

void BM_VisitDrawnAllDirty(benchmark::State& state, int count) {
    Node* root = buildTree(count);
    frames().draw(true);
    float x = 0;
    for (auto _ : state) {
        root->setPosition(x, 0);
        x = x == 0 ? 1.0f : 0.0f;
        root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    root->release();
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_VisitDrawnClean(benchmark::State& state, int count) {
    Node* root = buildTree(count);
    frames().draw(true);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    for (auto _ : state)
        root->visit(nullptr, Mat4::IDENTITY, 0);
    root->release();
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_VisitNotDrawn(benchmark::State& state, int count) {
    Node* root = buildTree(count);
    frames().draw(false);
    for (auto _ : state)
        root->visit(nullptr, Mat4::IDENTITY, 0);
    root->release();
    state.SetItemsProcessed(state.iterations() * count);
}

// The floor of a dirty frame: every node's parent x local product, with
// the local matrices already built and no flags, stacks or draws.
struct BareNode {
    Mat4 local;
    Mat4 world;
    std::vector<BareNode*> children;
};

void bareWalk(BareNode* node, const Mat4& parent) {
    Mat4::multiply(parent, node->local, &node->world);
    for (BareNode* child : node->children)
        bareWalk(child, node->world);
}

void BM_BareTransformWalk(benchmark::State& state, int count) {
    std::vector<BareNode> nodes(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
        Mat4::createTranslation(static_cast<float>(i % 17), static_cast<float>(i % 13), 0, &nodes[i].local);
        nodes[static_cast<size_t>((i - 1) / 8)].children.push_back(&nodes[i]);
    }
    for (auto _ : state) {
        bareWalk(&nodes[0], Mat4::IDENTITY);
        benchmark::DoNotOptimize(nodes.back().world.m[12]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char** argv) {
    // One name per size: the reporter keys its times by name.
    const std::pair<const char*, void (*)(benchmark::State&, int)> cases[] = {
        {"VisitDrawnAllDirty", BM_VisitDrawnAllDirty},
        {"VisitDrawnClean", BM_VisitDrawnClean},
        {"VisitNotDrawn", BM_VisitNotDrawn},
        {"BareTransformWalk", BM_BareTransformWalk},
    };
    for (const int count : {1000, 10000})
        for (const auto& c : cases)
            benchmark::RegisterBenchmark((std::string(c.first) + "_" + std::to_string(count)).c_str(), c.second, count);
    benchmark::Initialize(&argc, argv);
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1000", "10000"}) {
        const std::string bare = std::string("BareTransformWalk_") + n;
        reporter.PrintRatio(std::string("VisitDrawnAllDirty_") + n, bare);
        reporter.PrintRatio(std::string("VisitDrawnClean_") + n, bare);
        reporter.PrintRatio(std::string("VisitNotDrawn_") + n, bare);
    }
    benchmark::Shutdown();
    return 0;
}
