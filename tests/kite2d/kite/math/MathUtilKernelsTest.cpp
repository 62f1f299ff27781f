// The two kernel families of MathUtil: the SSE one and the scalar one give
// the same bits, both match GLM, and every kernel may write into one of its
// own inputs.
#include <vector>

#include "MathTestUtil.h"
#include "kite/math/MathUtil.h"

using kite2d::Mat4;
using kite2d::MathUtil;
using kite2d::Vec4;
using mathtest::toGlm;

namespace {

// One table row per kernel. All share a two-input signature so one loop can drive them;
// single-input kernels ignore the second. Rows are filled by position, so an entry for sse must
// sit under the same #if as the field, between scalar and reference.
struct MatrixKernel {
    const char* name;
    void (*scalar)(const float*, const float*, float*);
#if KITE2D_MATH_HAS_SSE
    void (*sse)(const __m128*, const __m128*, __m128*);
#endif
    glm::mat4 (*reference)(const glm::mat4&, const glm::mat4&);
};

// Shared by both families and the GLM reference. -1.75 is exact in binary, so the constant itself
// adds no rounding error.
constexpr float kScalar = -1.75f;

// The lambdas capture nothing, which lets them convert to plain function pointers, and their typed
// parameters select the MathUtil overload. A row added here is picked up by both the GLM
// comparison and the aliasing test.
std::vector<MatrixKernel> kernels() {
    return {
        {"addMatrix(m, scalar)", [](const float* a, const float*, float* d) { MathUtil::addMatrix(a, kScalar, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128*, __m128* d) { MathUtil::addMatrix(a, kScalar, d); },
#endif
         [](const glm::mat4& a, const glm::mat4&) { return a + kScalar; }},
        {"addMatrix(m1, m2)", [](const float* a, const float* b, float* d) { MathUtil::addMatrix(a, b, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128* b, __m128* d) { MathUtil::addMatrix(a, b, d); },
#endif
         [](const glm::mat4& a, const glm::mat4& b) { return a + b; }},
        {"subtractMatrix", [](const float* a, const float* b, float* d) { MathUtil::subtractMatrix(a, b, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128* b, __m128* d) { MathUtil::subtractMatrix(a, b, d); },
#endif
         [](const glm::mat4& a, const glm::mat4& b) { return a - b; }},
        {"multiplyMatrix(m, scalar)",
         [](const float* a, const float*, float* d) { MathUtil::multiplyMatrix(a, kScalar, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128*, __m128* d) { MathUtil::multiplyMatrix(a, kScalar, d); },
#endif
         [](const glm::mat4& a, const glm::mat4&) { return a * kScalar; }},
        {"multiplyMatrix(m1, m2)", [](const float* a, const float* b, float* d) { MathUtil::multiplyMatrix(a, b, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128* b, __m128* d) { MathUtil::multiplyMatrix(a, b, d); },
#endif
         [](const glm::mat4& a, const glm::mat4& b) { return a * b; }},
        {"negateMatrix", [](const float* a, const float*, float* d) { MathUtil::negateMatrix(a, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128*, __m128* d) { MathUtil::negateMatrix(a, d); },
#endif
         [](const glm::mat4& a, const glm::mat4&) { return -a; }},
        {"transposeMatrix", [](const float* a, const float*, float* d) { MathUtil::transposeMatrix(a, d); },
#if KITE2D_MATH_HAS_SSE
         [](const __m128* a, const __m128*, __m128* d) { MathUtil::transposeMatrix(a, d); },
#endif
         [](const glm::mat4& a, const glm::mat4&) { return glm::transpose(a); }},
    };
}

#if KITE2D_MATH_HAS_SSE
// Views the 16 floats as four columns, so cols(m)[2] is elements 8 to 11. Dereferencing an __m128
// pointer assumes 16-byte alignment, which the matrix storage has to provide.
const __m128* cols(const Mat4& m) { return reinterpret_cast<const __m128*>(m.m); }
__m128* cols(Mat4& m) { return reinterpret_cast<__m128*>(m.m); }
#endif

// GLM is compared with a tolerance because it may round differently, and only against the scalar
// result; the bit comparison then carries that match over to SSE. Equal bits require both families
// to round at the same points, so reordering a sum or fusing a multiply-add in just one of them
// can fail this test.
TEST(MathUtilKernelsTest, FamiliesAgreeBitForBitAndMatchGlm) {
    mathtest::Rng rng(3);
    for (const MatrixKernel& k : kernels()) {
        SCOPED_TRACE(k.name);
        for (int i = 0; i < 200; ++i) {
            const Mat4 a = rng.mat4(-2, 2);
            const Mat4 b = rng.mat4(-2, 2);
            Mat4 scalar;
            k.scalar(a.m, b.m, scalar.m);
            ASSERT_TRUE(mathtest::matNear(scalar, k.reference(toGlm(a), toGlm(b)), 1e-5f));
#if KITE2D_MATH_HAS_SSE
            Mat4 sse;
            k.sse(cols(a), cols(b), cols(sse));
            ASSERT_TRUE(mathtest::matBitsEqual(sse, scalar));
#endif
        }
    }
}

// Results with separate destinations serve as the reference. A kernel that stores an output before
// reading the inputs it shares memory with can give different bits here, which matters most for
// multiply and transpose, where outputs depend on elements at other positions.
TEST(MathUtilKernelsTest, DestinationMayAliasAnInput) {
    mathtest::Rng rng(4);
    for (const MatrixKernel& k : kernels()) {
        SCOPED_TRACE(k.name);
        for (int i = 0; i < 20; ++i) {
            const Mat4 a = rng.mat4(-3, 3);
            const Mat4 b = rng.mat4(-3, 3);
            Mat4 expected;
            k.scalar(a.m, b.m, expected.m);
            Mat4 square;
            // The kernel applied to (a, a), whichever kernel it is: a squared for the matrix
            // product, all zeros for subtraction.
            k.scalar(a.m, a.m, square.m);

            Mat4 d = a;
            k.scalar(d.m, b.m, d.m);
            EXPECT_TRUE(mathtest::matBitsEqual(d, expected)) << "scalar, dst is the first input";
            // Each call overwrites d, so it is reloaded before the next aliasing case.
            d = b;
            k.scalar(a.m, d.m, d.m);
            EXPECT_TRUE(mathtest::matBitsEqual(d, expected)) << "scalar, dst is the second input";
            d = a;
            k.scalar(d.m, d.m, d.m);
            EXPECT_TRUE(mathtest::matBitsEqual(d, square)) << "scalar, dst is both inputs";
#if KITE2D_MATH_HAS_SSE
            d = a;
            k.sse(cols(d), cols(b), cols(d));
            EXPECT_TRUE(mathtest::matBitsEqual(d, expected)) << "SSE, dst is the first input";
            d = b;
            k.sse(cols(a), cols(d), cols(d));
            EXPECT_TRUE(mathtest::matBitsEqual(d, expected)) << "SSE, dst is the second input";
            d = a;
            k.sse(cols(d), cols(d), cols(d));
            EXPECT_TRUE(mathtest::matBitsEqual(d, square)) << "SSE, dst is both inputs";
#endif
        }
    }
}

TEST(MathUtilKernelsTest, TransformVec4FamiliesAgreeAndMayAlias) {
    mathtest::Rng rng(5);
    for (int i = 0; i < 500; ++i) {
        const Mat4 m = rng.mat4(-4, 4);
        const Vec4 v = rng.vec4(-10, 10);
        const glm::vec4 reference = toGlm(m) * toGlm(v);

        Vec4 scalar;
        MathUtil::transformVec4(m.m, &v.x, &scalar.x);
        ASSERT_TRUE(mathtest::vecNear(scalar, reference, 1e-5f));
        // The three-output form gives the same first three lanes.
        float three[4] = {0, 0, 0, 123};
        // Takes w as an input but has no output for it; the 123 in the last slot is a marker that
        // must survive the call.
        MathUtil::transformVec4(m.m, v.x, v.y, v.z, v.w, three);
        EXPECT_EQ(mathtest::bitsOf(three[0]), mathtest::bitsOf(scalar.x));
        EXPECT_EQ(mathtest::bitsOf(three[1]), mathtest::bitsOf(scalar.y));
        EXPECT_EQ(mathtest::bitsOf(three[2]), mathtest::bitsOf(scalar.z));
        EXPECT_EQ(three[3], 123) << "the three-output form wrote a fourth float";

        Vec4 inPlace = v;
        MathUtil::transformVec4(m.m, &inPlace.x, &inPlace.x);
        EXPECT_EQ(inPlace, scalar) << "scalar, dst is v";
        float inPlace3[3] = {v.x, v.y, v.z};
        MathUtil::transformVec4(m.m, inPlace3[0], inPlace3[1], inPlace3[2], v.w, inPlace3);
        EXPECT_EQ(inPlace3[2], three[2]);
#if KITE2D_MATH_HAS_SSE
        Vec4 sse;
        MathUtil::transformVec4(cols(m), *reinterpret_cast<const __m128*>(&v.x), *reinterpret_cast<__m128*>(&sse.x));
        EXPECT_EQ(mathtest::bitsOf(sse.x), mathtest::bitsOf(scalar.x));
        EXPECT_EQ(mathtest::bitsOf(sse.y), mathtest::bitsOf(scalar.y));
        EXPECT_EQ(mathtest::bitsOf(sse.z), mathtest::bitsOf(scalar.z));
        EXPECT_EQ(mathtest::bitsOf(sse.w), mathtest::bitsOf(scalar.w));
        Vec4 sseInPlace = v;
        // A reference to the vector's own storage, so source and destination are the same object
        // rather than two copies.
        __m128& lane = *reinterpret_cast<__m128*>(&sseInPlace.x);
        MathUtil::transformVec4(cols(m), lane, lane);
        EXPECT_EQ(sseInPlace, scalar) << "SSE, dst is v";
        // A column of the matrix itself as the vector and the destination.
        Mat4 mm = m;
        __m128* c = cols(mm);
        // The kernel overwrites column 2 of the matrix it is multiplying by, so it must finish
        // reading that column before the store. mm is a copy, which leaves m intact for the scalar
        // reference.
        MathUtil::transformVec4(c, c[2], c[2]);
        Vec4 col2;
        const Vec4 m2(m.m + 8);
        MathUtil::transformVec4(m.m, &m2.x, &col2.x);
        EXPECT_EQ(Vec4(mm.m + 8), col2) << "SSE, dst is a column of m";
#endif
    }
}

TEST(MathUtilKernelsTest, CrossVec3MayAlias) {
    // These inputs keep each product and difference exact in float: the result is (8, 6.5, 10), so
    // GLM can be matched without a tolerance.
    const float a[3] = {1, -2, 0.5f};
    const float b[3] = {3, 4, -5};
    float expected[3];
    MathUtil::crossVec3(a, b, expected);
    const glm::vec3 g = glm::cross(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]));
    EXPECT_EQ(expected[0], g.x);
    EXPECT_EQ(expected[1], g.y);
    EXPECT_EQ(expected[2], g.z);
    float d[3] = {a[0], a[1], a[2]};
    // Storing x = 8 into d[0] too early would turn y from 0.5 * 3 - 1 * -5 = 6.5 into 0.5 * 3 - 8
    // * -5 = 41.5.
    MathUtil::crossVec3(d, b, d);
    EXPECT_TRUE(d[0] == expected[0] && d[1] == expected[1] && d[2] == expected[2]) << "dst is v1";
    float e[3] = {b[0], b[1], b[2]};
    MathUtil::crossVec3(a, e, e);
    EXPECT_TRUE(e[0] == expected[0] && e[1] == expected[1] && e[2] == expected[2]) << "dst is v2";
}

TEST(MathUtilKernelsTest, NoNeonHere) {
    // Holds only for builds where both NEON queries report false; the test fails on a target where
    // either reports true.
    EXPECT_FALSE(MathUtil::isNeon32Enabled());
    EXPECT_FALSE(MathUtil::isNeon64Enabled());
}

} // namespace
