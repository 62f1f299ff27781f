// Render states on Mesa: the state block's bits, its text setters, and the
// GL calls bind and restore make against the default block that mirrors GL
// (counted by the fixture's call log; GL's own state read back to confirm).

#include "RendererTestEnvironment.h"

#include "kite/base/BlendFunc.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

#include "support/gl/GLCallLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kite2d::RenderState;
using Block = RenderState::StateBlock;
using vltest::GLCall;
using Calls = std::vector<std::string>;

// Each test works on two things that must agree: the real GL state and the static default block
// that records what the blocks have changed.
class RenderStateTest : public kitetest::RendererTest {
protected:
    // Read anew on each call rather than kept, since finalize() and initialize() replace the
    // block.
    static Block* mirror() { return Block::_defaultState; }
};

// Each setter with a value other than the default sets its bit, and the
// default value clears it again.
TEST_F(RenderStateTest, SettersSetTheirBitOnlyWhileTheValueDiffersFromTheDefault) {
    // Each row pairs a change away from the default with the call that goes back to it, and names
    // the one bit the pair should touch.
    const struct {
        const char* what;
        long bit;
        std::function<void(Block*)> change;
        std::function<void(Block*)> restore;
    } cases[] = {
        {"blend off", Block::RS_BLEND, [](Block* b) { b->setBlend(false); }, [](Block* b) { b->setBlend(true); }},
        {"blend source", Block::RS_BLEND_FUNC, [](Block* b) { b->setBlendSrc(RenderState::BLEND_SRC_ALPHA); },
         [](Block* b) { b->setBlendSrc(RenderState::BLEND_ONE); }},
        {"blend destination", Block::RS_BLEND_FUNC, [](Block* b) { b->setBlendDst(RenderState::BLEND_ONE); },
         [](Block* b) { b->setBlendDst(RenderState::BLEND_ZERO); }},
        {"blend pair", Block::RS_BLEND_FUNC, [](Block* b) { b->setBlendFunc(kite2d::BlendFunc::ALPHA_PREMULTIPLIED); },
         [](Block* b) { b->setBlendFunc(kite2d::BlendFunc::DISABLE); }},
        {"cull face", Block::RS_CULL_FACE, [](Block* b) { b->setCullFace(true); },
         [](Block* b) { b->setCullFace(false); }},
        {"cull side", Block::RS_CULL_FACE_SIDE, [](Block* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT); },
         [](Block* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK); }},
        {"front face", Block::RS_FRONT_FACE, [](Block* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); },
         [](Block* b) { b->setFrontFace(RenderState::FRONT_FACE_CCW); }},
        {"depth test off", Block::RS_DEPTH_TEST, [](Block* b) { b->setDepthTest(false); },
         [](Block* b) { b->setDepthTest(true); }},
        {"depth write on", Block::RS_DEPTH_WRITE, [](Block* b) { b->setDepthWrite(true); },
         [](Block* b) { b->setDepthWrite(false); }},
        {"depth function", Block::RS_DEPTH_FUNC, [](Block* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); },
         [](Block* b) { b->setDepthFunction(RenderState::DEPTH_LESS); }},
    };
    for (const auto& c : cases) {
        // A fresh block for each row, so a bit left over from one setter can't hide a fault in the
        // next.
        Block* block = Block::create();
        EXPECT_EQ(block->getBits(), 0) << c.what;
        c.change(block);
        // Compared for equality, not masked, so a setter that also marks a second state fails.
        EXPECT_EQ(block->getBits(), c.bit) << c.what;
        c.restore(block);
        // The bits say where a block differs from the defaults, not which setters were called.
        EXPECT_EQ(block->getBits(), 0) << c.what;
    }
    // The blend-function bit looks at both factors as they stand.
    Block* block = Block::create();
    block->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    block->setBlendDst(RenderState::BLEND_ONE);
    // The source is back at its default GL_ONE, but the pair is now ONE, ONE against a default of
    // ONE, ZERO, so the shared bit must stay.
    block->setBlendSrc(RenderState::BLEND_ONE);
    EXPECT_EQ(block->getBits(), Block::RS_BLEND_FUNC) << "the destination is still not GL_ZERO";
    EXPECT_TRUE(block->isDirty());
    EXPECT_EQ(block->getHash(), 0x12345678u);
}

TEST_F(RenderStateTest, SetStateReadsNamesExactlyAndValuesInAnyCase) {
    // Factor, side and function words match in any case, but a boolean is true only for the exact
    // text "true". "TRUE" and "1" therefore read as false, which sets the bit for blend, on by
    // default, while "yes" for cullFace, off by default, changes nothing.
    const struct {
        const char* name;
        const char* value;
        std::function<bool(const Block&)> holds;
        // The bits expected after one setState on a new block; 0 means the value equals the
        // default. An unknown blend factor becomes GL_ONE, which isn't the default destination, so
        // "neither" sets the bit. Unknown or differently cased names such as "stencil" and
        // "DepthFunc" leave the block alone.
        long bits;
    } cases[] = {
        {"blend", "true", [](const Block& b) { return b.getBlend(); }, 0},
        {"blend", "TRUE", [](const Block& b) { return !b.getBlend(); }, Block::RS_BLEND},
        {"blend", "1", [](const Block& b) { return !b.getBlend(); }, Block::RS_BLEND},
        {"blendSrc", "src_alpha", [](const Block& b) { return b.getBlendSrc() == GL_SRC_ALPHA; }, Block::RS_BLEND_FUNC},
        {"blendSrc", "One_Minus_Constant_Alpha",
         [](const Block& b) { return b.getBlendSrc() == GL_ONE_MINUS_CONSTANT_ALPHA; }, Block::RS_BLEND_FUNC},
        {"blendSrc", "SRC_ALPHA_SATURATE", [](const Block& b) { return b.getBlendSrc() == GL_SRC_ALPHA_SATURATE; },
         Block::RS_BLEND_FUNC},
        {"blendDst", "ZERO", [](const Block& b) { return b.getBlendDst() == GL_ZERO; }, 0},
        {"blendDst", "neither", [](const Block& b) { return b.getBlendDst() == GL_ONE; }, Block::RS_BLEND_FUNC},
        {"cullFace", "true", [](const Block& b) { return b.getCullFace(); }, Block::RS_CULL_FACE},
        {"cullFace", "yes", [](const Block& b) { return !b.getCullFace(); }, 0},
        {"cullFaceSide", "front_and_back", [](const Block& b) { return b.getCullFaceSide() == GL_FRONT_AND_BACK; },
         Block::RS_CULL_FACE_SIDE},
        {"cullFaceSide", "sideways", [](const Block& b) { return b.getCullFaceSide() == GL_BACK; }, 0},
        {"frontFace", "cw", [](const Block& b) { return b.getFrontFace() == GL_CW; }, Block::RS_FRONT_FACE},
        {"frontFace", "", [](const Block& b) { return b.getFrontFace() == GL_CCW; }, 0},
        {"depthTest", "false", [](const Block& b) { return !b.getDepthTest(); }, Block::RS_DEPTH_TEST},
        {"depthWrite", "true", [](const Block& b) { return b.getDepthWrite(); }, Block::RS_DEPTH_WRITE},
        {"depthFunc", "lequal", [](const Block& b) { return b.getDepthFunction() == GL_LEQUAL; }, Block::RS_DEPTH_FUNC},
        {"depthFunc", "NotEqual", [](const Block& b) { return b.getDepthFunction() == GL_NOTEQUAL; },
         Block::RS_DEPTH_FUNC},
        {"depthFunc", "sometimes", [](const Block& b) { return b.getDepthFunction() == GL_LESS; }, 0},
        {"DepthFunc", "ALWAYS", [](const Block& b) { return b.getDepthFunction() == GL_LESS; }, 0},
        {"stencil", "true", [](const Block& b) { return b.getBlend() && b.getDepthTest(); }, 0},
    };
    for (const auto& c : cases) {
        Block* block = Block::create();
        block->setState(c.name, c.value);
        EXPECT_TRUE(c.holds(*block)) << c.name << " = \"" << c.value << "\"";
        EXPECT_EQ(block->getBits(), c.bits) << c.name << " = \"" << c.value << "\"";
    }
    // An unknown word clears a bit set before.
    Block* block = Block::create();
    block->setState("depthFunc", "GREATER");
    // The unknown word isn't ignored: it falls back to LESS and so overwrites the GREATER set just
    // before.
    block->setState("depthFunc", "LESSER");
    EXPECT_EQ(block->getDepthFunction(), RenderState::DEPTH_LESS);
    EXPECT_EQ(block->getBits(), 0);
}

TEST_F(RenderStateTest, RestorePutsBackWhatTheMirrorMarksAndTheOverrideDoesNotClaim) {
    // The renderer's 2D lists with depth testing off for 2D: GL and mirror.
    glDisable(GL_DEPTH_TEST);
    // Setting a value on the mirror only records it and makes no GL call, so each state is changed
    // in both places to keep them in step.
    mirror()->setDepthTest(false);
    glEnable(GL_CULL_FACE);
    mirror()->setCullFace(true);

    vltest::GLCallLog log;
    // The argument names the states that the coming block will set itself, which restore must
    // leave alone. Both marked states are claimed here, so there is nothing to do.
    Block::restore(Block::RS_DEPTH_TEST | Block::RS_CULL_FACE); // both claimed: at once
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    // Now only culling is claimed, so depth testing returns to its default, on, and its bit leaves
    // the mirror.
    Block::restore(Block::RS_CULL_FACE);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glEnable", GL_DEPTH_TEST)}) << log.Dump();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(mirror()->getBits(), Block::RS_CULL_FACE);
    EXPECT_TRUE(mirror()->getDepthTest());

    log.Clear();
    // Nothing is claimed, so whatever is still marked goes back to its default.
    Block::restore(0);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDisable", GL_CULL_FACE)}) << log.Dump();
    EXPECT_EQ(mirror()->getBits(), 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderStateTest, RestoreRunsInItsOrderAndEndsWithGLAtTheDefaults) {
    Block* everything = Block::create();
    // Only the blend switch is changed, not the factors, which is why the restore below enables
    // blending without a glBlendFunc call.
    everything->setBlend(false);
    everything->setCullFace(true);
    everything->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT);
    everything->setFrontFace(RenderState::FRONT_FACE_CW);
    everything->setDepthTest(false);
    everything->setDepthWrite(true);
    everything->setDepthFunction(RenderState::DEPTH_GREATER);
    // Binding sends all seven values to GL and marks them in the mirror; without it restore would
    // find nothing to undo.
    everything->bind();

    vltest::GLCallLog log;
    Block::restore(0);
    // The whole list is compared, so the order of the calls is checked as well as their content.
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glEnable", GL_BLEND), GLCall("glDisable", GL_CULL_FACE), GLCall("glCullFace", GL_BACK),
                     GLCall("glFrontFace", GL_CCW), GLCall("glEnable", GL_DEPTH_TEST), GLCall("glDepthMask", GL_FALSE),
                     GLCall("glDepthFunc", GL_LESS)}))
        << log.Dump();
    // Reads GL itself, because the log proves only that the calls were made. The three expected
    // values differ from each other, so a query that leaves the variable unchanged is noticed.
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    // Starts as the opposite of the expected value, so a query that writes nothing fails.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_EQ(mirror()->getBits(), 0);
}

TEST_F(RenderStateTest, BindIssuesOnlyTheDifferencesAndAddsItsBitsToTheMirror) {
    Block* first = Block::create();
    first->setCullFace(true);
    first->setDepthWrite(true);
    vltest::GLCallLog log;
    first->bind();
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ(log.Calls(), (Calls{GLCall("glEnable", GL_CULL_FACE), GLCall("glDepthMask", GL_TRUE)})) << log.Dump();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    // A second block with the same values: no GL call, the bits still join.
    Block* same = Block::create();
    same->setCullFace(true);
    same->setDepthWrite(true);
    log.Clear();
    // GL already has both values, so bind must compare with the mirror and not simply send what
    // the block marks.
    same->bind();
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    EXPECT_EQ(mirror()->getBits(), Block::RS_CULL_FACE | Block::RS_DEPTH_WRITE);

    // A block that sets other states first restores what it does not claim.
    Block* other = Block::create();
    other->setFrontFace(RenderState::FRONT_FACE_CW);
    // The block never calls setBlend, yet glEnable(GL_BLEND) is expected below: setting a pair
    // other than ONE, ZERO switches blending on as part of the blend function.
    other->setBlendFunc(kite2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    log.Clear();
    other->bind();
    // The first two calls undo the culling and depth writes of the earlier blocks; the last three
    // apply the new block, blending before front face.
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glDisable", GL_CULL_FACE), GLCall("glDepthMask", GL_FALSE), GLCall("glEnable", GL_BLEND),
                     GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), GLCall("glFrontFace", GL_CW)}))
        << log.Dump();
    // The bits of the earlier blocks are gone after the restore, and blending switched on through
    // the function doesn't mark RS_BLEND.
    EXPECT_EQ(mirror()->getBits(), Block::RS_FRONT_FACE | Block::RS_BLEND_FUNC);
    // The mirror is static and outlives the test, so GL and mirror are brought back to the
    // defaults here.
    Block::restore(0);
}

// restore() switches GL_BLEND on by itself (the blend bit); the disabled
// pair asked for afterwards must reach GL although the cache holds it.
TEST_F(RenderStateTest, AfterRestoreEnablesBlendingTheDisabledPairStillReachesGL) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // factors an earlier draw left in GL
    // Asking for ONE, ZERO means no blending, so the mirror records blending as off and differs
    // from its default, which is on.
    kite2d::GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(mirror()->getBits(), Block::RS_BLEND);
    vltest::GLCallLog log;
    Block::restore(0);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glEnable", GL_BLEND)}) << log.Dump();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    log.Clear();
    // This is the pair the cache already holds. Comparing factors alone would skip the call and
    // leave blending on with the SRC_ALPHA factors set directly at the start.
    kite2d::GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDisable", GL_BLEND)}) << log.Dump();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Restoring a blend function leaves blending off, with the default pair
    // mirrored.
    Block* additive = Block::create();
    // Unlike the case above, the marked state is now the function, whose default pair ONE, ZERO is
    // applied by disabling blending. Restoring the blend switch turns it on; restoring the blend
    // function turns it off.
    additive->setBlendFunc(kite2d::BlendFunc::ADDITIVE);
    additive->bind();
    log.Clear();
    Block::restore(0);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDisable", GL_BLEND)}) << log.Dump();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(mirror()->getBlendSrc(), RenderState::BLEND_ONE);
    EXPECT_EQ(mirror()->getBlendDst(), RenderState::BLEND_ZERO);
}

TEST_F(RenderStateTest, InvalidateForcesTheNamedStatesBackToTheirDefaults) {
    // GL changed behind the mirror's back (say a custom command).
    glDisable(GL_DEPTH_TEST);
    // Both GL calls bypass the mirror, which still has no bits set. restore() acts on those bits
    // and so would do nothing here.
    glDepthFunc(GL_ALWAYS);
    vltest::GLCallLog log;
    // The argument names the states to reset, the reverse of restore(), where it names the ones to
    // keep.
    Block::invalidate(Block::RS_DEPTH_TEST | Block::RS_DEPTH_FUNC);
    EXPECT_EQ(log.Calls(), (Calls{GLCall("glEnable", GL_DEPTH_TEST), GLCall("glDepthFunc", GL_LESS)})) << log.Dump();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(mirror()->getBits(), 0);
}

TEST_F(RenderStateTest, EnableDepthWriteOnlyWhenTheMirrorHasItOff) {
    vltest::GLCallLog log;
    Block::enableDepthWrite();
    // The first call has marked depth writes as on, so the second must make no GL call.
    Block::enableDepthWrite();
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDepthMask", GL_TRUE)}) << log.Dump();
    EXPECT_EQ(mirror()->getBits(), Block::RS_DEPTH_WRITE);
    Block::restore(0);
}

TEST_F(RenderStateTest, WithoutTheMirrorBlocksIssueNothing) {
    // Releases the default block and leaves the pointer null, the state in which the four calls
    // below have to return without touching GL.
    RenderState::finalize();
    EXPECT_EQ(Block::_defaultState, nullptr);
    Block* block = Block::create();
    block->setCullFace(true);
    vltest::GLCallLog log;
    block->bind();
    Block::restore(0);
    Block::invalidate(Block::RS_CULL_FACE);
    Block::enableDepthWrite();
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    // The mirror must exist again for the tests that follow. The second call must neither replace
    // the block nor retain it once more, hence the reference count of 1.
    RenderState::initialize();
    RenderState::initialize(); // made once
    EXPECT_NE(Block::_defaultState, nullptr);
    EXPECT_EQ(Block::_defaultState->getReferenceCount(), 1u);
}

TEST_F(RenderStateTest, ParentChainBindsRootFirstAndRestoresOnlyWhatNoneClaims) {
    // Created with new, so the test holds a reference to each state and gives it up with release()
    // at the end.
    auto* parent = new RenderState();
    parent->init(nullptr);
    parent->getStateBlock()->setDepthTest(false);
    auto* child = new RenderState();
    child->init(parent);
    child->getStateBlock()->setBlendFunc(kite2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // Walks up the parents and returns the state just below the given one: null yields the root,
    // the parent yields the child, and the child itself has nothing below it.
    EXPECT_EQ(child->getTopmost(nullptr), parent);
    EXPECT_EQ(child->getTopmost(parent), child);
    EXPECT_EQ(child->getTopmost(child), nullptr);
    EXPECT_EQ(parent->getTopmost(nullptr), parent);

    // Culling left on by an earlier draw: neither state claims it.
    glEnable(GL_CULL_FACE);
    mirror()->setCullFace(true);
    vltest::GLCallLog log;
    // The claims of the whole chain are gathered before anything is restored. Culling, claimed by
    // neither, is switched off first; then the parent's depth test is applied and last the child's
    // blending, so a child can override its parent.
    child->bind(child);
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glDisable", GL_CULL_FACE), GLCall("glDisable", GL_DEPTH_TEST),
                     GLCall("glEnable", GL_BLEND), GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}))
        << log.Dump();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The bits of both levels remain, while the culling bit is cleared.
    EXPECT_EQ(mirror()->getBits(), Block::RS_DEPTH_TEST | Block::RS_BLEND_FUNC);

    // Cloning copies the block (bits included), the name and the parent.
    auto* copy = new RenderState();
    child->cloneInto(copy);
    EXPECT_EQ(copy->getStateBlock()->getBits(), Block::RS_BLEND_FUNC);
    // The copy has a block of its own, so later changes to one state don't reach the other.
    EXPECT_NE(copy->getStateBlock(), child->getStateBlock());
    EXPECT_EQ(copy->getTopmost(nullptr), parent);

    Block* replacement = Block::create();
    copy->setStateBlock(replacement);
    // One reference from create() and one taken by the copy, which keeps the block alive for as
    // long as the copy uses it.
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    // Children are released before the parent they point to, so the parent is still there while
    // they are taken down.
    copy->release();
    child->release();
    parent->release();
    Block::restore(0);
}

} // namespace
