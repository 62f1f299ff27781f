/*
 * Builds autoreleased draws that hold references to their vertex data and optional index buffer,
 * and issues them to GL. create() hands out an object only after init() has accepted the data.
 * Start and count begin at 0, so draw() covers no elements until a count is set.
 */
#include "kite/renderer/Primitive.h"

#include "kite/renderer/IndexBuffer.h"
#include "kite/renderer/VertexData.h"

#include <cstdint>
#include <new>

namespace kite2d {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, int type) {
    auto* result = new (std::nothrow) Primitive();
    if (result && result->init(verts, indices, type)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

Primitive::~Primitive() {
    if (_verts)
        _verts->release();
    if (_indices)
        _indices->release();
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, int type) {
    if (!verts)
        return false;
    // The new objects are retained before the old ones are released, so passing in the pair
    // already held cannot drop a count to zero midway.
    verts->retain();
    if (indices)
        indices->retain();
    if (_verts)
        _verts->release();
    if (_indices)
        _indices->release();
    _verts = verts;
    _indices = indices;
    _type = type;
    return true;
}

void Primitive::draw() {
    if (!_verts)
        return;
    _verts->use();
    if (_indices) {
        const GLenum type =
            _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_SHORT_16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // With an element buffer bound, GL reads the pointer argument as a byte offset: start 6
        // with 2-byte indices gives 12.
        const size_t offset = static_cast<size_t>(_start) * static_cast<size_t>(_indices->getSizePerIndex());
        glDrawElements(static_cast<GLenum>(_type), _count, type, reinterpret_cast<const GLvoid*>(offset));
    } else {
        glDrawArrays(static_cast<GLenum>(_type), _start, _count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace kite2d
