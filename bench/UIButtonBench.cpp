// A frame of 500 buttons whose one image is sliced in nine (each button
// 60 x 30 points of a 24 x 24 picture, so every button draws 16 vertices
// and 54 indices) beside a frame of 500 plain sprites of the same texture
// (4 vertices, 6 indices each): visit (the buttons fit their images before
// drawing), the renderer's batching and one glFinish per frame. Printed at
// the end: the buttons' frame time over the sprites'.
//
// GL is Mesa under the private Xvfb of the GL test fixture; run by hand:
//   build/bench/bench_ui_buttons --benchmark_repetitions=3

#include "kite/2d/Node.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/Button.h"

#include "support/gl/GLTestContext.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace kite2d;

constexpr int kCount = 500;

// The GL context, the Director's renderer in a 2D projection of the window
// and the 24 x 24 picture, made once.
struct Stage {
    Renderer* renderer = nullptr;
    Texture2D* texture = nullptr;
    std::string error;

    static Stage& get() {
        static Stage stage;
        return stage;
    }

private:
    Stage() {
        vltest::GLContextOptions options;
        options.width = 640;
        options.height = 480;
        if (!vltest::EnsureGLContext(&error, options))
            return;
        Director* director = Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        renderer = director->getRenderer();
        if (renderer == nullptr) {
            error = "the Director has no renderer";
            return;
        }
        renderer->initGLView();
        const int w = vltest::GLTestWidth(), h = vltest::GLTestHeight();
        glViewport(0, 0, w, h);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, float(w), 0, float(h), -1024, 1024, &ortho);
        director->loadProjectionMatrix(ortho, 0);
        std::vector<uint8_t> rgba(24 * 24 * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<uint8_t>(i * 7);
        texture = new Texture2D();
        if (!texture->initWithData(rgba.data(), static_cast<ssize_t>(rgba.size()), Texture2D::PixelFormat::RGBA8888, 24,
                                   24, Size(24, 24)))
            error = "no texture";
    }
};

// Lays the nodes out on a grid under one root, 25 to a row.
Node* grid(const std::vector<Node*>& nodes) {
    Node* root = Node::create("root");
    root->retain();
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->setPosition(Vec2(12.0f + 25.0f * (i % 25), 12.0f + 24.0f * (i / 25)));
        root->addChild(nodes[i]);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

void run(benchmark::State& state, Node* root) {
    Stage& stage = Stage::get();
    const auto frame = [&] {
        root->visit(stage.renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        stage.renderer->render();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kCount);
    root->release();
}

void BM_SlicedButtons(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    std::vector<Node*> buttons;
    for (int i = 0; i < kCount; ++i) {
        ui::Button* button = ui::Button::create();
        button->loadTextureNormal(SpriteFrame::createWithTexture(stage.texture, Rect(0, 0, 24, 24)));
        button->setScale9Enabled(true);
        button->setCapInsets(Rect(8, 8, 8, 8));
        button->setContentSize(Size(60, 30));
        buttons.push_back(button);
    }
    run(state, grid(buttons));
}
BENCHMARK(BM_SlicedButtons)->Unit(benchmark::kMicrosecond);

void BM_PlainSprites(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    std::vector<Node*> sprites;
    for (int i = 0; i < kCount; ++i) {
        Sprite* sprite = Sprite::createWithTexture(stage.texture);
        sprite->setContentSize(Size(60, 30));
        sprites.push_back(sprite);
    }
    run(state, grid(sprites));
}
BENCHMARK(BM_PlainSprites)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_SlicedButtons", "BM_PlainSprites", " (500 nine-slice buttons / 500 plain sprites)");
    benchmark::Shutdown();
    // The Director (and the renderer's GL buffers) go with GL still current.
    if (Stage::get().texture)
        Stage::get().texture->release();
    Director::ClearAndReset();
    return 0;
}
