#pragma once
// kite2d::VertexBuffer: one GL array buffer of vertexCount vertices of
// sizePerVertex bytes, for vertex data (VertexData) drawn by primitives and
// mesh commands. The GL buffer is made by init and deleted with the object.
// With the class-wide shadow-copy flag (off; nothing in this system sets it)
// the bytes are also kept in client memory, so recreateVBO can refill a
// buffer lost with its context.
//
// Kite thread only, with the GL context current.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <vector>

namespace kite2d {

class VertexBuffer : public Ref {
public:
    // Autoreleased; null when init fails.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    // Bytes: sizePerVertex x vertexCount.
    int getSize() const { return _sizePerVertex * _vertexNumber; }
    GLuint getVBO() const { return _vbo; }

    // Writes `vertexCount` vertices from `verts` starting at vertex `begin`
    // (below 0 counts as 0); a run past the end is cut at the end. False for
    // no data, no count, or a begin at or past the end (nothing written).
    bool updateVertices(const void* verts, int vertexCount, int begin);

    // A new GL buffer of the same size, refilled from the shadow copy when
    // there is one; whether GL knows the new name as a buffer.
    bool recreateVBO() const;

    static bool _enableShadowCopy;

protected:
    VertexBuffer() = default;
    ~VertexBuffer() override;
    // False when a size is not positive or the byte size does not fit an int.
    bool init(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    mutable GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    std::vector<unsigned char> _shadowCopy;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace kite2d
