#pragma once
// kite2d::VertexData: vertex buffers bound to attribute locations, one
// stream per semantic (the engine's attribute number, which is also the
// attribute's location: 0 position, 1 colour, 2 texture coordinates, ...).
// use() enables exactly the streams' attribute arrays and points each at its
// buffer, for a Primitive's draw.
//
// Each stream's buffer is retained. Kite thread only, with the GL context
// current for use().

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <sys/types.h>

#include <cstdint>
#include <map>

namespace kite2d {

class VertexBuffer;

// Where one attribute lies in each vertex of a buffer.
struct VertexStreamAttribute {
    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset, int semantic, GLenum type, int size, bool normalize = false)
        : _normalize(normalize), _offset(offset), _semantic(semantic), _type(type), _size(size) {}

    bool _normalize = false;
    // Bytes from the start of a vertex.
    int _offset = 0;
    // Attribute location, 0..15 (the bits of the GL state cache's attribute mask).
    int _semantic = 0;
    GLenum _type = GL_FLOAT;
    // Components.
    int _size = 0;
};

class VertexData : public Ref {
public:
    // Empty, autoreleased.
    static VertexData* create();

    // Replaces (or adds) the stream of the attribute's semantic; the new
    // buffer is retained, the old one released. False for a null buffer or
    // a semantic outside 0..15.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    // Releases that stream's buffer; nothing when there is none.
    void removeStream(int semantic);

    // The stream's attribute or buffer, or null.
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexStreamAttribute* getStreamAttribute(int semantic);
    VertexBuffer* getStreamBuffer(int semantic) const;
    ssize_t getVertexStreamCount() const { return static_cast<ssize_t>(_vertexStreams.size()); }

    // Enables the streams' attribute arrays (and no others) and sets their
    // pointers in semantic order, binding each buffer once where streams
    // share it. Leaves the last buffer bound to GL_ARRAY_BUFFER.
    void use();

protected:
    VertexData() = default;
    ~VertexData() override;

    struct BufferAttribute {
        VertexBuffer* _buffer;
        VertexStreamAttribute _stream;
    };
    std::map<int, BufferAttribute> _vertexStreams;
};

} // namespace kite2d
