// Engine math hot paths, each beside GLM doing the same arithmetic: the Mat4
// product and the vector transforms through Mat4 (SSE kernels), through
// MathUtil's SSE and scalar kernels directly, and through GLM's plain
// column-major code; also the inverse. Every run works on a batch of 1024
// operands so the loads and stores are part of the cost. Prints the ratios at
// the end (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include "WallTimeRatios.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "kite/math/Mat4.h"
#include "kite/math/MathUtil.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"

using kite2d::Mat4;
using kite2d::MathUtil;
using kite2d::Vec3;
using kite2d::Vec4;

namespace {

// At 16 floats a matrix, one array of operands takes 64 KiB, so a pass of a multiply benchmark
// reads 128 KiB and writes 64 KiB.
constexpr int kBatch = 1024;

// The same operands held twice, in engine types and in GLM types, so both sides of a ratio do the
// same arithmetic. The output arrays are sized up front too, which keeps allocation out of the
// timed loops.
struct Data {
    std::vector<Mat4> a, b, out;
    std::vector<glm::mat4> ga, gb, gout;
    std::vector<Vec4> v, vout;
    std::vector<glm::vec4> gv, gvout;
    std::vector<Vec3> p3, p3out;
    std::vector<glm::vec3> gp3, gp3out;

    Data()
        : a(kBatch), b(kBatch), out(kBatch), ga(kBatch), gb(kBatch), gout(kBatch), v(kBatch), vout(kBatch), gv(kBatch),
          gvout(kBatch), p3(kBatch), p3out(kBatch), gp3(kBatch), gp3out(kBatch) {
        // The fixed seed gives the same operands on every run of a build, so timings can be
        // compared between runs.
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> d(-2.0f, 2.0f);
        for (int i = 0; i < kBatch; ++i) {
            for (int k = 0; k < 16; ++k) {
                a[i].m[k] = d(gen);
                b[i].m[k] = d(gen);
            }
            // Diagonally dominant, so every inverse exists.
            for (int k = 0; k < 4; ++k) {
                // 5 * k picks elements 0, 5, 10 and 15, the diagonal. A diagonal value drawn from
                // -2..2 becomes 8..12, while the other three in its row or column add up to at
                // most 6 in magnitude.
                a[i].m[5 * k] += 10.0f;
            }
            // A plain copy is right only because both types keep 16 consecutive floats, column by
            // column; if either layout changed, GLM would be timed on other matrices.
            std::memcpy(&ga[i][0][0], a[i].m, sizeof(a[i].m));
            std::memcpy(&gb[i][0][0], b[i].m, sizeof(b[i].m));
            // The order in which the arguments are drawn is up to the compiler, so the GLM copy is
            // taken from the stored components and not drawn again.
            v[i].set(d(gen), d(gen), d(gen), d(gen));
            gv[i] = glm::vec4(v[i].x, v[i].y, v[i].z, v[i].w);
            p3[i].set(d(gen), d(gen), d(gen));
            gp3[i] = glm::vec3(p3[i].x, p3[i].y, p3[i].z);
        }
    }
};

// Built on the first call, which each benchmark makes before its timed loop, then shared by all of
// them. The inputs must therefore stay unchanged; only the output arrays may be written.
Data& data() {
    static Data d;
    return d;
}

#if KITE2D_MATH_HAS_SSE
// Views the 16 floats as four columns of four. Reading through the result requires m to be aligned
// to 16 bytes.
__m128* cols(Mat4& m) { return reinterpret_cast<__m128*>(m.m); }
#endif

void BM_Mat4Multiply(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            Mat4::multiply(d.a[i], d.b[i], &d.out[i]);
        }
        // Makes the compiler assume that all memory is read here. Without it, the stores of a pass
        // could be dropped, since the next pass writes the same results over them.
        benchmark::ClobberMemory();
    }
    // One iteration is a whole batch, so the reported rate is per matrix and not per pass.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Mat4Multiply);

#if KITE2D_MATH_HAS_SSE
void BM_KernelMultiplySSE(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The __m128 pointers select the SSE overload; the float pointers in the scalar
            // benchmark select the other one.
            MathUtil::multiplyMatrix(cols(d.a[i]), cols(d.b[i]), cols(d.out[i]));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelMultiplySSE);
#endif

void BM_KernelMultiplyScalar(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            MathUtil::multiplyMatrix(d.a[i].m, d.b[i].m, d.out[i].m);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelMultiplyScalar);

void BM_GlmMultiply(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            d.gout[i] = d.ga[i] * d.gb[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_GlmMultiply);

void BM_Mat4TransformVec4(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            d.a[i].transformVector(d.v[i], &d.vout[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Mat4TransformVec4);

#if KITE2D_MATH_HAS_SSE
void BM_KernelTransformVec4SSE(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // Takes four floats from x onwards as one register, so a Vec4 must hold x, y, z and w
            // in a row and be aligned to 16 bytes.
            MathUtil::transformVec4(cols(d.a[i]), *reinterpret_cast<const __m128*>(&d.v[i].x),
                                    *reinterpret_cast<__m128*>(&d.vout[i].x));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelTransformVec4SSE);
#endif

void BM_KernelTransformVec4Scalar(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The address of x stands for an array of four floats, which again relies on the
            // components being consecutive.
            MathUtil::transformVec4(d.a[i].m, &d.v[i].x, &d.vout[i].x);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelTransformVec4Scalar);

void BM_GlmTransformVec4(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            d.gvout[i] = d.ga[i] * d.gv[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_GlmTransformVec4);

// A point (w = 1) into a Vec3, the scene graph's common case.
void BM_Mat4TransformPoint(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            const Vec3& p = d.p3[i];
            // With w = 1 the matrix's translation takes part in the result; with w = 0 it would
            // drop out.
            d.a[i].transformVector(p.x, p.y, p.z, 1.0f, &d.p3out[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Mat4TransformPoint);

void BM_GlmTransformPoint(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // Widens the point with w = 1 and then discards the resulting w, with no perspective
            // divide, so the GLM side also starts from and ends in three floats.
            d.gp3out[i] = glm::vec3(d.ga[i] * glm::vec4(d.gp3[i], 1.0f));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_GlmTransformPoint);

void BM_Mat4Inverse(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The inverse is called on a copy, so that the shared input stays as it is for the
            // other benchmarks. The copy counts towards this side's time; glm::inverse returns a
            // new matrix and needs none.
            d.out[i] = d.a[i];
            benchmark::DoNotOptimize(d.out[i].inverse());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Mat4Inverse);

void BM_GlmInverse(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            d.gout[i] = glm::inverse(d.ga[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_GlmInverse);

} // namespace

// The main is written out because the reporter has to outlive the run: it is handed to the
// library, collects the times, and is then asked for the ratios.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::WallTimeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The first time is divided by the second: 3 us against 6 us gives 0.5. The names are plain
    // strings that must match the registered functions, so renaming a benchmark means changing
    // them here as well.
    reporter.PrintRatio("BM_Mat4Multiply", "BM_GlmMultiply");
    reporter.PrintRatio("BM_KernelMultiplySSE", "BM_KernelMultiplyScalar");
    reporter.PrintRatio("BM_KernelMultiplyScalar", "BM_GlmMultiply");
    reporter.PrintRatio("BM_Mat4TransformVec4", "BM_GlmTransformVec4");
    reporter.PrintRatio("BM_KernelTransformVec4SSE", "BM_KernelTransformVec4Scalar");
    reporter.PrintRatio("BM_KernelTransformVec4Scalar", "BM_GlmTransformVec4");
    reporter.PrintRatio("BM_Mat4TransformPoint", "BM_GlmTransformPoint");
    reporter.PrintRatio("BM_Mat4Inverse", "BM_GlmInverse");
    benchmark::Shutdown();
    return 0;
}
