// Stencil clipping driven as a clipping layout drives it (a group with
// custom commands around the stencil node's and the children's commands),
// checked by reading the window's pixels back: nesting, the inverted form,
// the alpha threshold, the state put back afterwards, and nesting past the
// stencil buffer's 8 bits.

#include "RenderQueueTestSupport.h"

#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/GroupCommand.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/StencilStateManager.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kitetest {
namespace {

using kite2d::BlendFunc;
using kite2d::Color4B;
using kite2d::CustomCommand;
using kite2d::GroupCommand;
using kite2d::StencilStateManager;
using vltest::Rgba;

// Expected wherever no quad was let through, so the checks rely on the window being cleared to
// opaque black.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

// One clipped subtree: what a clipping layout adds to the queue in its visit.
class ClippingNode {
public:
    // The callbacks capture this, so a node must stay at one address from construction until the
    // render is over. The tests keep nodes as locals or behind unique_ptr for that reason.
    ClippingNode() {
        _before.func = [this] { manager.onBeforeVisit(); };
        _afterStencil.func = [this] { manager.onAfterDrawStencil(); };
        _after.func = [this] { manager.onAfterVisit(); };
    }

    // Adds the group; `stencil` adds the stencil node's commands and
    // `children` the children's.
    void visit(kite2d::Renderer* renderer, const std::function<void()>& stencil,
               const std::function<void()>& children) {
        // Nothing is clipped during visit: it only queues commands, and the manager's callbacks
        // run inside render(). The node must therefore outlive that call.
        _group.init(0);
        _before.init(0);
        _afterStencil.init(0);
        _after.init(0);
        // The group command goes into the current queue first; after pushGroup the following
        // commands land in the group's own queue, until popGroup returns to the outer one. They
        // share order 0 and depend on running as added: before, stencil, after stencil, children,
        // after.
        renderer->addCommand(&_group);
        renderer->pushGroup(_group.getRenderQueueID());
        renderer->addCommand(&_before);
        stencil();
        renderer->addCommand(&_afterStencil);
        children();
        renderer->addCommand(&_after);
        renderer->popGroup();
    }

    // Public so that a test can set inversion or the alpha threshold before the render.
    StencilStateManager manager;

private:
    GroupCommand _group;
    CustomCommand _before, _afterStencil, _after;
};

// Owns the commands a test queues, so they are still alive when render() reaches them, and checks
// after each test that clipping left nothing behind.
class StencilStateManagerTest : public RenderQueueTest {
protected:
    // A quad that lives until the test ends, added to the current queue.
    void quad(float x, float y, float w, float h, const Color4B& color) {
        // Held by unique_ptr because the vector may reallocate as it grows, while a queued command
        // must keep its address.
        _quads.push_back(std::make_unique<TestQuad>(x, y, w, h, color));
        // With blending disabled a quad's colour replaces the pixel, so the readback can be
        // compared exactly.
        _quads.back()->add(renderer, 0, colorState(), 0, BlendFunc::DISABLE);
    }
    // The function runs when the render reaches this place in the queue, so GL state read in it is
    // the state the neighbouring commands are drawn with.
    CustomCommand* custom(std::function<void()> func) {
        _customs.push_back(std::make_unique<CustomCommand>());
        _customs.back()->init(0);
        _customs.back()->func = std::move(func);
        renderer->addCommand(_customs.back().get());
        return _customs.back().get();
    }
    float w() const { return static_cast<float>(width()); }
    float h() const { return static_cast<float>(height()); }

    void TearDown() override {
        // The layer is static and -1 means that no clip is open. A before without its after would
        // shift the bits used by later tests.
        EXPECT_EQ(StencilStateManager::currentLayer(), -1);
        // A test that enables the stencil test itself has to disable it before its body ends.
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the stencil test was off before the render";
        RenderQueueTest::TearDown();
    }

    std::vector<std::unique_ptr<TestQuad>> _quads;
    std::vector<std::unique_ptr<CustomCommand>> _customs;
};

TEST_F(StencilStateManagerTest, NestedClippingDrawsWhereEveryLevelsStencilDrew) {
    ClippingNode outer, inner;
    // None of the expected values is -1, so a probe that never ran fails the checks.
    GLint outerRef = -1, outerMask = -1, innerRef = -1, innerMask = -1;
    const auto readTest = [](GLint* ref, GLint* mask) {
        glGetIntegerv(GL_STENCIL_REF, ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, mask);
    };
    // Outer clip: the left half; inner clip: the bottom half.
    outer.visit(
        renderer, [&] { quad(0, 0, w() / 2, h(), Color4B(255, 0, 0, 255)); },
        [&] {
            // Queued as a child, hence after onAfterDrawStencil: it sees the stencil function that
            // the children are tested against.
            custom([&] { readTest(&outerRef, &outerMask); });
            // Blue fills the outer clip before the inner one opens, so blue that survives marks
            // pixels which only the inner clip rejected.
            quad(0, 0, w(), h(), Color4B(0, 0, 255, 255));
            inner.visit(
                renderer, [&] { quad(0, 0, w(), h() / 2, Color4B(255, 0, 0, 255)); },
                [&] {
                    custom([&] { readTest(&innerRef, &innerMask); });
                    quad(0, 0, w(), h(), Color4B(0, 255, 0, 255));
                });
        });
    renderer->render();

    // The outermost level is layer 0 and uses bit 1 << 0 = 1. The nested one adds 1 << 1 = 2, and
    // reference and mask become 1 | 2 = 3, so a pixel needs both bits to pass.
    EXPECT_EQ(outerRef, 1) << "the outermost level owns bit 1";
    EXPECT_EQ(outerMask, 1);
    EXPECT_EQ(innerRef, 3) << "the nested level tests its bit and the outer one";
    EXPECT_EQ(innerMask, 3);
    // GL counts rows from the bottom, so (10, 10) is bottom left and (10, 200) top left. The
    // probes need both half extents to lie between 10 and 200.
    EXPECT_EQ(vltest::ReadPixel(10, 10), kGreen) << "inside both clips";
    EXPECT_EQ(vltest::ReadPixel(10, 200), kBlue) << "inside the outer clip only";
    EXPECT_EQ(vltest::ReadPixel(200, 10), kBlack) << "outside the outer clip, inside the inner stencil";
    EXPECT_EQ(vltest::ReadPixel(200, 200), kBlack);
    // Only the stencil quads are red; blue, green and the black background have no red part. One
    // pixel with red anywhere in the window would give a leak away.
    const auto block = vltest::ReadPixels(0, 0, width(), height());
    size_t red = 0;
    for (const Rgba& p : block.pixels)
        red += p.r > 0 ? 1 : 0;
    EXPECT_EQ(red, 0u) << "stencil nodes never reach the colour buffer";
}

TEST_F(StencilStateManagerTest, InvertedClippingDrawsWhereTheStencilDidNot) {
    ClippingNode node;
    node.manager.setInverted(true);
    node.visit(
        renderer, [&] { quad(0, 0, w() / 2, h(), Color4B(255, 0, 0, 255)); },
        [&] { quad(0, 0, w(), h(), Color4B(0, 255, 0, 255)); });
    renderer->render();
    // The stencil covered the left half, so green is expected in the right half alone, at the
    // bottom and at the top.
    EXPECT_EQ(vltest::ReadPixel(10, 10), kBlack);
    EXPECT_EQ(vltest::ReadPixel(200, 10), kGreen);
    EXPECT_EQ(vltest::ReadPixel(200, 250), kGreen);
}

TEST_F(StencilStateManagerTest, InvertedInsideNormalKeepsTheOuterClip) {
    ClippingNode outer, inner;
    // Only the inner level is inverted. The left half minus the bottom half leaves the top left
    // quarter for green.
    inner.manager.setInverted(true);
    outer.visit(
        renderer, [&] { quad(0, 0, w() / 2, h(), Color4B(255, 0, 0, 255)); },
        [&] {
            inner.visit(
                renderer, [&] { quad(0, 0, w(), h() / 2, Color4B(255, 0, 0, 255)); },
                [&] { quad(0, 0, w(), h(), Color4B(0, 255, 0, 255)); });
        });
    renderer->render();
    EXPECT_EQ(vltest::ReadPixel(10, 200), kGreen) << "outer clip, outside the inverted inner stencil";
    EXPECT_EQ(vltest::ReadPixel(10, 10), kBlack) << "inside the inverted inner stencil";
    EXPECT_EQ(vltest::ReadPixel(200, 200), kBlack) << "outside the outer clip";
}

TEST_F(StencilStateManagerTest, AlphaThresholdLetsOnlyMoreOpaquePixelsClipIn) {
    // The alpha test as a caller left it: off, with a function of its own.
    glAlphaFunc(GL_GEQUAL, 0.25f);
    ClippingNode node;
    node.manager.setAlphaThreshold(0.5f);
    // Starts as the opposite of the expected value, so the check also proves that the probe ran.
    bool alphaTestForChildren = true;
    node.visit(
        renderer,
        [&] {
            // 102 / 255 = 0.4 and 204 / 255 = 0.8 lie on either side of the 0.5 threshold, so only
            // the right half marks the stencil.
            quad(0, 0, w() / 2, h(), Color4B(255, 0, 0, 102)); // alpha 0.4
            quad(w() / 2, 0, w() / 2, h(), Color4B(255, 0, 0, 204)); // alpha 0.8
        },
        [&] {
            custom([&] { alphaTestForChildren = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE; });
            quad(0, 0, w(), h(), Color4B(0, 255, 0, 255));
        });
    renderer->render();
    EXPECT_EQ(vltest::ReadPixel(10, 10), kBlack) << "alpha 0.4 is at or below the threshold";
    EXPECT_EQ(vltest::ReadPixel(200, 10), kGreen) << "alpha 0.8 clips in";
    EXPECT_FALSE(alphaTestForChildren) << "the alpha test is off again for the children";

    GLint func = 0;
    GLfloat ref = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(func, GL_GEQUAL) << "the alpha function is put back";
    EXPECT_FLOAT_EQ(ref, 0.25f);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    // GL_ALWAYS with 0 is GL's initial alpha function; it is set again because later tests use the
    // same context.
    glAlphaFunc(GL_ALWAYS, 0);
}

TEST_F(StencilStateManagerTest, AlphaThresholdOneNeverTouchesTheAlphaTest) {
    // No threshold is set, so this exercises the manager's default.
    ClippingNode node;
    bool alphaTestDuringStencil = true;
    node.visit(
        renderer, [&] { custom([&] { alphaTestDuringStencil = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE; }); }, [&] {});
    renderer->render();
    EXPECT_FALSE(alphaTestDuringStencil);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(StencilStateManagerTest, StateBeforeTheClipComesBack) {
    // A caller's own stencil set-up and depth writes on.
    glEnable(GL_STENCIL_TEST);
    // These values differ from GL's initial ones, so putting back defaults instead of the saved
    // state would fail the checks below.
    glStencilFunc(GL_LEQUAL, 7, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0x3C);
    // With the depth test for 2D the lists draw with depth writes on; the
    // stencil node must write none, the children again.
    renderer->setDepthTest(true);
    ClippingNode node;
    // Each flag starts opposite to what is expected, so a probe that is skipped cannot pass.
    GLboolean depthWriteWhileStencil = GL_TRUE, depthWriteForChildren = GL_FALSE;
    node.visit(
        renderer,
        [&] {
            custom([&] { glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteWhileStencil); });
            quad(0, 0, 10, 10, Color4B::WHITE);
        },
        [&] {
            custom([&] { glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteForChildren); });
            quad(0, 0, 10, 10, Color4B::WHITE);
        });
    GLint values[7] = {};
    GLboolean stencilOn = GL_FALSE;
    // Added after the node's group was popped, so it runs in the outer queue once onAfterVisit is
    // done, yet still within the render.
    custom([&] {
        stencilOn = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &values[0]);
        glGetIntegerv(GL_STENCIL_REF, &values[1]);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &values[2]);
        glGetIntegerv(GL_STENCIL_FAIL, &values[3]);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &values[4]);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &values[5]);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &values[6]);
    });
    renderer->render();
    renderer->setDepthTest(false);
    EXPECT_EQ(depthWriteWhileStencil, GL_FALSE) << "the stencil node writes no depth";
    EXPECT_EQ(depthWriteForChildren, GL_TRUE) << "the depth write mask is put back for the children";
    EXPECT_EQ(stencilOn, GL_TRUE);
    EXPECT_EQ(values[0], GL_LEQUAL);
    EXPECT_EQ(values[1], 7);
    EXPECT_EQ(values[2], 0x0F);
    EXPECT_EQ(values[3], GL_INCR);
    EXPECT_EQ(values[4], GL_DECR);
    EXPECT_EQ(values[5], GL_INVERT);
    EXPECT_EQ(values[6], 0x3C);
    // Back to GL's initial stencil state for the tests that follow; the fixture's TearDown also
    // expects the stencil test to be off.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
}

TEST_F(StencilStateManagerTest, NestingPastTheStencilBitsFallsBackToTheOuterClip) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The nine levels below are one more than the bits; with another depth the level that finds no
    // bit would be a different one.
    ASSERT_EQ(bits, 8) << "the test window asks for an 8-bit stencil buffer";
    vltest::LogCapture capture(NONE);

    // Nine levels: the first clips to the left half, the next seven to the
    // whole window, the ninth (no bit left) to the bottom half.
    std::vector<std::unique_ptr<ClippingNode>> nodes;
    for (int i = 0; i < 9; ++i)
        nodes.push_back(std::make_unique<ClippingNode>());
    // Each level's children callback opens the next level, so the groups nest; index 9 ends the
    // recursion with the green quad. A std::function is needed for the lambda to call itself by
    // name. The callbacks run within visit, so their references stay valid.
    std::function<void(int)> level = [&](int i) {
        if (i == 9) {
            quad(0, 0, w(), h(), Color4B(0, 255, 0, 255));
            return;
        }
        nodes[static_cast<size_t>(i)]->visit(
            renderer,
            [&, i] {
                // Indices 0 to 7 take bits 1 to 128, and index 8 would need 1 << 8 = 256, which 8
                // bits cannot hold. Its quad covers just the bottom half so that a working clip
                // there would show: (10, 200) would not turn green.
                if (i == 0)
                    quad(0, 0, w() / 2, h(), Color4B(255, 0, 0, 255));
                else if (i == 8)
                    quad(0, 0, w(), h() / 2, Color4B(255, 255, 255, 255));
                else
                    quad(0, 0, w(), h(), Color4B(255, 0, 0, 255));
            },
            [&, i] { level(i + 1); });
    };
    level(0);
    renderer->render();

    EXPECT_EQ(vltest::ReadPixel(10, 10), kGreen);
    EXPECT_EQ(vltest::ReadPixel(10, 200), kGreen) << "the ninth level does not clip";
    EXPECT_EQ(vltest::ReadPixel(200, 10), kBlack) << "the outer levels still clip";
    EXPECT_EQ(vltest::ReadPixel(200, 200), kBlack);
    // The message counts levels from one, so index 8 is reported as level 9.
    EXPECT_TRUE(capture.Contains("StencilStateManager: clipping level 9 needs more than the 8 stencil bits"))
        << capture.Dump();
    // Left off, the colour mask would make later draws invisible, so the fallback path has to
    // restore all four channels too.
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]) << "colour writes are back on";
}

} // namespace
} // namespace kitetest
