/*
 * Allocates a GL index buffer of fixed length, fills ranges of it and can allocate it again from a
 * CPU-side copy. The static flag is read only in init, so it must be set before create for a
 * buffer to get a copy. From then on updateIndices writes to both, and recreateVBO uploads what
 * the copy holds.
 */
#include "kite/renderer/IndexBuffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace kite2d {

bool IndexBuffer::_enableShadowCopy = false;

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    auto* result = new (std::nothrow) IndexBuffer();
    if (result && result->init(type, number, usage)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

IndexBuffer::~IndexBuffer() {
    // glIsBuffer answers false for name 0, so an object whose init failed deletes nothing.
    if (glIsBuffer(_vbo)) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
}

int IndexBuffer::getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }

bool IndexBuffer::init(IndexType type, int number, GLenum usage) {
    _type = type;
    // The division keeps getSize() within int: 4-byte indices are limited to 536870911. _type must
    // be set first, since getSizePerIndex() reads it.
    if (number <= 0 || number > INT_MAX / getSizePerIndex())
        return false;
    _indexNumber = number;
    _usage = usage;

    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, getSize(), nullptr, _usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (_enableShadowCopy)
        _shadowCopy.resize(static_cast<size_t>(getSize()));
    return true;
}

bool IndexBuffer::updateIndices(const void* indices, int number, int begin) {
    if (!indices || number <= 0)
        return false;
    if (begin < 0)
        begin = 0;
    if (begin >= _indexNumber)
        return false;
    // With 10 indices, begin 8 and number 5 write only 2. Subtracting avoids the overflow that
    // begin + number could cause.
    if (number > _indexNumber - begin)
        number = _indexNumber - begin;

    const size_t offset = static_cast<size_t>(begin) * static_cast<size_t>(getSizePerIndex());
    const size_t bytes = static_cast<size_t>(number) * static_cast<size_t>(getSizePerIndex());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (!_shadowCopy.empty())
        std::memcpy(_shadowCopy.data() + offset, indices, bytes);
    return true;
}

bool IndexBuffer::recreateVBO() const {
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    // Without a copy the new store has undefined contents, and the indices must be uploaded again.
    const void* data = _shadowCopy.empty() ? nullptr : _shadowCopy.data();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, getSize(), data, _usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return glIsBuffer(_vbo) == GL_TRUE;
}

} // namespace kite2d
