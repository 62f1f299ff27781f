// Quad commands: the class-wide index array they share (its growth, the
// arrays kept alive for commands initialised earlier, the cap at 65,536
// indices) and their draws through the renderer.

#include "RenderQueueTestSupport.h"

#include "kite/renderer/QuadCommand.h"
#include "kite/renderer/Renderer.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kitetest {
namespace {

using kite2d::BlendFunc;
using kite2d::Color4B;
using kite2d::Mat4;
using kite2d::QuadCommand;
using kite2d::V3F_C4B_T2F_Quad;
using vltest::Rgba;

// n quads side by side along the bottom of the window, 8 units each.
std::vector<V3F_C4B_T2F_Quad> Row(size_t n, const Color4B& color) {
    // Builds the quads by copying the corners of a TestQuad, so the geometry matches what the
    // triangles tests draw.
    std::vector<V3F_C4B_T2F_Quad> quads(n);
    for (size_t i = 0; i < n; ++i) {
        // The row starts again at x = 0 after 32 quads, or 256 units, so any number of quads stays
        // near the window: quad 40 lies on top of quad 8 at x = 64.
        const float x = static_cast<float>(i % 32) * 8;
        const TestQuad q(x, 0, 6, 6, color);
        // TestQuad stores its corners as top left, bottom left, top right, bottom right. Assigning
        // by member name keeps this right whatever order the quad struct declares them in.
        quads[i].tl = q.verts[0];
        quads[i].bl = q.verts[1];
        quads[i].tr = q.verts[2];
        quads[i].br = q.verts[3];
    }
    return quads;
}

// The quad pattern over the whole quads of the first `count` entries.
::testing::AssertionResult HoldsQuadPattern(const unsigned short* indices, int count) {
    // Two triangles that share the edge between vertices 1 and 2. Entry 8, for instance, belongs
    // to the second quad and must be 1 x 4 + pattern[2] = 6.
    const int pattern[6] = {0, 1, 2, 3, 2, 1};
    // A capacity needn't be a multiple of six: of 2,560 entries the first 2,556 are checked and
    // the last four, which form no whole quad, are left out.
    for (int i = 0; i < count - count % 6; ++i) {
        const int want = (i / 6) * 4 + pattern[i % 6];
        if (indices[i] != want)
            return ::testing::AssertionFailure() << "index " << i << " is " << indices[i] << ", expected " << want;
    }
    return ::testing::AssertionSuccess();
}

class QuadCommandTest : public RenderQueueTest {};

TEST_F(QuadCommandTest, SharedIndicesGrowAndEarlierArraysStayAlive) {
    // The array is shared by the whole class and outlives a test, so the exact sizes below hold
    // only if no earlier test in the process has initialised a quad command. -1 means not yet
    // allocated.
    if (QuadCommand::sharedIndexCapacity() != -1)
        GTEST_SKIP() << "another quad command of this process allocated the shared array first";

    auto first = Row(10, Color4B(255, 0, 0, 255));
    auto second = Row(500, Color4B(0, 255, 0, 255));
    QuadCommand a, b;
    // Ten quads need 60 indices, which is raised to the minimum of 2,048 and then by a quarter to
    // 2,560.
    a.init(0, 0, colorState(), BlendFunc::DISABLE, first.data(), 10, Mat4::IDENTITY);
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 2560) << "2,048 at least, a quarter more";
    EXPECT_EQ(a.getIndexSize(), 2560);
    const unsigned short* firstArray = a.getIndices();
    EXPECT_TRUE(HoldsQuadPattern(firstArray, 2560));

    // The second row higher up, so both show.
    Mat4 up;
    Mat4::createTranslation(0, 100, 0, &up);
    // 500 quads need 3,000 indices, more than the 2,560 present, so this call must replace the
    // shared array while a still refers to the old one.
    b.init(0, 0, colorState(), BlendFunc::DISABLE, second.data(), 500, up);
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 3750) << "3,000 asked, a quarter more";
    EXPECT_NE(b.getIndices(), firstArray);
    EXPECT_EQ(a.getIndices(), firstArray) << "a still points at the array it was given";
    // 60 entries are the ten quads that a will draw from this array.
    EXPECT_TRUE(HoldsQuadPattern(firstArray, 60)) << "the replaced array is kept alive by b";
    EXPECT_TRUE(HoldsQuadPattern(b.getIndices(), 3750));

    vltest::GLCallLog log;
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    // 10 x 6 + 500 x 6 = 3,060 indices. The commands use the same texture, program state and blend
    // function, so they can share a draw.
    EXPECT_EQ(log.CallsOf({"glDrawElements"}), std::vector<std::string>{DrawElementsCall(3060, 0)})
        << "one material: one draw of both commands' indices";
    EXPECT_EQ(vltest::ReadPixel(2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(2, 102), (Rgba{0, 255, 0, 255}));

    QuadCommand c;
    // These zeroed quads are only used to initialise the command and are never drawn.
    std::vector<V3F_C4B_T2F_Quad> many(10000);
    c.init(0, 0, colorState(), BlendFunc::DISABLE, many.data(), 10000, Mat4::IDENTITY);
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 65536) << "60,000 asked: capped at 65,536";
    // 65,532 is the largest multiple of six within the cap, enough for 10,922 quads. Their highest
    // vertex index is 43,687, which fits an unsigned short.
    EXPECT_TRUE(HoldsQuadPattern(c.getIndices(), 65532));
}

TEST_F(QuadCommandTest, MoreQuadsThanOneCommandHoldsAreClampedWithoutReallocating) {
    vltest::LogCapture capture(NONE);
    // 12,000 quads would need 72,000 indices, above the cap of 65,536.
    std::vector<V3F_C4B_T2F_Quad> quads = Row(12000, Color4B(0, 0, 255, 255));
    QuadCommand command;
    const unsigned short* shared = nullptr;
    for (int frame = 0; frame < 5; ++frame) {
        command.init(0, 0, colorState(), BlendFunc::DISABLE, quads.data(), 12000, Mat4::IDENTITY);
        // The pointer is taken after the first init, because that call may still have to grow the
        // array, depending on which tests ran before.
        if (frame == 0)
            shared = QuadCommand::sharedIndices();
        EXPECT_EQ(QuadCommand::sharedIndices(), shared) << "frame " << frame << " reallocated the shared array";
        EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 65536);
        EXPECT_EQ(command.getIndexCount(), QuadCommand::kMaxQuads * 6);
        EXPECT_EQ(command.getVertexCount(), QuadCommand::kMaxQuads * 4);
    }
    // The same count is passed in all five frames, so a single message also shows that repeated
    // clamping stays quiet.
    EXPECT_EQ(capture.Count("QuadCommand: 12000 quads"), 1u) << "logged once, not every frame\n" << capture.Dump();

    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(log.CallsOf({"glDrawElements"}),
              std::vector<std::string>{DrawElementsCall(QuadCommand::kMaxQuads * 6, 0)});
    EXPECT_EQ(vltest::ReadPixel(2, 2), (Rgba{0, 0, 255, 255}));
}

TEST_F(QuadCommandTest, NoQuadsDrawNothing) {
    QuadCommand command;
    // A null quad pointer comes with a count of 4, so the command must drop the count itself;
    // otherwise the renderer would read four quads through null.
    command.init(0, 0, colorState(), BlendFunc::DISABLE, nullptr, 4, Mat4::IDENTITY);
    EXPECT_EQ(command.getIndexCount(), 0);
    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(log.Count("glDrawElements"), 0u);
}

} // namespace
} // namespace kitetest
