// The Renderer's queues and batching against Mesa: which glDrawElements the
// GL call log sees for runs of triangles commands, the drawing order of the
// five lists and of groups, the GL flags around a render, the flushes at the
// batching arrays' limits, and the pixels those draws leave.

#include "RenderQueueTestSupport.h"

#include "kite/2d/Camera.h"
#include "kite/base/Director.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GroupCommand.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/Renderer.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kitetest {
namespace {

using kite2d::BlendFunc;
using kite2d::Color4B;
using kite2d::CustomCommand;
using kite2d::GroupCommand;
using kite2d::Mat4;
using kite2d::RenderCommand;
using kite2d::Renderer;
using kite2d::TrianglesCommand;
using vltest::Rgba;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// The logged calls as text, in the order they were made, so a test can compare counts, index
// offsets and order in one go.
std::vector<std::string> Draws(const vltest::GLCallLog& log) { return log.CallsOf({"glDrawElements"}); }

class RendererQueueTest : public RenderQueueTest {};

TEST_F(RendererQueueTest, TwoQuadsOfOneMaterialAreOneDrawOfTwelveIndices) {
    TestQuad left(16, 16, 32, 32, kRed);
    TestQuad right(80, 16, 32, 32, kGreen);
    // Construction of the log marks where counting starts, so it comes after the setup and before
    // the commands are queued.
    vltest::GLCallLog log;
    left.add(renderer, 0, colorState());
    right.add(renderer, 0, colorState());
    renderer->render();

    // Each quad brings six indices; both share program state, blend and texture, so they leave as
    // one call of 12 indices from offset 0. The vertex colour differs but does not split the
    // batch.
    EXPECT_EQ(Draws(log), std::vector<std::string>{DrawElementsCall(12, 0)}) << Lines(Draws(log));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // 12 for two quads, so this counter adds up indices, not the corners of the quads.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(vltest::ReadPixel(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(96, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(64, 32), (Rgba{0, 0, 0, 255})) << "between the quads";
}

TEST_F(RendererQueueTest, ModelViewMovesTheBatchedVerticesToEyeSpace) {
    TestQuad quad(0, 0, 10, 10, kBlue);
    Mat4 mv;
    Mat4::createTranslation(100, 50, 0, &mv);
    Mat4 scale;
    Mat4::createScale(2, 3, 1, &scale);
    // Multiplying on the right makes the scale act first: corner (10, 10) becomes (20, 30), then
    // (120, 80). The other way round it would end at (220, 180), and the pixels below would stay
    // black.
    mv.multiply(scale);
    quad.add(renderer, 0, colorState(), 0, BlendFunc::DISABLE, mv);
    renderer->render();
    // (0..10, 0..10) scaled (2, 3) then moved by (100, 50): 100..120 x 50..80.
    EXPECT_EQ(vltest::ReadPixel(101, 51), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(vltest::ReadPixel(118, 78), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(vltest::ReadPixel(122, 60), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(110, 82), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(5, 5), (Rgba{0, 0, 0, 255})) << "the untransformed place stays empty";
}

// Runs of equal material ids: which commands share a draw.
struct BatchCase {
    const char* name;
    // Per quad: the texture index (0 red, 1 green) and whether it skips batching.
    std::vector<std::pair<int, bool>> quads;
    // Index counts of the draws, in order, at six indices a quad.
    std::vector<int> expectedCounts;
};

class RendererBatchTest : public RenderQueueTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RendererBatchTest, MaterialRunsBecomeDraws) {
    const BatchCase& c = GetParam();
    // Two solid textures that differ in colour, so that the pixels at the end show which texture
    // each quad was drawn with.
    const GLuint textures[2] = {solidTexture(kRed), solidTexture(kGreen)};
    std::vector<std::unique_ptr<TestQuad>> quads;
    // Quad i covers x from 8 + 24i to 24 + 24i, which leaves gaps of 8 and puts its centre at 16 +
    // 24i. White vertices leave the texture's colour as it is.
    for (size_t i = 0; i < c.quads.size(); ++i)
        quads.push_back(std::make_unique<TestQuad>(8 + 24.0f * i, 8, 16, 16, Color4B::WHITE));

    vltest::GLCallLog log;
    for (size_t i = 0; i < c.quads.size(); ++i) {
        quads[i]->command.setSkipBatching(c.quads[i].second);
        quads[i]->add(renderer, 0, textureState(), textures[c.quads[i].first]);
    }
    renderer->render();

    std::vector<std::string> expected;
    // The draws of a flush read from one index buffer, so each starts where the last one ended, in
    // bytes of two per index. In TwoRuns the second draw starts at 12 * 2 = 24.
    size_t offset = 0;
    for (int count : c.expectedCounts) {
        expected.push_back(DrawElementsCall(count, offset));
        offset += static_cast<size_t>(count) * 2;
    }
    EXPECT_EQ(Draws(log), expected) << Lines(Draws(log));
    for (size_t i = 0; i < c.quads.size(); ++i) {
        const Rgba want = c.quads[i].first == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        EXPECT_EQ(vltest::ReadPixel(16 + 24 * static_cast<int>(i), 16), want) << "quad " << i;
    }
}

// Only neighbours join: in OtherTextureBetween the first and third quads match but must not be
// drawn across the second, or the order would change. A quad that skips batching gets a draw to
// itself and ends the run before it, while those after it may join again, as the {6, 12} of the
// last case shows.
INSTANTIATE_TEST_SUITE_P(
    Runs, RendererBatchTest,
    ::testing::Values(BatchCase{"SameTexture", {{0, false}, {0, false}, {0, false}}, {18}},
                      BatchCase{"OtherTextureBetween", {{0, false}, {1, false}, {0, false}}, {6, 6, 6}},
                      BatchCase{"TwoRuns", {{0, false}, {0, false}, {1, false}, {1, false}}, {12, 12}},
                      BatchCase{"SkipBatchingAlone", {{0, false}, {0, true}, {0, false}}, {6, 6, 6}},
                      BatchCase{"SkipBatchingFirst", {{0, true}, {0, false}, {0, false}}, {6, 12}}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST_F(RendererQueueTest, BlendAndProgramStateArePartOfTheMaterial) {
    TestQuad a(0, 0, 8, 8, kRed), b(10, 0, 8, 8, kRed), c(20, 0, 8, 8, kRed), d(30, 0, 8, 8, kRed);
    // A second state object over the very same program, which sets the state object apart from the
    // program as part of the material.
    auto* ownState = kite2d::GLProgramState::create(colorState()->getGLProgram());
    ASSERT_NE(ownState, nullptr);
    vltest::GLCallLog log;
    a.add(renderer, 0, colorState());
    b.add(renderer, 0, colorState(), 0, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    c.add(renderer, 0, ownState, 0, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    d.add(renderer, 0, ownState, 0, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_NE(a.command.getMaterialID(), b.command.getMaterialID()) << "blend differs";
    EXPECT_NE(b.command.getMaterialID(), c.command.getMaterialID()) << "same program, another state object";
    EXPECT_EQ(c.command.getMaterialID(), d.command.getMaterialID());
    renderer->render();
    // a differs from b by its blend and b from c by its state object, while c and d agree in
    // everything: draws of 6, 6 and 12 indices.
    EXPECT_EQ(Draws(log).size(), 3u) << Lines(Draws(log));
}

TEST_F(RendererQueueTest, MaterialIdIsRecomputedOnlyWhenTheMaterialChanges) {
    TestQuad quad(0, 0, 8, 8, kRed);
    // Nothing is rendered in this test, so 7 and 8 need not name textures that exist; they are
    // just two different ids.
    quad.command.init(0, 7, colorState(), BlendFunc::DISABLE, quad.triangles(), Mat4::IDENTITY);
    const uint32_t first = quad.command.getMaterialID();
    Mat4 moved;
    Mat4::createTranslation(5, 5, 0, &moved);
    quad.command.init(3, 7, colorState(), BlendFunc::DISABLE, quad.triangles(), moved);
    EXPECT_EQ(quad.command.getMaterialID(), first) << "order and matrix are not part of the material";
    quad.command.init(0, 8, colorState(), BlendFunc::DISABLE, quad.triangles(), Mat4::IDENTITY);
    EXPECT_NE(quad.command.getMaterialID(), first);
    // Back to 7 after 8: the id follows from the values and not from how many times init was
    // called.
    quad.command.init(0, 7, colorState(), BlendFunc::DISABLE, quad.triangles(), Mat4::IDENTITY);
    EXPECT_EQ(quad.command.getMaterialID(), first) << "the same record hashes the same";
}

TEST_F(RendererQueueTest, IndexCountIsCutToWholeTriangles) {
    kite2d::V3F_C4B_T2F verts[4] = {};
    // Seven indices hold two whole triangles and one left over. init cuts the count to 6, so the
    // draw never takes a stray index that would join up with the next command's.
    unsigned short indices[7] = {0, 1, 2, 3, 2, 1, 0};
    TrianglesCommand command;
    TrianglesCommand::Triangles t;
    t.verts = verts;
    t.indices = indices;
    t.vertCount = 4;
    t.indexCount = 7;
    command.init(0, 0, colorState(), BlendFunc::DISABLE, t, Mat4::IDENTITY);
    EXPECT_EQ(command.getIndexCount(), 6);
    // The vertices are all zero and cover no pixels, so this test looks at the call and not at the
    // window.
    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(Draws(log), std::vector<std::string>{DrawElementsCall(6, 0)});
}

TEST_F(RendererQueueTest, CustomCommandBetweenQuadsSplitsTheBatchAndRunsBetween) {
    TestQuad first(0, 0, 8, 8, kRed), second(20, 0, 8, 8, kRed);
    vltest::GLCallLog log;
    // 99 is neither 0 nor the expected 1, so a callback that never ran shows as a failure too.
    size_t drawsWhenCalled = 99;
    CustomCommand custom;
    custom.init(0);
    // The log is read from inside the callback, while render() is still running; afterwards the
    // count would say nothing about the order.
    custom.func = [&] { drawsWhenCalled = log.Count("glDrawElements"); };
    first.add(renderer, 0, colorState());
    renderer->addCommand(&custom);
    second.add(renderer, 0, colorState());
    renderer->render();
    EXPECT_EQ(drawsWhenCalled, 1u) << "the first quad is flushed before the callback";
    // The quads share a material and would be one draw of 12 without the custom command between
    // them.
    EXPECT_EQ(Draws(log).size(), 2u) << Lines(Draws(log));
}

TEST_F(RendererQueueTest, CustomCommandWithoutCallbackStillFlushes) {
    TestQuad first(0, 0, 8, 8, kRed), second(20, 0, 8, 8, kRed);
    // func stays empty. Calling an empty std::function throws, so the renderer has to leave the
    // call out, yet the command must still end the batch.
    CustomCommand empty;
    empty.init(0);
    vltest::GLCallLog log;
    first.add(renderer, 0, colorState());
    renderer->addCommand(&empty);
    second.add(renderer, 0, colorState());
    renderer->render();
    EXPECT_EQ(Draws(log).size(), 2u) << Lines(Draws(log));
}

// Drawing order by global order: each custom command notes its name.
struct OrderCase {
    const char* name;
    std::vector<std::pair<float, std::string>> added;
    std::vector<std::string> drawn;
};

class RendererOrderTest : public RenderQueueTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RendererOrderTest, ListsDrawInGlobalOrder) {
    const OrderCase& c = GetParam();
    std::vector<std::string> drawn;
    // The renderer is handed raw pointers and uses them in render(). Holding each command by
    // unique_ptr keeps its address fixed while the vector grows, and alive until then.
    std::vector<std::unique_ptr<CustomCommand>> commands;
    for (const auto& entry : c.added) {
        commands.push_back(std::make_unique<CustomCommand>());
        commands.back()->init(entry.first);
        // Copied into the lambda by value, as the callback runs after this loop is over.
        const std::string name = entry.second;
        commands.back()->func = [&drawn, name] { drawn.push_back(name); };
        renderer->addCommand(commands.back().get());
    }
    renderer->render();
    EXPECT_EQ(drawn, c.drawn);
}

// Negative orders come first, then zero, then positive, and equal orders keep the order they were
// added in: in the second case f with 1 goes before a and c with 2, although a was added first of
// all. NaN is neither below nor above zero, so it ends up with the zeros.
INSTANTIATE_TEST_SUITE_P(
    Orders, RendererOrderTest,
    ::testing::Values(OrderCase{"Mixed", {{5, "5"}, {-1, "-1"}, {0, "0"}, {-3, "-3"}}, {"-3", "-1", "0", "5"}},
                      OrderCase{"EqualOrdersKeepTheirTurn",
                                {{2, "a"}, {-1, "b"}, {2, "c"}, {-1, "d"}, {0, "e"}, {1, "f"}, {0, "g"}},
                                {"b", "d", "e", "g", "f", "a", "c"}},
                      OrderCase{"ZeroListKeepsTheVisitOrder", {{0, "x"}, {0, "y"}, {0, "z"}}, {"x", "y", "z"}},
                      OrderCase{"NotANumberCountsAsZero",
                                {{1, "one"}, {std::numeric_limits<float>::quiet_NaN(), "nan"}, {-1, "minus"}},
                                {"minus", "nan", "one"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(RendererQueueTest, LongNegativeAndPositiveListsSortStably) {
    // More than one insertion-sort run, so the merge passes run too.
    constexpr int kCount = 200;
    std::vector<std::unique_ptr<CustomCommand>> commands;
    std::vector<std::pair<float, int>> drawn;
    for (int i = 0; i < kCount; ++i) {
        // Gives orders from -5 to 5 that repeat every 11 commands: i = 0 gives -5, i = 1 gives 37
        // % 11 - 5 = -1. Each order thus occurs 18 times or more, which leaves plenty of ties.
        const float order = static_cast<float>(((i * 37) % 11) - 5);
        commands.push_back(std::make_unique<CustomCommand>());
        // Order 0 becomes 1, since zero has a list of its own that keeps the visit order. The 200
        // commands split into 92 negative and 108 positive ones.
        commands.back()->init(order == 0 ? 1.0f : order);
        const float z = commands.back()->getGlobalOrder();
        commands.back()->func = [&drawn, z, i] { drawn.emplace_back(z, i); };
        renderer->addCommand(commands.back().get());
    }
    renderer->render();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kCount));
    // Comparing neighbours is enough: if no order falls and the index rises within each tie, the
    // whole list is sorted and stable.
    for (size_t i = 1; i < drawn.size(); ++i) {
        ASSERT_LE(drawn[i - 1].first, drawn[i].first) << "position " << i;
        if (drawn[i - 1].first == drawn[i].first) {
            ASSERT_LT(drawn[i - 1].second, drawn[i].second) << "equal orders keep their turn at " << i;
        }
    }
}

TEST_F(RendererQueueTest, ThreeDCommandsDrawBetweenNegativeAndZeroWithTheirGLState) {
    // What GL's flags were while a command ran. They have to be noted inside the callback, because
    // render() puts the earlier flags back before it returns.
    struct Seen {
        std::string name;
        bool depthTest, cullFace, blend;
        GLboolean depthWrite;
    };
    std::vector<Seen> seen;
    // Makes a callback for a name. The name is copied into it, while seen is a reference and has
    // to outlive the render.
    const auto note = [&seen](const std::string& name) {
        return [&seen, name] {
            GLboolean writeMask = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &writeMask);
            seen.push_back(Seen{name, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE,
                                glIsEnabled(GL_BLEND) == GL_TRUE, writeMask});
        };
    };
    CustomCommand zero2D, negative, opaque3D, transparent3D;
    zero2D.init(0);
    zero2D.func = note("zero");
    negative.init(-1);
    negative.func = note("negative");
    opaque3D.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_IN_3D);
    // This call is what puts the command among the opaque ones; transparent3D leaves it out and is
    // drawn as transparent, so that is the default.
    opaque3D.setTransparent(false);
    opaque3D.func = note("opaque3D");
    transparent3D.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_IN_3D);
    transparent3D.func = note("transparent3D");
    ASSERT_TRUE(opaque3D.is3D());
    EXPECT_EQ(opaque3D.getDepth(), 0.0f) << "no camera is visiting";

    // Added in an order that differs from the expected one, so the result has to come from the
    // lists.
    for (CustomCommand* c : {&zero2D, &transparent3D, &opaque3D, &negative})
        renderer->addCommand(c);
    renderer->render();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, "negative");
    EXPECT_EQ(seen[1].name, "opaque3D");
    EXPECT_EQ(seen[2].name, "transparent3D");
    EXPECT_EQ(seen[3].name, "zero");
    // 2D without the depth test for 2D: no depth, blending, no culling.
    EXPECT_FALSE(seen[0].depthTest);
    EXPECT_FALSE(seen[0].cullFace);
    EXPECT_TRUE(seen[0].blend);
    EXPECT_EQ(seen[0].depthWrite, GL_FALSE);
    // Opaque 3D: depth test and writes, no blending, culling.
    EXPECT_TRUE(seen[1].depthTest);
    EXPECT_TRUE(seen[1].cullFace);
    EXPECT_FALSE(seen[1].blend);
    EXPECT_EQ(seen[1].depthWrite, GL_TRUE);
    // Transparent 3D: depth test without writes, blending, culling.
    EXPECT_TRUE(seen[2].depthTest);
    EXPECT_TRUE(seen[2].cullFace);
    EXPECT_TRUE(seen[2].blend);
    EXPECT_EQ(seen[2].depthWrite, GL_FALSE);
    // The zero list runs after the 3D ones and must switch the depth test off again.
    EXPECT_FALSE(seen[3].depthTest);
}

TEST_F(RendererQueueTest, TransparentThreeDCommandsDrawFarthestFirst) {
    // A camera at the origin looking down -z: a command at z = -d lies d
    // in front of it.
    kite2d::Camera* camera = kite2d::Camera::create();
    ASSERT_NE(camera, nullptr);
    // init() takes the command's depth from this static pointer, so it has to be set while the
    // commands are set up.
    kite2d::Camera::_visitingCamera = camera;
    std::vector<std::string> drawn;
    CustomCommand near, far, middle, opaque;
    const auto at = [&](CustomCommand& c, float depth, const std::string& name, bool transparent) {
        // Moving by -depth along z puts the command that far in front of the camera: 30 gives z =
        // -30 and getDepth() 30.
        Mat4 mv;
        Mat4::createTranslation(0, 0, -depth, &mv);
        c.setTransparent(transparent);
        c.init(0, mv, RenderCommand::FLAGS_RENDER_IN_3D);
        c.func = [&drawn, name] { drawn.push_back(name); };
        renderer->addCommand(&c);
    };
    at(near, 10, "10", true);
    // The nearest of the four, yet drawn first: opaque commands have their own list ahead of the
    // transparent one, and distance does not move a command between the two.
    at(opaque, 5, "opaque", false);
    at(far, 30, "30", true);
    at(middle, 20, "20", true);
    // Set back to null before the local commands are used further, as the pointer is static and
    // would be seen by later tests as well.
    kite2d::Camera::_visitingCamera = nullptr;
    EXPECT_FLOAT_EQ(far.getDepth(), 30.0f);

    // Without a visiting camera the depth stays what it was.
    far.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_IN_3D);
    EXPECT_FLOAT_EQ(far.getDepth(), 30.0f);
    renderer->render();
    // far was set up again while it was queued, but as it kept its depth of 30 it still leads the
    // transparent commands.
    EXPECT_EQ(drawn, (std::vector<std::string>{"opaque", "30", "20", "10"}));
}

TEST_F(RendererQueueTest, DepthTestForTwoDTurnsDepthTestAndWritesOn) {
    // All three start at values other than the expected ones, so a probe that never ran cannot
    // pass.
    bool depthTest = false;
    GLboolean depthWrite = GL_FALSE;
    GLint depthFunc = 0;
    CustomCommand probe;
    probe.init(0);
    probe.func = [&] {
        depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    };
    renderer->setDepthTest(true);
    // The default state block mirrors GL's flags for the render-state code, so setDepthTest has to
    // change it as well, and does so before any render.
    EXPECT_TRUE(kite2d::RenderState::StateBlock::_defaultState->getDepthTest());
    EXPECT_EQ(kite2d::RenderState::StateBlock::_defaultState->getDepthFunction(), kite2d::RenderState::DEPTH_LEQUAL);
    renderer->addCommand(&probe);
    renderer->render();
    // Switched off before the checks, so the renderer is left in 2D mode whatever they find.
    renderer->setDepthTest(false);
    EXPECT_TRUE(depthTest);
    EXPECT_EQ(depthWrite, GL_TRUE);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
}

// GL's depth test, cull face and depth write mask before a render are
// there again after it, whatever the lists switched.
struct FlagsCase {
    bool depthTest, cullFace;
    GLboolean depthWrite;
};

class RendererFlagsTest : public RenderQueueTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(RendererFlagsTest, FlagsAreRestoredAfterARender) {
    const FlagsCase& c = GetParam();
    // The flags are set with plain GL calls, which the default state block does not see, so they
    // are the state render() finds and has to put back.
    c.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    c.cullFace ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glDepthMask(c.depthWrite);

    TestQuad quad(0, 0, 8, 8, kRed);
    CustomCommand threeD;
    // The two commands pull the flags in opposite directions: the negative 2D list switches depth
    // test and culling off, the opaque 3D list switches them on. Whatever the starting flags, at
    // least one list changes them.
    threeD.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_IN_3D);
    threeD.setTransparent(false);
    quad.add(renderer, -2, colorState());
    renderer->addCommand(&threeD);
    renderer->render();

    // Starts as the opposite of the expected value, so a query that wrote nothing fails the check.
    GLboolean depthWrite = !c.depthWrite;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depthTest);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cullFace);
    EXPECT_EQ(depthWrite, c.depthWrite);
    const auto* mirror = kite2d::RenderState::StateBlock::_defaultState;
    EXPECT_EQ(mirror->getDepthTest(), c.depthTest) << "the default block mirrors what was restored";
    EXPECT_EQ(mirror->getCullFace(), c.cullFace);
    EXPECT_EQ(mirror->getDepthWrite(), c.depthWrite == GL_TRUE);
    // Two of the cases end with culling on, which is switched off so that it does not carry over.
    glDisable(GL_CULL_FACE);
}

// Between them the four cases have each flag both on and off, and a depth test both with and
// without depth writes.
INSTANTIATE_TEST_SUITE_P(States, RendererFlagsTest,
                         ::testing::Values(FlagsCase{true, false, GL_FALSE}, FlagsCase{false, true, GL_TRUE},
                                           FlagsCase{true, true, GL_TRUE}, FlagsCase{false, false, GL_FALSE}));

TEST_F(RendererQueueTest, GroupsDrawTheirQueueInPlaceAndNest) {
    std::vector<std::string> drawn;
    // Sets up a command that adds its name to drawn when it runs, so drawn ends up as the order of
    // execution.
    const auto noting = [&drawn](CustomCommand& c, float order, const std::string& name) {
        c.init(order);
        c.func = [&drawn, name] { drawn.push_back(name); };
    };
    CustomCommand before, after, inOuter1, inOuter2, inInner, behindOuter;
    noting(before, 0, "before");
    noting(after, 0, "after");
    noting(inOuter1, 0, "outer.1");
    noting(inOuter2, 0, "outer.2");
    noting(inInner, 0, "inner");
    noting(behindOuter, -1, "outer.negative");
    GroupCommand outer, inner;
    outer.init(0);
    inner.init(0);
    ASSERT_NE(outer.getRenderQueueID(), inner.getRenderQueueID());
    ASSERT_GT(outer.getRenderQueueID(), 0);

    renderer->addCommand(&before);
    // The group's own command goes into the current queue and marks the place where its contents
    // are drawn. pushGroup then sends the commands that follow to the group's queue, until
    // popGroup returns to the queue before it.
    renderer->addCommand(&outer);
    renderer->pushGroup(outer.getRenderQueueID());
    renderer->addCommand(&inOuter1);
    renderer->addCommand(&inner);
    renderer->pushGroup(inner.getRenderQueueID());
    renderer->addCommand(&inInner);
    // Back to outer's queue and not to the root, so outer.2 is drawn after all of inner and still
    // inside outer.
    renderer->popGroup();
    renderer->addCommand(&inOuter2);
    // Added last to outer but with order -1, so it leads that queue. It still comes after
    // "before", as a global order counts only within its own queue.
    renderer->addCommand(&behindOuter);
    renderer->popGroup();
    renderer->addCommand(&after);
    // Every push has had its pop, so commands are again filed in the root queue, whose id is 0.
    EXPECT_EQ(renderer->getCurrentRenderQueueID(), 0);
    renderer->render();

    EXPECT_EQ(drawn, (std::vector<std::string>{"before", "outer.negative", "outer.1", "inner", "outer.2", "after"}));
}

TEST_F(RendererQueueTest, GroupFlushesTheParentsTrianglesAndTheParentsFlagsComeBack) {
    TestQuad first(0, 0, 8, 8, kRed), inGroup(20, 0, 8, 8, kRed), last(40, 0, 8, 8, kRed);
    GroupCommand group;
    group.init(0);
    CustomCommand mess, probe;
    mess.init(0);
    // Runs inside the group and leaves both flags on, as a careless callback might.
    mess.func = [] {
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
    };
    // Both start true, so the checks fail if the probe never runs as well as if the flags leak out
    // of the group.
    bool cullAfterGroup = true, depthAfterGroup = true;
    probe.init(0);
    probe.func = [&] {
        cullAfterGroup = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
        depthAfterGroup = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    };

    vltest::GLCallLog log;
    first.add(renderer, 0, colorState());
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    inGroup.add(renderer, 0, colorState());
    renderer->addCommand(&mess);
    renderer->popGroup();
    renderer->addCommand(&probe);
    last.add(renderer, 0, colorState());
    renderer->render();

    // The three quads share a material, so it is the group's place in the queue that keeps first
    // and inGroup apart. Were the parent's triangles not flushed before the group, first would be
    // drawn too late.
    EXPECT_EQ(Draws(log).size(), 3u) << "one quad before the group, one in it, one after\n" << Lines(Draws(log));
    EXPECT_FALSE(cullAfterGroup) << "the group's queue put the parent's cull face back";
    EXPECT_FALSE(depthAfterGroup) << "the group's queue put the parent's depth test back";
    EXPECT_EQ(vltest::ReadPixel(24, 4), (Rgba{255, 0, 0, 255}));
}

TEST_F(RendererQueueTest, DestroyedGroupsIdIsTheNextGroupsId) {
    int id = -1;
    {
        // The inner scope destroys the group before the next one is made, which frees its id for
        // reuse.
        GroupCommand first;
        id = first.getRenderQueueID();
    }
    GroupCommand second;
    EXPECT_EQ(second.getRenderQueueID(), id);
    // Taken after second exists, so the check below shows that init() reuses a queue and does not
    // add one; groups set up again each frame would otherwise make the number of queues grow.
    const int queues = renderer->getRenderQueueCount();
    second.init(3);
    EXPECT_EQ(second.getRenderQueueID(), id) << "init gives the id back and takes it again";
    EXPECT_EQ(renderer->getRenderQueueCount(), queues);
}

TEST_F(RendererQueueTest, CommandsForAQueueThatDoesNotExistAreRefused) {
    vltest::LogCapture capture(NONE);
    CustomCommand command;
    bool ran = false;
    command.init(0);
    command.func = [&] { ran = true; };
    // Valid ids run from 0 to the count less one, so the count itself is the first id past the
    // end. With -1 and the null command that makes three refusals, one log line each.
    renderer->addCommand(&command, renderer->getRenderQueueCount());
    renderer->addCommand(&command, -1);
    renderer->addCommand(nullptr);
    renderer->popGroup(); // unpaired: the root queue stays
    // Goes into the root queue, which shows that the unpaired pop did not take it away.
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_TRUE(ran) << "the command filed in the root queue still draws";
    EXPECT_EQ(capture.Count("Renderer::addCommand"), 3u) << capture.Dump();
    EXPECT_TRUE(capture.Contains("Renderer::popGroup")) << capture.Dump();
}

// The batching arrays hold 65,536 vertices and 98,304 indices a flush.
struct LimitCase {
    // vertsEach and indicesEach are the sizes of a single command; expectedCounts are the index
    // counts of the draws, in order. vertsEach must be at least 3, as the test writes three
    // corners.
    const char* name;
    int commands;
    int vertsEach;
    int indicesEach;
    std::vector<int> expectedCounts;
};

class RendererLimitTest : public RenderQueueTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RendererLimitTest, FlushesAtTheArrayLimits) {
    const LimitCase& c = GetParam();
    // One triangle over the window's bottom-left pixel, repeated; the rest of
    // the vertices are there to fill the array.
    std::vector<kite2d::V3F_C4B_T2F> verts(static_cast<size_t>(c.vertsEach));
    for (auto& v : verts)
        v.colors = kRed;
    verts[0].vertices = kite2d::Vec3(0, 0, 0);
    verts[1].vertices = kite2d::Vec3(4, 0, 0);
    verts[2].vertices = kite2d::Vec3(0, 4, 0);
    std::vector<unsigned short> indices(static_cast<size_t>(c.indicesEach));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<unsigned short>(i % 3);

    std::vector<std::unique_ptr<TrianglesCommand>> commands;
    vltest::GLCallLog log;
    for (int i = 0; i < c.commands; ++i) {
        commands.push_back(std::make_unique<TrianglesCommand>());
        TrianglesCommand::Triangles t;
        // Each command points at the same two arrays, so the total grows with the number of
        // commands while the picture stays the same triangle.
        t.verts = verts.data();
        t.indices = indices.data();
        t.vertCount = c.vertsEach;
        t.indexCount = c.indicesEach;
        commands.back()->init(0, 0, colorState(), BlendFunc::DISABLE, t, Mat4::IDENTITY);
        renderer->addCommand(commands.back().get());
    }
    renderer->render();

    // Each draw here follows a flush that starts filling the arrays from the beginning, so the
    // offset is 0 every time and does not add up as it does within one flush.
    std::vector<std::string> expected;
    for (int count : c.expectedCounts)
        expected.push_back(DrawElementsCall(count, 0));
    EXPECT_EQ(Draws(log), expected) << Lines(Draws(log));
    EXPECT_EQ(vltest::ReadPixel(0, 0), (Rgba{255, 0, 0, 255}));
}

// Four commands of 16,384 vertices make exactly 65,536 and still fit in one draw; a fifth starts
// the next flush. Likewise two of 49,152 indices make 98,304, and a third has to wait. The last
// case has 98,307 indices in a single command, more than the array can ever hold, so it is cut
// into 98,304 and 3.
INSTANTIATE_TEST_SUITE_P(Limits, RendererLimitTest,
                         ::testing::Values(LimitCase{"ExactlyTheVertexArray", 4, 16384, 3, {12}},
                                           LimitCase{"OneVertexCommandTooMany", 5, 16384, 3, {12, 3}},
                                           LimitCase{"ExactlyTheIndexArray", 2, 3, 49152, {98304}},
                                           LimitCase{"IndicesOverflow", 3, 3, 49152, {98304, 49152}},
                                           LimitCase{"OversizedCommandDrawnAloneInSlices", 1, 3, 98307, {98304, 3}}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(RendererQueueTest, OversizedCommandFlushesWhatCameBeforeAndDrawsEveryTriangle) {
    // 98,304 indices of a triangle at the bottom left, then one more triangle
    // at the top right: both slices must reach the window.
    std::vector<kite2d::V3F_C4B_T2F> verts(6);
    // The first three corners lie at the bottom left, the last three at the top right of the 256 x
    // 256 area, so each slice has pixels of its own to check.
    const float xy[6][2] = {{0, 0}, {8, 0}, {0, 8}, {240, 240}, {256, 240}, {240, 256}};
    for (int i = 0; i < 6; ++i) {
        verts[static_cast<size_t>(i)].vertices = kite2d::Vec3(xy[i][0], xy[i][1], 0);
        verts[static_cast<size_t>(i)].colors = kGreen;
    }
    // 98,304 indices are 32,768 whole triangles, so the cut between slices falls between two
    // triangles, and the last three indices are the second slice.
    std::vector<unsigned short> indices(98304 + 3);
    for (size_t i = 0; i < 98304; ++i)
        indices[i] = static_cast<unsigned short>(i % 3);
    indices[98304] = 3;
    indices[98305] = 4;
    indices[98306] = 5;
    TrianglesCommand big;
    TrianglesCommand::Triangles t;
    t.verts = verts.data();
    t.indices = indices.data();
    t.vertCount = 6;
    t.indexCount = static_cast<int>(indices.size());
    big.init(0, 0, colorState(), BlendFunc::DISABLE, t, Mat4::IDENTITY);
    // A small command queued ahead of the big one, so the arrays are not empty when the big one
    // arrives.
    TestQuad before(100, 100, 8, 8, kRed);

    vltest::GLCallLog log;
    before.add(renderer, 0, colorState());
    renderer->addCommand(&big);
    renderer->render();
    // The quad is flushed by itself, then come the two slices. Offset 0 in all three shows that
    // each was uploaded afresh.
    EXPECT_EQ(Draws(log),
              (std::vector<std::string>{DrawElementsCall(6, 0), DrawElementsCall(98304, 0), DrawElementsCall(3, 0)}))
        << Lines(Draws(log));
    EXPECT_EQ(vltest::ReadPixel(1, 1), (Rgba{0, 255, 0, 255}));
    // Inside the second triangle, which just the last slice of three indices draws; dropping the
    // remainder would leave this pixel black.
    EXPECT_EQ(vltest::ReadPixel(242, 242), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(104, 104), (Rgba{255, 0, 0, 255}));
}

TEST_F(RendererQueueTest, MoreVerticesThanSixteenBitIndicesReachAreCut) {
    vltest::LogCapture capture(NONE);
    // A 16-bit index reaches vertices 0 to 65,535, so of these 70,000 the last 4,464 can never be
    // drawn.
    std::vector<kite2d::V3F_C4B_T2F> verts(70000);
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand command;
    TrianglesCommand::Triangles t;
    t.verts = verts.data();
    t.indices = indices;
    t.vertCount = 70000;
    t.indexCount = 3;
    command.init(0, 0, colorState(), BlendFunc::DISABLE, t, Mat4::IDENTITY);
    // The cut and its log line both happen in init(), before the command is queued.
    EXPECT_EQ(command.getVertexCount(), 65536);
    EXPECT_TRUE(capture.Contains("TrianglesCommand: 70000 vertices")) << capture.Dump();
    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    // The three indices point at the vertices that were kept, so the command is still drawn.
    EXPECT_EQ(Draws(log), std::vector<std::string>{DrawElementsCall(3, 0)});
}

TEST_F(RendererQueueTest, ACommandWithoutAUsableProgramIsNotDrawn) {
    TestQuad noState(0, 0, 8, 8, kRed), drawn(20, 0, 8, 8, kGreen);
    vltest::GLCallLog log;
    // A null program state: the command is queued as usual but has nothing to be drawn with.
    noState.add(renderer, 0, nullptr);
    drawn.add(renderer, 0, colorState());
    renderer->render();
    // The draw starts at byte 12, so the six indices of the first quad, two bytes each, were still
    // put into the buffer. What is left out is their draw call.
    EXPECT_EQ(Draws(log), std::vector<std::string>{DrawElementsCall(6, 12)}) << Lines(Draws(log));
    EXPECT_EQ(vltest::ReadPixel(4, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(24, 4), (Rgba{0, 255, 0, 255}));
}

TEST_F(RendererQueueTest, RenderWithoutAGLViewDrawsNothingAndEmptiesTheQueues) {
    // A renderer of its own that was never given a GL view, unlike the fixture's.
    Renderer fresh;
    TestQuad quad(0, 0, 8, 8, kRed);
    CustomCommand custom;
    bool ran = false;
    custom.init(0);
    custom.func = [&] { ran = true; };
    // The command is set up directly, as it has to be queued on fresh and not on the fixture's
    // renderer.
    quad.command.init(0, 0, colorState(), BlendFunc::DISABLE, quad.triangles(), Mat4::IDENTITY);
    fresh.addCommand(&quad.command);
    fresh.addCommand(&custom);
    ASSERT_EQ(fresh.getRenderQueue(0)->size(), 2);
    vltest::GLCallLog log;
    fresh.render();
    // Not one logged GL call, so render() turns back before it touches any GL state.
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    EXPECT_FALSE(ran);
    // The queue holds pointers to commands owned elsewhere. Left in place, they would pile up from
    // frame to frame and be followed after the commands are gone.
    EXPECT_EQ(fresh.getRenderQueue(0)->size(), 0);
}

TEST_F(RendererQueueTest, ClearUsesTheClearColourAndLeavesDepthWritesOff) {
    // Makes the quad write 1 into the stencil wherever it covers a pixel, (4, 4) among them, which
    // gives the last check something that a stencil clear would wipe out.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    TestQuad quad(0, 0, 8, 8, kRed);
    quad.add(renderer, 0, colorState());
    renderer->render();
    glDisable(GL_STENCIL_TEST);

    // The Director's clear colour is the renderer's.
    kite2d::Director::getInstance()->setClearColor(kite2d::Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(renderer->getClearColor().b, 1.0f);
    renderer->clear();
    // The Director outlives this test, so its colour goes back to black, before the checks and
    // whatever they find.
    kite2d::Director::getInstance()->setClearColor(kite2d::Color4F::BLACK);
    EXPECT_EQ(vltest::ReadPixel(4, 4), (Rgba{0, 0, 255, 255}));
    // Starts as true, the opposite of what is expected, so the query has to write the answer.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    // The mirror has to agree with GL, or later code that trusts it would skip a change of the
    // depth mask that is needed.
    EXPECT_FALSE(kite2d::RenderState::StateBlock::_defaultState->getDepthWrite());
    GLubyte stencil = 0;
    glReadPixels(4, 4, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 1) << "the stencil buffer is not cleared";
}

} // namespace
} // namespace kitetest
