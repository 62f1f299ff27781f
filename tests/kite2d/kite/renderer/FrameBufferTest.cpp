// Framebuffers and render targets on Mesa: the window's framebuffer wrapped
// as the default, offscreen framebuffers with texture and renderbuffer
// targets, their clears read back (colour with glReadPixels, depth with
// GL_DEPTH_COMPONENT, stencil with GL_STENCIL_INDEX), the completeness check
// and the attachment rules.

#include "RendererTestEnvironment.h"
#include "TextureTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/GLView.h"
#include "kite/renderer/FrameBuffer.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/RenderTarget.h"
#include "kite/renderer/Viewport.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kite2d::experimental::FrameBuffer;
using kite2d::experimental::RenderTarget;
using kite2d::experimental::RenderTargetBase;
using kite2d::experimental::RenderTargetDepthStencil;
using kite2d::experimental::RenderTargetRenderBuffer;
using kite2d::experimental::Viewport;
using texturetest::Bytes;

// A GL view with no window: only its existence matters to the framebuffers.
class TestGLView : public kite2d::GLView {
public:
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void* getCocoaWindow() override { return nullptr; }
    // Nothing is swapped, so what a frame drew is still in the window's framebuffer when a test
    // reads it.
    void swapBuffers() override {}
    void end() override {}
};

GLint Integer(GLenum name) {
    // A query that GL rejects leaves the variable untouched, so -1 then stands out from the names
    // and zero the tests expect.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Reads from the framebuffer bound at the moment, so an offscreen one must be applied first. Depth
// values lie in 0..1, and -1 therefore marks a read that failed.
float DepthAt(int x, int y) {
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Like DepthAt(), this reads the bound framebuffer.
int StencilAt(int x, int y) {
    GLubyte stencil = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    return stencil;
}

// Fills the bound framebuffer's depth and stencil with values the clear must replace.
void DirtyDepthAndStencil() {
    // glClear respects the depth mask, so writes are on for this clear only and off again at the
    // end, the state in which the tests want to find the framebuffer's own clear working. The
    // values 0.25 and 0x5A also stay behind as GL's clear values, so a clear that forgot to set
    // its own would repeat them and fail.
    glDepthMask(GL_TRUE);
    glClearDepth(0.25);
    glClearStencil(0x5A);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

class FrameBufferTest : public kitetest::RendererTest {};

TEST_F(FrameBufferTest, ViewportDefaultsToTheUnitSquare) {
    const Viewport v;
    EXPECT_EQ(v._left, 0.0f);
    EXPECT_EQ(v._bottom, 0.0f);
    EXPECT_EQ(v._width, 1.0f);
    EXPECT_EQ(v._height, 1.0f);
    const Viewport p(10, 20, 1280, 720);
    EXPECT_EQ(p._width, 1280.0f);
}

TEST_F(FrameBufferTest, DefaultFramebufferIsTheWindowsAndClearsItOnce) {
    // Name 0 is the window's framebuffer, the one the default must report below.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The registry is static and may hold entries from elsewhere, so the tests compare against a
    // starting size.
    const size_t before = FrameBuffer::getFrameBuffers().size();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "no view, no default";
    EXPECT_EQ(FrameBuffer::getFrameBuffers().size(), before);

    auto* view = new TestGLView();
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    // This reference keeps the framebuffer alive until the release() near the end of the test.
    fbo->retain(); // as the Director does
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), 0u);
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), fbo) << "once made, it is the answer";
    EXPECT_EQ(FrameBuffer::getFrameBuffers().count(fbo), 1u);

    // The Director's per-frame clear, with depth writes off as the engine keeps them.
    glViewport(0, 0, vltest::GLTestWidth(), vltest::GLTestHeight());
    DirtyDepthAndStencil();
    fbo->setClearColor(kite2d::Color4F(0.0f, 0.5f, 1.0f, 1.0f));
    {
        // The log is opened after DirtyDepthAndStencil(), so its glClear is not counted. The one
        // call expected has to clear colour, depth and stencil together.
        vltest::GLCallLog calls;
        FrameBuffer::clearAllFBOs();
        EXPECT_EQ(calls.Count("glClear"), 1u) << calls.Dump();
    }
    // 0.5 x 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_TRUE(vltest::Near(vltest::ReadPixel(5, 5), vltest::Rgba{0, 128, 255, 255}, 1)) << vltest::ReadPixel(5, 5);
    EXPECT_EQ(DepthAt(5, 5), 1.0f) << "the depth buffer is cleared although depth writes were off";
    EXPECT_EQ(StencilAt(5, 5), 0);
    // Starts as the opposite of the expected value, so a query that wrote nothing would fail the
    // check.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE) << "depth writes are off again after the clear";
    EXPECT_FALSE(kite2d::RenderState::StateBlock::_defaultState->getDepthWrite());

    // The default framebuffer takes no targets.
    auto* target = RenderTarget::create(8, 8);
    fbo->attachRenderTarget(target);
    EXPECT_EQ(fbo->getRenderTarget(), nullptr);
    {
        // Both ways of attaching are counted, texture and renderbuffer, so the target refused
        // above must not reach GL by either.
        vltest::GLCallLog calls;
        EXPECT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(calls.Count("glFramebufferTexture2D") + calls.Count("glFramebufferRenderbuffer"), 0u);
    }
    fbo->restoreFBO();
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    // Gives back the reference taken above. The one from creation belongs to the autorelease pool,
    // so the object goes away only when the pool is cleared on the next line, and only then can
    // the lookup with no view return null.
    fbo->release();
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "gone with the Director's reference";
    view->release();
}

TEST_F(FrameBufferTest, OffscreenFramebufferClearsItsTargetsAndRestoresTheBinding) {
    auto* fbo = FrameBuffer::create(3, 64, 32);
    auto* colour = RenderTarget::create(64, 32);
    auto* depth = RenderTargetDepthStencil::create(64, 32);
    ASSERT_TRUE(colour && depth);
    EXPECT_EQ(colour->getType(), RenderTargetBase::Type::Texture);
    EXPECT_EQ(depth->getType(), RenderTargetBase::Type::RenderBuffer);
    EXPECT_NE(colour->getTexture()->getName(), 0u);
    EXPECT_EQ(glIsRenderbuffer(depth->getBuffer()), GL_TRUE);
    fbo->attachRenderTarget(colour);
    fbo->attachDepthStencilTarget(depth);
    // One reference is the creation's, still held by the autorelease pool, and the other is the
    // framebuffer's.
    EXPECT_EQ(colour->getReferenceCount(), 2u) << "the framebuffer retains its targets";

    // Sets the binding that applyFBO() has to remember and restoreFBO() has to bring back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), GLint(fbo->getFBO()));
    glViewport(0, 0, 64, 32);
    // Runs while the offscreen framebuffer is bound, so it is that one's depth and stencil that
    // get the wrong values.
    DirtyDepthAndStencil();
    fbo->restoreFBO();
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0) << "the framebuffer bound before comes back";

    fbo->setClearColor(kite2d::Color4F(1.0f, 0.0f, 0.0f, 0.5f));
    fbo->setClearDepth(0.75f);
    fbo->setClearStencil(7);
    // Called with the window's framebuffer bound: clearFBO() must bind its own, clear it and put
    // the binding back, as the next check asks.
    fbo->clearFBO();
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(texturetest::TexImage(*colour->getTexture(), GL_RGBA, GL_UNSIGNED_BYTE, 4)[0], 255);
    // Bound again because the reads below take their pixels from the current framebuffer.
    fbo->applyFBO();
    // The last pixel of the 64 x 32 target, so the clear has to reach the far corner.
    EXPECT_TRUE(vltest::Near(vltest::ReadPixel(63, 31), vltest::Rgba{255, 0, 0, 128}, 1)) << vltest::ReadPixel(63, 31);
    EXPECT_NEAR(DepthAt(10, 10), 0.75f, 1e-6);
    EXPECT_EQ(StencilAt(10, 10), 7);
    fbo->restoreFBO();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(FrameBufferTest, RenderbufferColourTarget) {
    auto* fbo = FrameBuffer::create(4, 16, 16);
    auto* colour = RenderTargetRenderBuffer::create(16, 16);
    EXPECT_EQ(colour->getTexture(), nullptr);
    EXPECT_EQ(glIsRenderbuffer(colour->getBuffer()), GL_TRUE);
    fbo->attachRenderTarget(colour);
    // Opened after the targets exist, so the log holds the calls of applyFBO() and none from their
    // creation.
    vltest::GLCallLog calls;
    ASSERT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Renderbuffer 0 detaches. With no depth-stencil target set, the first apply still clears both
    // of those attachment points explicitly.
    EXPECT_EQ(
        calls.CallsOf({"glFramebufferRenderbuffer"}),
        (std::vector<std::string>{
            vltest::GLCall("glFramebufferRenderbuffer", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                           colour->getBuffer()),
            vltest::GLCall("glFramebufferRenderbuffer", GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0),
            vltest::GLCall("glFramebufferRenderbuffer", GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0),
        }));
    // Attached once: the next apply binds only.
    fbo->restoreFBO();
    // Empties the log, so that the count below covers the second apply alone.
    calls.Clear();
    fbo->applyFBO();
    EXPECT_EQ(calls.Count("glFramebufferRenderbuffer"), 0u);
    fbo->restoreFBO();
}

TEST_F(FrameBufferTest, TargetsOfAnotherSizeAreIgnored) {
    auto* fbo = FrameBuffer::create(5, 128, 128);
    // A 64 x 64 target does not fit the 128 x 128 framebuffer; the attach call returns nothing, so
    // the getter is the way to see the refusal.
    fbo->attachRenderTarget(RenderTarget::create(64, 64));
    EXPECT_EQ(fbo->getRenderTarget(), nullptr);
    fbo->attachDepthStencilTarget(RenderTargetDepthStencil::create(64, 64));
    EXPECT_EQ(fbo->getDepthStencilTarget(), nullptr);
    auto* depth = RenderTargetDepthStencil::create(128, 128);
    fbo->attachDepthStencilTarget(depth);
    EXPECT_EQ(fbo->getDepthStencilTarget(), depth);
    fbo->attachDepthStencilTarget(nullptr);
    EXPECT_EQ(fbo->getDepthStencilTarget(), nullptr) << "null detaches";
    // Creation reports failure with null, here for a width of zero and below for a compressed
    // format, which GL cannot render into.
    EXPECT_EQ(RenderTarget::create(0, 4), nullptr);
    EXPECT_EQ(RenderTarget::create(4, 4, kite2d::Texture2D::PixelFormat::PVRTC4), nullptr);
}

TEST_F(FrameBufferTest, IncompleteFramebufferIsLoggedOnceAndNotCleared) {
    vltest::LogCapture log(NONE);
    auto* fbo = FrameBuffer::create(9, 32, 32); // no colour target
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_NE(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    fbo->restoreFBO();
    {
        // Opened after the first apply, so only the two clears are watched. Neither may reach
        // glClear, and both must leave the window's framebuffer bound.
        vltest::GLCallLog calls;
        fbo->clearFBO();
        fbo->clearFBO();
        EXPECT_EQ(calls.Count("glClear"), 0u) << calls.Dump();
    }
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0);
    // The framebuffer was used three times, once by applyFBO() and twice by clearFBO(), yet the
    // message may appear once. It names the id given to create() and the size.
    EXPECT_EQ(log.Count("FrameBuffer 9 (32x32)"), 1u) << log.Dump();
    EXPECT_EQ(vltest::TakeGLErrors(), "") << "no clear of an incomplete framebuffer reached GL";

    // Complete once it has a colour target.
    fbo->attachRenderTarget(RenderTarget::create(32, 32));
    // The earlier failure must not stick: attaching a target has to bring a new completeness
    // check.
    EXPECT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    fbo->restoreFBO();
}

TEST_F(FrameBufferTest, RegistryListsTheLiveFramebuffers) {
    const size_t before = FrameBuffer::getFrameBuffers().size();
    FrameBuffer* fbo = FrameBuffer::create(1, 4, 4);
    // Outlives the pool's clear below, so that the release() after it is the one that destroys the
    // object.
    fbo->retain();
    EXPECT_EQ(FrameBuffer::getFrameBuffers().size(), before + 1);
    // Copied now because the object can't be asked once it has been released.
    const GLuint name = fbo->getFBO();
    // GL answers true only for a name that has been bound at least once, not for one merely
    // generated.
    EXPECT_EQ(glIsFramebuffer(name), GL_TRUE);
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    fbo->release();
    EXPECT_EQ(FrameBuffer::getFrameBuffers().size(), before);
    EXPECT_EQ(glIsFramebuffer(name), GL_FALSE) << "deleted with the object";
}

// The Director's drawn frame clears the window with its clear colour
// through the default framebuffer its renderer keeps. (Last in this file:
// the Director keeps the view's default framebuffer from here on.)
TEST_F(FrameBufferTest, DirectorFrameClearsTheWindowWithItsClearColour) {
    kite2d::Director* director = kite2d::Director::getInstance();
    auto* view = new TestGLView();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    director->setOpenGLView(view);
    // Passing no view cannot create a default, so a non-null answer shows that setOpenGLView()
    // made one.
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(nullptr);
    ASSERT_NE(fbo, nullptr);
    EXPECT_GE(fbo->getReferenceCount(), 1u);
    director->setClearColor(kite2d::Color4F(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(fbo->getClearColor() == kite2d::Color4F(1.0f, 1.0f, 0.0f, 1.0f));

    glViewport(0, 0, vltest::GLTestWidth(), vltest::GLTestHeight());
    // Black, painted past the Director, so that a frame that clears can be told from one that
    // doesn't.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    director->setFramesToDraw(1);
    director->mainLoop(); // not drawn: the count takes effect at the frame's end
    EXPECT_EQ(vltest::ReadPixel(3, 3), (vltest::Rgba{0, 0, 0, 255}));
    director->mainLoop();
    // Compared exactly, without a tolerance, because 0.0 and 1.0 convert to 0 and 255 with no
    // rounding.
    EXPECT_EQ(vltest::ReadPixel(3, 3), (vltest::Rgba{255, 255, 0, 255}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    view->release();
}

} // namespace
