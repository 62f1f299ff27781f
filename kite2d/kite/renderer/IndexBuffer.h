#pragma once
// kite2d::IndexBuffer: one GL element array buffer of 16- or 32-bit
// indices, for primitives and mesh commands; the counterpart of
// VertexBuffer (same shadow-copy rule, same life of the GL buffer).
//
// Kite thread only, with the GL context current.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <vector>

namespace kite2d {

class IndexBuffer : public Ref {
public:
    enum class IndexType {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // Autoreleased; null when init fails.
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    IndexType getType() const { return _type; }
    // 2 or 4.
    int getSizePerIndex() const;
    int getIndexNumber() const { return _indexNumber; }
    // Bytes.
    int getSize() const { return getSizePerIndex() * _indexNumber; }
    GLuint getVBO() const { return _vbo; }

    // Writes `number` indices from `indices` starting at index `begin`, with
    // VertexBuffer::updateVertices' clamping and answers.
    bool updateIndices(const void* indices, int number, int begin);

    bool recreateVBO() const;

    static bool _enableShadowCopy;

protected:
    IndexBuffer() = default;
    ~IndexBuffer() override;
    bool init(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    mutable GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    std::vector<unsigned char> _shadowCopy;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace kite2d
