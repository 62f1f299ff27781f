/*
 * Forwards the Director's renderer calls to the GL state cache, the render state, the program
 * caches and the framebuffer registry, and owns one reference to the default framebuffer. The
 * clear colour is kept here as well as in the framebuffer, so it can be set before or after the
 * framebuffer is attached.
 */
#include "kite/renderer/GLDirectorRenderer.h"

#include "kite/renderer/FrameBuffer.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLProgramStateCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

namespace kite2d {

GLDirectorRenderer::~GLDirectorRenderer() { releaseDefaultFrameBuffer(); }

void GLDirectorRenderer::setBlendFunc(uint32_t source, uint32_t destination) { GL::blendFunc(source, destination); }

void GLDirectorRenderer::setProjectionMatrixDirty() { GL::setProjectionMatrixDirty(); }

void GLDirectorRenderer::initializeRenderState() { RenderState::initialize(); }

void GLDirectorRenderer::finalizeRenderState() { RenderState::finalize(); }

void GLDirectorRenderer::destroyProgramCaches() {
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
}

void GLDirectorRenderer::invalidateStateCache() { GL::invalidateStateCache(); }

void GLDirectorRenderer::clearAllFrameBuffers() { experimental::FrameBuffer::clearAllFBOs(); }

void GLDirectorRenderer::attachDefaultFrameBuffer(GLView* view) {
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
    // The same framebuffer again, or null while none is held, changes nothing, so repeated calls
    // do not pile up references.
    if (fbo == _defaultFrameBuffer)
        return;
    // The new framebuffer is retained before the old one is released. A null result still drops
    // the old one.
    if (fbo != nullptr) {
        fbo->retain();
        fbo->setClearColor(_clearColor);
    }
    if (_defaultFrameBuffer != nullptr)
        _defaultFrameBuffer->release();
    _defaultFrameBuffer = fbo;
}

void GLDirectorRenderer::releaseDefaultFrameBuffer() {
    if (_defaultFrameBuffer != nullptr)
        _defaultFrameBuffer->release();
    _defaultFrameBuffer = nullptr;
}

void GLDirectorRenderer::setClearColor(const Color4F& color) {
    _clearColor = color;
    if (_defaultFrameBuffer != nullptr)
        _defaultFrameBuffer->setClearColor(color);
}

} // namespace kite2d
