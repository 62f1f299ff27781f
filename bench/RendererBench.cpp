// The renderer's per-frame path for sprites: N sprites of one material (one
// texture, blend function and program state), each with its own model-view,
// filled into triangles commands, added and rendered (transform to eye
// space, copy into the batching buffer, upload, draw), beside a hand-written
// loop doing the same transform and copy straight into a mapped GL buffer
// and one glDrawElements of 32-bit indices built once. N is 1k, 10k and 50k;
// 50k sprites are 200k vertices, which the renderer draws in four flushes
// of its 65,536-vertex buffer. Every iteration ends with glFinish, so the
// driver's copy and the rasterisation (4 x 4 pixel sprites) are inside the
// time. Printed at the end: ns per vertex of both and their ratio. The
// "allocs/frame" counter is the heap allocations per frame (the driver's
// included); the renderer's goal is the hand loop's.
//
// GL is Mesa under the private Xvfb of the test fixture; run by hand:
//   build/bench/bench_renderer --benchmark_repetitions=3

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/TrianglesCommand.h"

#include "support/gl/GLTestContext.h"

#include "MallocCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

// ---- operator new counting (malloc is counted by MallocCounter.cpp)

namespace {
// operator new alone: the engine's C++ containers, not the C driver.
std::atomic<uint64_t> g_news{0};
} // namespace

#if VL_COUNT_ALLOCATIONS
// The replaced operator new takes from the counting malloc
// (MallocCounter.cpp), so the deletes free with free (which GCC cannot see
// through).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    void* p = malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
#endif

namespace {

using kite2d::Mat4;
using kite2d::V3F_C4B_T2F;

constexpr float kSpriteSize = 4.0f;

// ns per vertex by (what, sprites), wall and this thread's CPU, for the summary.
struct Result {
    double wall;
    double cpu;
};
std::map<std::pair<std::string, int64_t>, Result> g_nsPerVertex;

// This thread's CPU time: the engine's work and the driver's on the calling
// thread, without llvmpipe's rasteriser threads.
std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

struct Clocks {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::chrono::nanoseconds cpu = threadCpuTime();
    uint64_t allocations = vlbench::MallocCalls();
    uint64_t news = g_news.load();
};

// The GL context, the Director's renderer with its buffers, a 2D projection
// of the window and a white 1x1 texture, made once.
struct Scene {
    kite2d::Renderer* renderer = nullptr;
    kite2d::GLProgramState* state = nullptr;
    GLuint texture = 0;
    std::string error;

    static Scene& get() {
        static Scene scene;
        return scene;
    }

private:
    Scene() {
        if (!vltest::EnsureGLContext(&error))
            return;
        kite2d::Director* director = kite2d::Director::getInstance();
        kite2d::Configuration::getInstance()->gatherGPUInfo();
        renderer = director->getRenderer();
        if (!renderer) {
            error = "the Director has no renderer";
            return;
        }
        renderer->initGLView();
        const int w = vltest::GLTestWidth(), h = vltest::GLTestHeight();
        glViewport(0, 0, w, h);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, float(w), 0, float(h), -1024, 1024, &ortho);
        director->loadProjectionMatrix(ortho, 0);
        state = kite2d::GLProgramState::getOrCreateWithGLProgramName(
            kite2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        if (!state) {
            error = "no sprite program";
            return;
        }
        glGenTextures(1, &texture);
        kite2d::GL::bindTexture2D(texture);
        const unsigned char white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glDisable(GL_DEPTH_TEST);
    }
};

// One sprite as a Sprite node holds it: its quad in node space, its six
// indices, its command and its model-view (a translation and a rotation).
struct SpriteData {
    V3F_C4B_T2F verts[4];
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    kite2d::TrianglesCommand command;
    Mat4 mv;
};

std::vector<std::unique_ptr<SpriteData>> makeSprites(int64_t count) {
    std::vector<std::unique_ptr<SpriteData>> sprites;
    sprites.reserve(size_t(count));
    uint32_t x = 0x9E3779B9u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const int w = vltest::GLTestWidth(), h = vltest::GLTestHeight();
    for (int64_t i = 0; i < count; ++i) {
        auto s = std::make_unique<SpriteData>();
        const float xs[4] = {0, 0, kSpriteSize, kSpriteSize};
        const float ys[4] = {kSpriteSize, 0, kSpriteSize, 0};
        for (int v = 0; v < 4; ++v) {
            s->verts[v].vertices = kite2d::Vec3(xs[v], ys[v], 0);
            s->verts[v].colors = kite2d::Color4B(255, 255, 255, 255);
            s->verts[v].texCoords = kite2d::Tex2F{xs[v] / kSpriteSize, 1 - ys[v] / kSpriteSize};
        }
        Mat4::createTranslation(float(next() % uint32_t(w)), float(next() % uint32_t(h)), 0, &s->mv);
        Mat4 rotation;
        Mat4::createRotationZ(float(next() % 628) / 100.0f, &rotation);
        s->mv.multiply(rotation);
        sprites.push_back(std::move(s));
    }
    return sprites;
}

void finish(benchmark::State& state, const char* what, const Clocks& start) {
    const int64_t sprites = state.range(0);
    const double frames = double(state.iterations() ? state.iterations() : 1);
    const double vertices = double(sprites) * 4 * frames;
    const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start.wall).count();
    const double cpu = std::chrono::duration<double, std::nano>(threadCpuTime() - start.cpu).count();
    // With --benchmark_repetitions the summary keeps the fastest run.
    auto it = g_nsPerVertex.find({what, sprites});
    if (it == g_nsPerVertex.end())
        g_nsPerVertex[{what, sprites}] = Result{wall / vertices, cpu / vertices};
    else
        it->second = Result{std::min(it->second.wall, wall / vertices), std::min(it->second.cpu, cpu / vertices)};
    state.counters["ns/vertex"] = wall / vertices;
    state.counters["cpu ns/vertex"] = cpu / vertices;
    state.SetItemsProcessed(int64_t(vertices));
    state.counters["allocs/frame"] =
        VL_COUNT_ALLOCATIONS ? double(vlbench::MallocCalls() - start.allocations) / frames : -1.0;
    state.counters["news/frame"] = VL_COUNT_ALLOCATIONS ? double(g_news.load() - start.news) / frames : -1.0;
}

void BM_RendererSprites(benchmark::State& state) {
    Scene& scene = Scene::get();
    if (!scene.renderer || !scene.state) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    auto sprites = makeSprites(state.range(0));
    kite2d::Renderer* renderer = scene.renderer;
    const auto frame = [&] {
        for (auto& s : sprites) {
            kite2d::TrianglesCommand::Triangles t;
            t.verts = s->verts;
            t.indices = s->indices;
            t.vertCount = 4;
            t.indexCount = 6;
            s->command.init(0, scene.texture, scene.state, kite2d::BlendFunc::ALPHA_PREMULTIPLIED, t, s->mv);
            renderer->addCommand(&s->command);
        }
        renderer->render();
        glFinish();
    };
    frame(); // storage grows on the first frame only
    const Clocks start;
    for (auto _ : state)
        frame();
    finish(state, "renderer", start);
}
BENCHMARK(BM_RendererSprites)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same frame by hand: transform and copy into the mapped buffer, one
// draw. The index buffer never changes, so it is built once.
void BM_HandWrittenLoop(benchmark::State& state) {
    Scene& scene = Scene::get();
    if (!scene.renderer || !scene.state) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    auto sprites = makeSprites(state.range(0));
    const size_t vertexCount = sprites.size() * 4;
    std::vector<uint32_t> indices(sprites.size() * 6);
    for (size_t q = 0; q < sprites.size(); ++q) {
        const uint32_t first = uint32_t(q * 4);
        const uint32_t six[6] = {first, first + 1, first + 2, first + 3, first + 2, first + 1};
        std::memcpy(&indices[q * 6], six, sizeof six);
    }
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    kite2d::GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    kite2d::GL::enableVertexAttribs(kite2d::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    kite2d::GL::bindTexture2D(scene.texture);
    kite2d::GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    scene.state->apply(Mat4::IDENTITY);
    const GLsizeiptr bytes = GLsizeiptr(vertexCount * sizeof(V3F_C4B_T2F));

    const auto frame = [&] {
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        auto* out = static_cast<V3F_C4B_T2F*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
        for (const auto& s : sprites) {
            const float* m = s->mv.m;
            for (int v = 0; v < 4; ++v, ++out) {
                const kite2d::Vec3& p = s->verts[v].vertices;
                out->vertices = kite2d::Vec3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                                             p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                                             p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
                out->colors = s->verts[v].colors;
                out->texCoords = s->verts[v].texCoords;
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    };
    frame();
    const Clocks start;
    for (auto _ : state)
        frame();
    finish(state, "hand loop", start);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    kite2d::GL::enableVertexAttribs(0);
}
BENCHMARK(BM_HandWrittenLoop)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!VL_COUNT_ALLOCATIONS)
        std::printf("Allocations are not counted under a sanitizer (-1).\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nns per vertex, wall clock (with the rasteriser) and this thread's CPU:\n");
    std::printf("%8s %14s %14s %7s %14s %14s %7s\n", "sprites", "renderer", "hand loop", "ratio", "renderer cpu",
                "hand cpu", "ratio");
    for (int64_t n : {1000, 10000, 50000}) {
        const auto r = g_nsPerVertex.find({"renderer", n});
        const auto h = g_nsPerVertex.find({"hand loop", n});
        if (r == g_nsPerVertex.end() || h == g_nsPerVertex.end())
            continue;
        std::printf("%8lld %14.2f %14.2f %7.2f %14.2f %14.2f %7.2f\n", static_cast<long long>(n), r->second.wall,
                    h->second.wall, r->second.wall / h->second.wall, r->second.cpu, h->second.cpu,
                    r->second.cpu / h->second.cpu);
    }
    // The Director (and the renderer's GL buffers) go with GL still current.
    kite2d::Director::ClearAndReset();
    return 0;
}
