#pragma once
// kite2d::MeshIndexData: the buffers and the vertex layout of one mesh, as a
// vertex attribute binding ties them to a program state. The engine has no
// mesh classes; code that draws meshes fills one of these. The buffers are
// retained.
//
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <vector>

namespace kite2d {

class IndexBuffer;
class VertexBuffer;

// One attribute of the vertex layout; a vertex is the attributes in order,
// packed.
struct MeshVertexAttrib {
    GLint size; // components
    GLenum type; // GL_FLOAT, GL_UNSIGNED_BYTE, ...
    int vertexAttrib; // the engine's attribute number (GLProgram::VERTEX_ATTRIB_...)
    int attribSizeBytes; // bytes this attribute takes in a vertex
};

class MeshIndexData : public Ref {
public:
    // Autoreleased; null without a vertex buffer. The index buffer may be null.
    static MeshIndexData* create(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                 const std::vector<MeshVertexAttrib>& attribs);

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const { return _attribs; }

protected:
    MeshIndexData() = default;
    ~MeshIndexData() override;

    VertexBuffer* _vertexBuffer = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    std::vector<MeshVertexAttrib> _attribs;
};

} // namespace kite2d
