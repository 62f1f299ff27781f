#pragma once
// The Director's renderer seam (DirectorRenderer) filled with the GL pieces
// that exist: the blend factors through the GL state cache, the cache's
// invalidation, the default render-state block's life and the program
// cache's destruction. The render queue, the clear and the default
// framebuffer stay the seam's null operations until the renderer proper
// takes this class's place (deriving from it).
//
// Kite thread only.

#include "kite/base/DirectorServices.h"

namespace kite2d {

class GLDirectorRenderer : public DirectorRenderer {
public:
    // GL::blendFunc.
    void setBlendFunc(uint32_t source, uint32_t destination) override;
    // GL::setProjectionMatrixDirty.
    void setProjectionMatrixDirty() override;
    // RenderState::initialize / finalize.
    void initializeRenderState() override;
    void finalizeRenderState() override;
    // GLProgramCache::destroyInstance (the program-state cache joins it with
    // its class).
    void destroyProgramCaches() override;
    // GL::invalidateStateCache.
    void invalidateStateCache() override;
};

} // namespace kite2d
