#pragma once
// kite2d::Primitive: a draw of vertex data, through an index buffer when it
// has one (glDrawElements) or straight from the vertices (glDrawArrays),
// over `count` indices or vertices from `start`. The vertex data and the
// index buffer are retained. PrimitiveCommand puts one in the render queue.
//
// Kite thread only, with the GL context current for draw().

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

namespace kite2d {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    // Autoreleased; null without vertex data.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* getVertexData() const { return _verts; }
    IndexBuffer* getIndexData() const { return _indices; }
    int getType() const { return _type; }
    void setStart(int start) { _start = start; }
    int getStart() const { return _start; }
    void setCount(int count) { _count = count; }
    int getCount() const { return _count; }

    // The vertex data's use(), the draw, then both buffer targets unbound.
    // Nothing without vertex data.
    void draw();

protected:
    Primitive() = default;
    ~Primitive() override;
    // False without vertex data; retains the new data and index buffer,
    // releasing any held before.
    bool init(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    int _start = 0;
    int _count = 0;
    int _type = GL_POINTS;
};

} // namespace kite2d
