#include "kite/renderer/VertexBuffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace kite2d {

bool VertexBuffer::_enableShadowCopy = false;

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    auto* result = new (std::nothrow) VertexBuffer();
    if (result && result->init(sizePerVertex, vertexNumber, usage)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

VertexBuffer::~VertexBuffer() {
    if (glIsBuffer(_vbo)) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (sizePerVertex <= 0 || vertexNumber <= 0 || sizePerVertex > INT_MAX / vertexNumber)
        return false;
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    if (_enableShadowCopy)
        _shadowCopy.resize(static_cast<size_t>(getSize()));

    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, getSize(), nullptr, _usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool VertexBuffer::updateVertices(const void* verts, int vertexCount, int begin) {
    if (!verts || vertexCount <= 0)
        return false;
    if (begin < 0)
        begin = 0;
    if (begin >= _vertexNumber)
        return false;
    if (vertexCount > _vertexNumber - begin)
        vertexCount = _vertexNumber - begin;

    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(_sizePerVertex);
    const size_t bytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(_sizePerVertex);
    if (!_shadowCopy.empty())
        std::memcpy(_shadowCopy.data() + offset, verts, bytes);

    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), verts);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool VertexBuffer::recreateVBO() const {
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const void* data = _shadowCopy.empty() ? nullptr : _shadowCopy.data();
    glBufferData(GL_ARRAY_BUFFER, getSize(), data, _usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return glIsBuffer(_vbo) == GL_TRUE;
}

} // namespace kite2d
