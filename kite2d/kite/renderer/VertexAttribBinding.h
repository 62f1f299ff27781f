#pragma once
// kite2d::VertexAttribBinding: ties a mesh's vertex layout (MeshIndexData)
// to a program state: each attribute of the layout is pointed at the
// program's attribute of the same engine name, and where the driver has
// vertex array objects the whole set-up is recorded in one, so bind() is a
// single VAO bind. Bindings are shared: create() hands back the live one for
// the same mesh data and program state.
//
// The mesh data and the program state are retained. Kite thread only, with
// the GL context current.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgramState.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kite2d {

class MeshIndexData;

// The engine's attribute names by attribute number (0 "a_position" ..
// 10 "a_binormal").
extern const char* const s_attributeNames[11];

class VertexAttribBinding : public Ref {
public:
    // The live binding for this pair, or a new one (autoreleased); null
    // when either is null or GL reports no vertex attributes.
    static VertexAttribBinding* create(MeshIndexData* meshIndexData, GLProgramState* glProgramState);

    // The VAO, or the buffers, the enabled arrays and the pointers.
    void bind();
    void unbind();

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    // The value for that attribute name, or null.
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Number of live bindings (all processes' meshes share the list).
    static size_t liveBindingCount();

protected:
    VertexAttribBinding() = default;
    ~VertexAttribBinding() override;
    bool init(MeshIndexData* meshIndexData, GLProgramState* glProgramState);
    void parseAttributes();
    // For an attribute the program has; names it lacks are ignored.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);

    GLuint _handle = 0;
    MeshIndexData* _meshIndexData = nullptr;
    GLProgramState* _glProgramState = nullptr;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
};

} // namespace kite2d
