/*
 * Sets up the program, uniforms, vertex attributes and render state for one pass of a material,
 * and restores the defaults after the draw. Callers put bind before the draw and unbind after it,
 * as MeshCommand does for each pass. The program state is the pass's own or, without one, that of
 * the node which the material at the root of the parent chain names. Both retained members are
 * released in the destructor.
 */
#include "kite/renderer/Pass.h"

#include "kite/2d/Node.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/MeshMaterial.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/VertexAttribBinding.h"

#include <new>

namespace kite2d {

Pass* Pass::create(RenderState* parent) {
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->init(parent)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

Pass* Pass::createWithGLProgramState(RenderState* parent, GLProgramState* glProgramState) {
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->initWithGLProgramState(parent, glProgramState)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

Pass::~Pass() {
    if (_glProgramState)
        _glProgramState->release();
    if (_vertexAttribBinding)
        _vertexAttribBinding->release();
}

bool Pass::init(RenderState* parent) { return RenderState::init(parent); }

bool Pass::initWithGLProgramState(RenderState* parent, GLProgramState* glProgramState) {
    if (!RenderState::init(parent))
        return false;
    setGLProgramState(glProgramState);
    return true;
}

void Pass::setGLProgramState(GLProgramState* glProgramState) {
    if (_glProgramState == glProgramState)
        return;
    // The new state is retained before the old one is released, in case the old one holds the last
    // reference to it.
    if (glProgramState)
        glProgramState->retain();
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = glProgramState;
    _hashDirty = true;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    if (_vertexAttribBinding == binding)
        return;
    if (binding)
        binding->retain();
    if (_vertexAttribBinding)
        _vertexAttribBinding->release();
    _vertexAttribBinding = binding;
}

Node* Pass::getTarget() const {
    // The chain is pass -> technique -> material; the material is its root.
    auto* root = const_cast<Pass*>(this)->getTopmost(nullptr);
    // MeshMaterial is not a base of RenderState, so this is a cross-cast to the root's actual
    // type. It gives null when the root does not implement the interface.
    auto* material = dynamic_cast<MeshMaterial*>(root);
    return material ? material->getTarget() : nullptr;
}

uint32_t Pass::getHash() const {
    // The state block always reports itself dirty, so the hash is computed
    // every time.
    GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr;
    const uint32_t programName = program ? program->getProgram() : 0;
    Texture2D* texture = getTexture();
    const uint32_t textureName = texture ? texture->getName() : 0xFFFFFFFFu;
    const uint32_t blockHash = _state ? _state->getHash() : 0;
    auto* self = const_cast<Pass*>(this);
    // Program 5, texture 3 and no state block give 5 ^ 3 ^ 0 = 6.
    self->_hash = programName ^ textureName ^ blockHash;
    self->_hashDirty = false;
    return _hash;
}

void Pass::bind(const Mat4& modelView) { bind(modelView, true); }

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    // Passing false leaves the attributes as the caller has set them up.
    if (bindAttributes && _vertexAttribBinding)
        _vertexAttribBinding->bind();

    GLProgramState* state = _glProgramState;
    if (!state) {
        // Looked up on each bind and not stored, so a change of the node's program state takes
        // effect at the next draw.
        Node* target = getTarget();
        state = target ? target->getGLProgramState() : nullptr;
    }
    if (state) {
        state->applyGLProgram(modelView);
        state->applyUniforms();
    }
    // Runs even when no program state was found.
    RenderState::bind(this);
}

void Pass::unbind() {
    RenderState::StateBlock::restore(0);
    if (_vertexAttribBinding)
        _vertexAttribBinding->unbind();
}

Pass* Pass::clone() const {
    auto* pass = new (std::nothrow) Pass();
    if (!pass)
        return nullptr;
    RenderState::cloneInto(pass);
    // The copy gets its own program state, but shares the attribute binding, which gains one more
    // reference.
    if (_glProgramState)
        pass->setGLProgramState(_glProgramState->clone());
    pass->setVertexAttribBinding(_vertexAttribBinding);
    pass->autorelease();
    return pass;
}

} // namespace kite2d
