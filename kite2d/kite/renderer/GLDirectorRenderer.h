#pragma once
// The Director's renderer seam (DirectorRenderer) filled with the GL pieces
// that exist: the blend factors through the GL state cache, the cache's
// invalidation, the default render-state block's life, the program and
// program-state caches' destruction, and the default framebuffer (kept
// retained from the GL view's arrival, its clear colour, and the clear of
// every framebuffer at the start of a drawn frame). The render queue and
// its clear stay the seam's null operations until the renderer proper takes
// this class's place (deriving from it).
//
// Kite thread only.

#include "kite/base/Color.h"
#include "kite/base/DirectorServices.h"

namespace kite2d {

namespace experimental {
class FrameBuffer;
}

class GLDirectorRenderer : public DirectorRenderer {
public:
    ~GLDirectorRenderer() override;

    // GL::blendFunc.
    void setBlendFunc(uint32_t source, uint32_t destination) override;
    // GL::setProjectionMatrixDirty.
    void setProjectionMatrixDirty() override;
    // RenderState::initialize / finalize.
    void initializeRenderState() override;
    void finalizeRenderState() override;
    // GLProgramStateCache::destroyInstance, then GLProgramCache::destroyInstance
    // (the states hold their programs).
    void destroyProgramCaches() override;
    // GL::invalidateStateCache.
    void invalidateStateCache() override;

    // FrameBuffer::clearAllFBOs.
    void clearAllFrameBuffers() override;
    // FrameBuffer::getOrCreateDefaultFBO(view), retained until
    // releaseDefaultFrameBuffer; it takes the clear colour set so far.
    void attachDefaultFrameBuffer(GLView* view) override;
    void releaseDefaultFrameBuffer() override;
    // The default framebuffer's clear colour (kept for one made later).
    void setClearColor(const Color4F& color) override;

private:
    experimental::FrameBuffer* _defaultFrameBuffer = nullptr;
    Color4F _clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
};

} // namespace kite2d
