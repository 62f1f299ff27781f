#pragma once
// kite2d::BatchCommand: draws all quads of a texture atlas with one program
// (sprite batch nodes). The program and the atlas are not retained: the
// owner keeps both alive until the render that draws the command.
//
// Kite thread only.

#include "kite/base/BlendFunc.h"
#include "kite/math/Mat4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/RenderCommand.h"

namespace kite2d {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override = default;

    // Stores the program, blend function, atlas (and the name of its
    // texture, 0 without one) and model-view.
    void init(float globalOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);
    void init(float globalOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform) {
        init(globalOrder, shader, blendType, textureAtlas, modelViewTransform, 0);
    }

    // Program, built-in uniforms, texture, blend, then the atlas's
    // drawQuads; nothing when the program cannot be used or there is no
    // atlas.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }

private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace kite2d
