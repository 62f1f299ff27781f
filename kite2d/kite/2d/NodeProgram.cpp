// The node's shader program state. Until program states are part of the
// engine none can be made, so a node holds none.
#include "kite/2d/Node.h"

#include "osa/KiteThread.h"

namespace kite2d {

void Node::releaseGLProgramState() { _glProgramState = nullptr; }

void Node::setGLProgramState(GLProgramState* /*glProgramState*/) { assertOnKiteThread(); }

void Node::setGLProgram(GLProgram* /*program*/) { assertOnKiteThread(); }

GLProgram* Node::getGLProgram() const { return nullptr; }

} // namespace kite2d
