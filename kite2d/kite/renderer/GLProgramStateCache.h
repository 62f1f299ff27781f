#pragma once
// kite2d::GLProgramStateCache: the one shared GLProgramState of each
// GLProgram (GLProgramState::getOrCreateWithGLProgram). The cache holds one
// reference on every state; the Director's reset destroys it.
//
// Kite thread only.

#include <unordered_map>

namespace kite2d {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every state and deletes the cache; the next getInstance makes a new one.
    static void destroyInstance();

    // The program's state, made on first use; null for a null program.
    GLProgramState* getGLProgramState(GLProgram* program);
    // Drops the states only the cache holds.
    void removeUnusedGLProgramState();
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;

    static GLProgramStateCache* s_instance;
};

} // namespace kite2d
