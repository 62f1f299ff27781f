// The node's shader program state.
#include "kite/2d/Node.h"

#include "kite/renderer/GLProgramState.h"
#include "osa/KiteThread.h"

namespace kite2d {

void Node::releaseGLProgramState() {
    if (_glProgramState)
        _glProgramState->release();
    // Cleared so that a later release cannot drop the same reference twice.
    _glProgramState = nullptr;
}

void Node::setGLProgramState(GLProgramState* glProgramState) {
    assertOnKiteThread();
    // Setting the held state again must stop here: releasing it first could destroy it before the
    // retain below. Null is accepted and leaves the node without a state.
    if (glProgramState == _glProgramState)
        return;
    releaseGLProgramState();
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* program) {
    assertOnKiteThread();
    // The same program keeps its state and the uniform values set on it.
    if (_glProgramState && _glProgramState->getGLProgram() == program)
        return;
    releaseGLProgramState();
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    if (_glProgramState) {
        // The node takes its own reference, which releaseGLProgramState gives back, and then binds
        // the state to itself.
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

} // namespace kite2d
