/*
 * Keeps at most one GLProgramState for each GLProgram pointer and holds one reference on every
 * state in the map. A lookup returns the stored state or builds one, and the pointer it returns is
 * borrowed, so a caller must retain it to keep it through a removal.
 */
#include "kite/renderer/GLProgramStateCache.h"

#include "kite/renderer/GLProgramState.h"

namespace kite2d {

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (s_instance == nullptr)
        s_instance = new GLProgramStateCache();
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() { removeAllGLProgramState(); }

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (program == nullptr)
        return nullptr;
    const auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end())
        return it->second;
    // The reference from new becomes the map's own. A failed init stores nothing, so the next
    // lookup tries again.
    auto* state = new GLProgramState();
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    _glProgramStates.emplace(program, state);
    return state;
}

void GLProgramStateCache::removeUnusedGLProgramState() {
    for (auto it = _glProgramStates.begin(); it != _glProgramStates.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _glProgramStates.erase(it);
        } else {
            ++it;
        }
    }
}

void GLProgramStateCache::removeAllGLProgramState() {
    // Taken out first: a state's release must not find itself in the map.
    auto states = std::move(_glProgramStates);
    _glProgramStates.clear();
    for (auto& entry : states)
        entry.second->release();
}

} // namespace kite2d
