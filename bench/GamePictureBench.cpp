// The game picture from receipt to the screen, and the evenness of the
// frames the free-swap pacing presents.
//
// Receive to display: a 1280 x 720 picture handed to the session's video
// target (as the decoder hands it), taken out of the mailbox in the scene's
// format, uploaded in place into the game texture as the scene does
// (VorteluneScene::createTexture, Texture2D::updateWithData), drawn as one
// textured quad and swapped; beside a bare glTexSubImage2D of the same bytes,
// the same quad and the swap. Every iteration ends with glFinish. The
// counters split the receive side: store_us is DrawScreen, take_us the
// hand-over to the scene (a swap of buffers). The picture is marked written
// whole, as the H.264 stage marks each one it converts, so DrawScreen takes
// its storage (a swap, no copy). BM_ReceiveToDisplayCopied is the same with
// a picture whose coder decodes the next frame against it (difference,
// temporal XOR): DrawScreen copies it into the mailbox. In all three the
// picture's bytes are written before each iteration, outside the timing,
// as a decoder writes its output just before handing it over: the upload
// reads bytes that are as fresh in the caches as a decoder leaves them.
//
// Pacing jitter: a feeder thread announces a picture every 1/60 s; the paced
// loop waits for it on a counting event as the scene's loop does, never
// longer than the free swap's wait for a running session
// (VorteluneScene::FreeSwapWaitMs at 60 Hz), and "presents" on each wake that
// found a new picture; beside a plain loop sleeping to the same 60 Hz
// deadlines. The counters are the mean and standard deviation of the
// intervals between presents, in microseconds.
//
// GL is Mesa under the private Xvfb of the test fixture; run by hand:
//   build/bench/bench_game_picture

#include "app/scene/VorteluneScene.h"

#include "kite/base/Director.h"
#include "kite/renderer/Texture2D.h"

#include "client/native/VideoTarget.h"
#include "coder/DataBuffer.h"
#include "osa/OSAEvent.h"

#include "support/gl/GLTestContext.h"

#include "RatioReporter.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

bool ensureGL(benchmark::State& state) {
    std::string why;
    vltest::GLContextOptions options;
    options.width = kWidth;
    options.height = kHeight;
    if (!vltest::EnsureGLContext(&why, options)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return false;
    }
    glfwSwapInterval(0);
    glViewport(0, 0, kWidth, kHeight);
    return true;
}

std::vector<uint8_t> picture() {
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    uint32_t x = 0x12345678;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

// One quad over the whole view with the texture bound.
void drawQuad(GLuint name) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void ReceiveToDisplay(benchmark::State& state, bool writtenWhole) {
    if (!ensureGL(state))
        return;
    const std::vector<uint8_t> bytes = picture();
    CVideoBuffer decoded;
    if (!decoded.CreateFromRawData(VIDEO_FORMAT_RGBA, kHeight, kWidth, bytes.data())) {
        state.SkipWithError("no video buffer");
        return;
    }
    VorteluneConnection::CVNVideoTarget target;
    VorteluneConnection::NativeFrameGeometry g;
    g.width = kWidth;
    g.height = kHeight;
    g.aspect = 16.0f / 9;
    g.frameNumber = 1;
    kite2d::Texture2D* texture = VorteluneScene::createTexture(bytes, g);
    if (texture == nullptr) {
        state.SkipWithError("no texture");
        return;
    }
    std::vector<uint8_t> handed;
    handed.reserve(bytes.size());
    GLFWwindow* window = vltest::GLTestWindow();
    int frame = 0;
    std::chrono::duration<double, std::micro> stored{0}, taken{0};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(decoded.GetData(), bytes.data(), bytes.size());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        decoded.SetFrameNumber(++frame);
        decoded.SetWrittenWhole(writtenWhole);
        target.DrawScreen(&decoded, FRAME_TYPE_DECODED);
        const auto t1 = std::chrono::steady_clock::now();
        int w = 0, h = 0;
        float aspect = 0;
        bool typeZero = false;
        if (!target.GetNewFrameDetailsIfAvailable(&w, &h, &aspect, &typeZero, handed, VIDEO_FORMAT_RGBA) ||
            handed.size() != bytes.size()) {
            state.SkipWithError("the hand-over lost the picture");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        stored += t1 - t0;
        taken += t2 - t1;
        texture->updateWithData(handed.data(), 0, 0, w, h);
        drawQuad(texture->getName());
        glfwSwapBuffers(window);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    if (state.iterations() > 0) {
        state.counters["store_us"] = stored.count() / double(state.iterations());
        state.counters["take_us"] = taken.count() / double(state.iterations());
    }
    texture->release();
}

void BM_ReceiveToDisplay(benchmark::State& state) { ReceiveToDisplay(state, true); }
BENCHMARK(BM_ReceiveToDisplay)->Unit(benchmark::kMicrosecond);

void BM_ReceiveToDisplayCopied(benchmark::State& state) { ReceiveToDisplay(state, false); }
BENCHMARK(BM_ReceiveToDisplayCopied)->Unit(benchmark::kMicrosecond);

void BM_BareUploadAndSwap(benchmark::State& state) {
    if (!ensureGL(state))
        return;
    const std::vector<uint8_t> bytes = picture();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint8_t> decoded(bytes.size());
    GLFWwindow* window = vltest::GLTestWindow();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(decoded.data(), bytes.data(), bytes.size());
        state.ResumeTiming();
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
        drawQuad(name);
        glfwSwapBuffers(window);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_BareUploadAndSwap)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::microseconds(16667);
constexpr int kPresents = 120; // two seconds of pictures per iteration

void reportIntervals(benchmark::State& state, const std::vector<Clock::time_point>& presents) {
    double sum = 0, squares = 0;
    const size_t n = presents.size() > 1 ? presents.size() - 1 : 0;
    for (size_t i = 1; i < presents.size(); ++i) {
        const double us = std::chrono::duration<double, std::micro>(presents[i] - presents[i - 1]).count();
        sum += us;
        squares += us * us;
    }
    const double mean = n ? sum / double(n) : 0;
    state.counters["interval_us"] = mean;
    state.counters["jitter_us"] = n ? std::sqrt(std::max(0.0, squares / double(n) - mean * mean)) : 0;
}

void BM_FreeSwapPacing(benchmark::State& state) {
    const uint32_t waitMs = VorteluneScene::FreeSwapWaitMs(VorteluneScene::STARTED_RUNNING, 60.0f);
    std::vector<Clock::time_point> presents;
    for (auto _ : state) {
        COSAEvent wake;
        std::atomic<int> announced{0};
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            const auto start = Clock::now();
            for (int i = 1; i <= kPresents && !stop.load(); ++i) {
                std::this_thread::sleep_until(start + kPeriod * i);
                announced.store(i);
                wake.SetEvent();
            }
        });
        presents.clear();
        int shown = 0;
        while (shown < kPresents) {
            if (announced.load() == shown)
                wake.WaitEvent(waitMs);
            if (announced.load() != shown) {
                shown = announced.load();
                presents.push_back(Clock::now());
            }
        }
        stop.store(true);
        feeder.join();
    }
    reportIntervals(state, presents);
}
BENCHMARK(BM_FreeSwapPacing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSleepLoop(benchmark::State& state) {
    std::vector<Clock::time_point> presents;
    for (auto _ : state) {
        presents.clear();
        const auto start = Clock::now();
        for (int i = 1; i <= kPresents; ++i) {
            std::this_thread::sleep_until(start + kPeriod * i);
            presents.push_back(Clock::now());
        }
    }
    reportIntervals(state, presents);
}
BENCHMARK(BM_PlainSleepLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ReceiveToDisplay", "BM_BareUploadAndSwap",
                        "  (one 1280 x 720 H.264 picture to the screen; goal at most 1.2)");
    reporter.PrintRatio("BM_ReceiveToDisplayCopied", "BM_BareUploadAndSwap",
                        "  (a picture a coder decodes against: one copy into the mailbox)");
    std::printf("Pacing: compare jitter_us of BM_FreeSwapPacing with BM_PlainSleepLoop (same 60 Hz deadlines)\n");
    benchmark::Shutdown();
    kite2d::Director::ClearAndReset();
    return 0;
}
