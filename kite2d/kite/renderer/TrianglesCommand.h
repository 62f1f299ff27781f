#pragma once
// kite2d::TrianglesCommand: indexed triangles with one material (texture,
// blend function, program state), which the renderer copies into its
// batching buffer, transformed to eye space by the command's model-view
// matrix, and draws together with the neighbouring commands of the same
// material in one glDrawElements.
//
// The material id is an XXH32 of the texture name, the blend factors and the
// program state's address; it is recomputed only when one of them changes
// between two init calls. Which program and uniform values the state holds
// is not looked at: commands sharing a state object share its uniforms.
//
// The vertex and index arrays are the caller's (not copied, not owned) and
// must stay valid until the render that draws the command. Indices are
// 16-bit and count from the command's first vertex.
//
// Kite thread only.

#include "kite/base/BlendFunc.h"
#include "kite/math/Mat4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/RenderCommand.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <cstdint>

namespace kite2d {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand {
public:
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr; // not owned
        unsigned short* indices = nullptr; // not owned
        int vertCount = 0;
        int indexCount = 0;
    };

    // The most vertices 16-bit indices can reach; init keeps at most this
    // many (the others could never be drawn).
    static constexpr int kMaxVertices = 65536;

    TrianglesCommand();
    ~TrianglesCommand() override = default;

    // Stores the triangles (an index count not a multiple of 3 is lowered to
    // one; negative counts count as 0) and the model-view, and the material
    // when texture, blend or program state changed. The program state is
    // not retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv) {
        init(globalOrder, textureID, glProgramState, blendType, triangles, mv, 0);
    }
    // The texture's name, then its ETC1 alpha texture (bound on unit 1).
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Binds the texture (unit 0; the alpha texture on unit 1), sets the
    // blend factors and applies the program state with the model-view.
    // False, having bound nothing of the program, when there is no program
    // state or its program cannot be used (it did not link): the caller
    // must not draw.
    bool useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    int getVertexCount() const { return _triangles.vertCount; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    int getIndexCount() const { return _triangles.indexCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType;
    Triangles _triangles;
    Mat4 _mv;
    GLuint _alphaTextureID = 0;
};

} // namespace kite2d
