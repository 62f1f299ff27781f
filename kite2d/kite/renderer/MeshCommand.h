#pragma once
// kite2d::MeshCommand: an indexed mesh from a vertex and an index buffer,
// drawn either with a program state, a texture and a render-state block or
// with the passes of a material. The renderer draws consecutive mesh
// commands of one material id without setting the vertex layout up again
// (preBatchDraw once, then batchDraw each). Mesh commands are 3D. Nothing of
// the engine's own drawing makes them.
//
// Nothing is retained: the owner keeps the buffers, material, program state
// and state block alive until the render that draws the command.
//
// Kite thread only.

#include "kite/base/BlendFunc.h"
#include "kite/math/Mat4.h"
#include "kite/math/Vec4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/RenderCommand.h"
#include "kite/renderer/RenderState.h"

#include <cstdint>

namespace kite2d {

class GLProgramState;
class MeshMaterial;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    // Deletes the vertex array object.
    ~MeshCommand() override;

    void init(float globalOrder, MeshMaterial* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& mv, uint32_t flags);

    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    void setMatrixPalette(const Vec4* matrixPalette) { _matrixPalette = matrixPalette; }
    void setMatrixPaletteSize(int size) { _matrixPaletteSize = size; }

    // XXH32 of texture name, program state address, vertex buffer, index
    // buffer and blend factors (28 bytes, no gaps).
    void genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer, BlendFunc blend);
    uint32_t getMaterialID() const { return _materialID; }
    GLuint getVertexBuffer() const { return _vertexBuffer; }
    GLuint getIndexBuffer() const { return _indexBuffer; }

    // Texture and state block.
    void applyRenderState();

    // The first command of a run: the vertex layout (the VAO, built on first
    // use where the driver has them). Nothing with a material.
    void preBatchDraw();
    // One draw per pass (material), or program, texture, state block and one
    // draw; counted in the renderer's statistics.
    void batchDraw();
    // The layout unbound and the default render state restored.
    void postBatchDraw();
    // A draw on its own (skip batching): buffers bound, drawn, unbound.
    void execute();

protected:
    void buildVAO();
    void releaseVAO();
    // The program state the layout comes from: the first pass's with a
    // material.
    GLProgramState* layoutProgramState() const;

    Vec4 _displayColor = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const Vec4* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    Mat4 _mv;
    MeshMaterial* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _textureID = 0;
};

} // namespace kite2d
