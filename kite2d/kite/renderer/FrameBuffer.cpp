/*
 * Binds GL framebuffers, gives them colour and depth-stencil targets, clears them and puts the
 * earlier binding back. The attach methods only retain a target and mark the attachments dirty;
 * the GL calls wait for the next applyFBO, since they act on the bound framebuffer. applyFBO also
 * notes the binding it replaces, which restoreFBO brings back, so the two are used as a pair. Each
 * instance is in a static set from constructor to destructor, and clearAllFBOs walks that set.
 */
#include "kite/renderer/FrameBuffer.h"

#include "kite/base/Log.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/RenderTarget.h"

namespace kite2d {
namespace experimental {

// Plain pointers without a reference: being listed here keeps no framebuffer alive.
std::set<FrameBuffer*> FrameBuffer::_frameBuffers;
FrameBuffer* FrameBuffer::_defaultFBO = nullptr;

namespace {

GLuint currentFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

const char* statusName(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE: return "complete";
    case GL_FRAMEBUFFER_UNDEFINED: return "undefined";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    default: return "unknown status";
    }
}

} // namespace

FrameBuffer::FrameBuffer() { _frameBuffers.insert(this); }

// Leaving the set keeps clearAllFBOs from reaching a dead object, and resetting _defaultFBO lets
// getOrCreateDefaultFBO make a new one.
FrameBuffer::~FrameBuffer() {
    if (_rt != nullptr)
        _rt->release();
    if (_rtDepthStencil != nullptr)
        _rtDepthStencil->release();
    // The default framebuffer is the window's: not ours to delete.
    if (!_isDefault && _fbo != 0)
        glDeleteFramebuffers(1, &_fbo);
    _fbo = 0;
    _frameBuffers.erase(this);
    if (_defaultFBO == this)
        _defaultFBO = nullptr;
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned int width, unsigned int height) {
    auto* fbo = new FrameBuffer();
    fbo->init(fid, width, height);
    fbo->autorelease();
    return fbo;
}

// Makes the GL name only, with nothing attached yet. The size stored here is the one later targets
// must match.
bool FrameBuffer::init(uint8_t fid, unsigned int width, unsigned int height) {
    _fid = fid;
    _width = width;
    _height = height;
    const GLuint previous = currentFramebuffer();
    glGenFramebuffers(1, &_fbo);
    // Bound once so that the name becomes a framebuffer object.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return true;
}

bool FrameBuffer::initWithGLView(GLView* glView) {
    if (glView == nullptr)
        return false;
    _fbo = currentFramebuffer();
    return true;
}

// Adopts whichever framebuffer is bound at the first successful call, so the window's must be
// bound then. glView is only tested for null, and not even that once a default exists.
FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* glView) {
    if (_defaultFBO != nullptr)
        return _defaultFBO;
    if (glView == nullptr)
        return nullptr;
    auto* fbo = new FrameBuffer();
    fbo->_fbo = currentFramebuffer();
    fbo->_isDefault = true;
    fbo->autorelease();
    _defaultFBO = fbo;
    return fbo;
}

void FrameBuffer::applyDefaultFBO() {
    if (_defaultFBO != nullptr)
        _defaultFBO->applyFBO();
}

void FrameBuffer::clearAllFBOs() {
    // A copy: nothing here should add or drop framebuffers, but a clear must
    // not walk a set that changes under it.
    const std::set<FrameBuffer*> frameBuffers = _frameBuffers;
    for (FrameBuffer* fbo : frameBuffers)
        fbo->clearFBO();
}

GLenum FrameBuffer::applyFBO() {
    // One slot, not a stack: applying the same object again before restoreFBO would record its own
    // _fbo here and lose the outer binding.
    _previousFBO = currentFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_fboBindingDirty && !_isDefault) {
        if (_rt != nullptr) {
            if (_rt->getType() == RenderTargetBase::Type::Texture) {
                Texture2D* texture = _rt->getTexture();
                // Texture name 0 detaches the colour attachment.
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       texture != nullptr ? texture->getName() : 0, 0);
            } else {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _rt->getBuffer());
            }
        }
        // One renderbuffer serves both depth and stencil. Without a target the name is 0, which
        // detaches both; this is how attaching null takes effect.
        const GLuint depthStencil = _rtDepthStencil != nullptr ? _rtDepthStencil->getBuffer() : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        _fboBindingDirty = false;
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Logged only when the status changes, so a framebuffer that stays incomplete does not fill
    // the log on each apply.
    if (status != _status) {
        if (status != GL_FRAMEBUFFER_COMPLETE)
            log("FrameBuffer %u (%ux%u): %s (0x%04X)", static_cast<unsigned>(_fid), _width, _height, statusName(status),
                status);
        _status = status;
    }
    return status;
}

void FrameBuffer::restoreFBO() { glBindFramebuffer(GL_FRAMEBUFFER, _previousFBO); }

void FrameBuffer::clearFBO() {
    // Clearing an incomplete framebuffer is a GL error, so it is skipped; restoreFBO still runs
    // because applyFBO has already changed the binding.
    if (applyFBO() == GL_FRAMEBUFFER_COMPLETE) {
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClearDepth(_clearDepth);
        glClearStencil(_clearStencil);
        // glClear leaves the depth buffer alone while depth writes are off
        // (the engine's default): turn them on for the clear only.
        GLboolean depthWrite = GL_FALSE;
        if (RenderState::StateBlock::_defaultState != nullptr)
            depthWrite = RenderState::StateBlock::_defaultState->getDepthWrite() ? GL_TRUE : GL_FALSE;
        else
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        if (!depthWrite)
            glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (!depthWrite)
            glDepthMask(GL_FALSE);
    }
    restoreFBO();
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
    if (_isDefault || renderTarget == nullptr)
        return;
    // A target of another size is ignored and the earlier one stays: a 512x512 framebuffer does
    // not take a 256x256 target.
    if (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height)
        return;
    // Retained before the old one is released, so attaching the current target again cannot
    // destroy it in between.
    renderTarget->retain();
    if (_rt != nullptr)
        _rt->release();
    _rt = renderTarget;
    _fboBindingDirty = true;
}

// Unlike the colour target, null is accepted here and drops the current depth-stencil target; the
// size is checked only for a real one.
void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget) {
    if (_isDefault)
        return;
    if (renderTarget != nullptr && (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height))
        return;
    if (renderTarget != nullptr)
        renderTarget->retain();
    if (_rtDepthStencil != nullptr)
        _rtDepthStencil->release();
    _rtDepthStencil = renderTarget;
    _fboBindingDirty = true;
}

} // namespace experimental
} // namespace kite2d
