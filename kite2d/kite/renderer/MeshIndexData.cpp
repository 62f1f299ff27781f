/*
 * Ties a mesh's vertex and index buffers to its attribute list in one reference-counted object,
 * which holds a reference to each buffer from create until its destructor.
 */
#include "kite/renderer/MeshIndexData.h"

#include "kite/renderer/IndexBuffer.h"
#include "kite/renderer/VertexBuffer.h"

#include <new>

namespace kite2d {

MeshIndexData* MeshIndexData::create(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                     const std::vector<MeshVertexAttrib>& attribs) {
    if (!vertexBuffer)
        return nullptr;
    auto* result = new (std::nothrow) MeshIndexData();
    if (!result)
        return nullptr;
    result->_vertexBuffer = vertexBuffer;
    vertexBuffer->retain();
    // A null index buffer is stored as it is; the destructor checks for it too.
    result->_indexBuffer = indexBuffer;
    if (indexBuffer)
        indexBuffer->retain();
    result->_attribs = attribs;
    result->autorelease();
    return result;
}

MeshIndexData::~MeshIndexData() {
    if (_vertexBuffer)
        _vertexBuffer->release();
    if (_indexBuffer)
        _indexBuffer->release();
}

} // namespace kite2d
