#include "kite/renderer/GLDirectorRenderer.h"

#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

namespace kite2d {

void GLDirectorRenderer::setBlendFunc(uint32_t source, uint32_t destination) { GL::blendFunc(source, destination); }

void GLDirectorRenderer::setProjectionMatrixDirty() { GL::setProjectionMatrixDirty(); }

void GLDirectorRenderer::initializeRenderState() { RenderState::initialize(); }

void GLDirectorRenderer::finalizeRenderState() { RenderState::finalize(); }

void GLDirectorRenderer::destroyProgramCaches() { GLProgramCache::destroyInstance(); }

void GLDirectorRenderer::invalidateStateCache() { GL::invalidateStateCache(); }

} // namespace kite2d
