#pragma once
// kite2d::Pass: one pass of a 3D material, a render state (texture and
// fixed-function state block, under its technique and material in the
// parent chain) with the program state it draws with and the vertex
// attribute binding of its mesh. bind() sets everything up for a draw,
// unbind() puts the default state back. The engine's own 2D drawing does
// not use passes.
//
// The program state and the binding are retained. Kite thread only.

#include "kite/math/Mat4.h"
#include "kite/renderer/RenderState.h"

#include <cstdint>

namespace kite2d {

class GLProgramState;
class Node;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    // Parent := technique (a render state under a MeshMaterial); autoreleased.
    static Pass* create(RenderState* parent);
    static Pass* createWithGLProgramState(RenderState* parent, GLProgramState* glProgramState);

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Retains the new state and releases the old; nothing when unchanged.
    void setGLProgramState(GLProgramState* glProgramState);

    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }

    // The node of the pass's material (the root of its parent chain, when
    // that is a MeshMaterial), or null.
    Node* getTarget() const;

    // Program name XOR texture name (all bits set without a texture) XOR the
    // state block's hash.
    uint32_t getHash() const;

    // bind(modelView, true).
    void bind(const Mat4& modelView);
    // The binding (when bindAttributes), then the program state's program
    // and uniforms (the target node's state when the pass has none), then
    // the render-state chain.
    void bind(const Mat4& modelView, bool bindAttributes);
    // The default render state restored, then the binding unbound.
    void unbind();

    // A new pass with this one's render state, a clone of its program state
    // and the same binding; autoreleased.
    Pass* clone() const;

protected:
    Pass() = default;
    ~Pass() override;
    bool init(RenderState* parent);
    bool initWithGLProgramState(RenderState* parent, GLProgramState* glProgramState);

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttribBinding = nullptr;
};

} // namespace kite2d
