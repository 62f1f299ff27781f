#include "kite/renderer/VertexData.h"

#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/VertexBuffer.h"

#include <new>

namespace kite2d {

VertexData* VertexData::create() {
    auto* result = new (std::nothrow) VertexData();
    if (result)
        result->autorelease();
    return result;
}

VertexData::~VertexData() {
    for (auto& entry : _vertexStreams)
        entry.second._buffer->release();
    _vertexStreams.clear();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (!buffer || stream._semantic < 0 || stream._semantic >= 16)
        return false;
    buffer->retain();
    auto it = _vertexStreams.find(stream._semantic);
    if (it == _vertexStreams.end()) {
        _vertexStreams.emplace(stream._semantic, BufferAttribute{buffer, stream});
    } else {
        it->second._buffer->release();
        it->second = BufferAttribute{buffer, stream};
    }
    return true;
}

void VertexData::removeStream(int semantic) {
    auto it = _vertexStreams.find(semantic);
    if (it == _vertexStreams.end())
        return;
    it->second._buffer->release();
    _vertexStreams.erase(it);
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto it = _vertexStreams.find(semantic);
    return it == _vertexStreams.end() ? nullptr : &it->second._stream;
}

VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) {
    auto it = _vertexStreams.find(semantic);
    return it == _vertexStreams.end() ? nullptr : &it->second._stream;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto it = _vertexStreams.find(semantic);
    return it == _vertexStreams.end() ? nullptr : it->second._buffer;
}

void VertexData::use() {
    uint32_t flags = 0;
    for (const auto& entry : _vertexStreams)
        flags |= 1u << entry.first;
    GL::enableVertexAttribs(flags);

    GLuint lastVBO = 0;
    bool first = true;
    for (const auto& entry : _vertexStreams) {
        const VertexStreamAttribute& attrib = entry.second._stream;
        const VertexBuffer* buffer = entry.second._buffer;
        if (first || buffer->getVBO() != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
            lastVBO = buffer->getVBO();
            first = false;
        }
        glVertexAttribPointer(static_cast<GLuint>(attrib._semantic), attrib._size, attrib._type,
                              attrib._normalize ? GL_TRUE : GL_FALSE, buffer->getSizePerVertex(),
                              reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(attrib._offset)));
    }
}

} // namespace kite2d
