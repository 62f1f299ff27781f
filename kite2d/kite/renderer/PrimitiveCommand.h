#pragma once
// kite2d::PrimitiveCommand: draws a Primitive at its place in the render
// queue with a texture, a blend function and a program state. Neither the
// primitive nor the program state is retained: the owner keeps them alive
// until the render that draws the command.
//
// Kite thread only.

#include "kite/base/BlendFunc.h"
#include "kite/math/Mat4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/RenderCommand.h"

namespace kite2d {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override = default;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv) {
        init(globalOrder, textureID, glProgramState, blendType, primitive, mv, 0);
    }

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

    // Texture, blend, the program state with the model-view, the primitive's
    // draw, counted in the renderer's statistics. Nothing without a
    // primitive, or when the program cannot be used.
    void execute() const;

protected:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace kite2d
