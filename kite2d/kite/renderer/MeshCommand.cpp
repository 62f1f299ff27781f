/*
 * Draws an indexed mesh through the passes of a material, or with a program state, a texture and a
 * state block. A run of commands goes through preBatchDraw on the first, batchDraw on each and
 * postBatchDraw at the end, while execute does the whole job for one command. When _material is
 * set, the draw methods take the material path and the vertex layout is left to the passes, so the
 * calls around the run do nothing. The vertex array object is built lazily and belongs to the
 * command.
 */
#include "kite/renderer/MeshCommand.h"

#include "kite/base/Configuration.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/MeshMaterial.h"
#include "kite/renderer/Pass.h"
#include "kite/renderer/Renderer.h"

#include <xxhash.h>

#include <cstring>

namespace kite2d {

MeshCommand::MeshCommand() { _type = Type::MESH_COMMAND; }

MeshCommand::~MeshCommand() { releaseVAO(); }

void MeshCommand::init(float globalOrder, MeshMaterial* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _material = material;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer,
                                BlendFunc blend) {
    // Copying field by field gives a record without padding. A struct with these members would
    // usually align the 8-byte state to offset 8 and put unset bytes into the hash. The pointer is
    // widened to 64 bits, so the record is 28 bytes on 32-bit targets too.
    unsigned char record[28];
    const uint32_t texture = texID;
    const uint64_t state = reinterpret_cast<uintptr_t>(glProgramState);
    const uint32_t vb = vertexBuffer, ib = indexBuffer, src = blend.src, dst = blend.dst;
    std::memcpy(record + 0, &texture, 4);
    std::memcpy(record + 4, &state, 8);
    std::memcpy(record + 12, &vb, 4);
    std::memcpy(record + 16, &ib, 4);
    std::memcpy(record + 20, &src, 4);
    std::memcpy(record + 24, &dst, 4);
    _materialID = XXH32(record, sizeof(record), 0);
}

void MeshCommand::applyRenderState() {
    GL::bindTexture2D(_textureID);
    if (_stateBlock)
        _stateBlock->bind();
}

GLProgramState* MeshCommand::layoutProgramState() const {
    if (!_material)
        return _glProgramState;
    const auto& passes = _material->getPasses();
    // Only the first pass is looked at; no passes, or a null first one, give null, and buildVAO
    // then creates nothing.
    return passes.empty() || !passes.front() ? nullptr : passes.front()->getGLProgramState();
}

void MeshCommand::buildVAO() {
    GLProgramState* state = layoutProgramState();
    // Released before the state is checked, so a call without a program state leaves _vao at 0 and
    // not at an old layout.
    releaseVAO();
    if (!state)
        return;
    glGenVertexArrays(1, &_vao);
    GL::bindVAO(_vao);
    // The vertex buffer has to be bound before applyAttributes, because GL attribute pointers
    // capture the buffer bound at the time they are set.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = state->getVertexAttribsFlags();
    // One array is enabled per set bit: flags of 5 enable attributes 0 and 2. The vertex array
    // object records this.
    for (GLuint i = 0; i < 32; ++i) {
        if (flags & (1u << i))
            glEnableVertexAttribArray(i);
    }
    state->applyAttributes(false);
    // The element buffer binding is part of the vertex array object, so it is made while the
    // object is bound. It is cleared only after bindVAO(0); clearing it earlier would record 0 in
    // the object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (_vao) {
        glDeleteVertexArrays(1, &_vao);
        _vao = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw() {
    if (_material)
        return;
    // A null program state makes buildVAO leave _vao at 0, and the buffers are then bound directly
    // below.
    if (Configuration::getInstance()->supportsShareableVAO() && _vao == 0)
        buildVAO();
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        if (_glProgramState)
            _glProgramState->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::batchDraw() {
    const auto count = static_cast<GLsizei>(_indexCount);
    if (_material) {
        for (Pass* pass : _material->getPasses()) {
            if (!pass)
                continue;
            // bind and unbind bracket each draw, so one pass's state is put back before the next
            // pass sets its own.
            pass->bind(_mv);
            glDrawElements(_primitive, count, _indexFormat, nullptr);
            addDrawnBatchesAndVertices(1, count);
            pass->unbind();
        }
        return;
    }
    // Checked before any other state is set: a program that cannot be used means no draw and
    // nothing added to the statistics.
    if (!_glProgramState || !_glProgramState->getGLProgram() || !_glProgramState->getGLProgram()->use())
        return;
    // The attributes are already in place from preBatchDraw, hence applyGLProgram here where
    // execute calls apply.
    _glProgramState->applyGLProgram(_mv);
    GL::bindTexture2D(_textureID);
    if (_stateBlock)
        _stateBlock->bind();
    glDrawElements(_primitive, count, _indexFormat, nullptr);
    addDrawnBatchesAndVertices(1, count);
}

void MeshCommand::postBatchDraw() {
    if (_material)
        return;
    // _vao still tells which branch preBatchDraw took, so the matching bindings are undone.
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute() {
    const auto count = static_cast<GLsizei>(_indexCount);
    // Bound directly, without the vertex array object, and before the attributes are set, which
    // refer to the bound vertex buffer.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        for (Pass* pass : _material->getPasses()) {
            if (!pass)
                continue;
            pass->bind(_mv, true);
            // With an element buffer bound, the last argument is a byte offset into it, so null
            // starts at the first index.
            glDrawElements(_primitive, count, _indexFormat, nullptr);
            addDrawnBatchesAndVertices(1, count);
            pass->unbind();
        }
    } else if (_glProgramState && _glProgramState->getGLProgram() && _glProgramState->getGLProgram()->use()) {
        _glProgramState->apply(_mv);
        GL::bindTexture2D(_textureID);
        if (_stateBlock)
            _stateBlock->bind();
        glDrawElements(_primitive, count, _indexFormat, nullptr);
        addDrawnBatchesAndVertices(1, count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace kite2d
