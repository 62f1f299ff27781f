/*
 * Records what a Primitive needs for a later draw, then issues it from execute(). init() may run
 * again for each frame; the matrix is copied, while the primitive and program state stay plain
 * pointers that are read at execution.
 */
#include "kite/renderer/PrimitiveCommand.h"

#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Primitive.h"
#include "kite/renderer/Renderer.h"

namespace kite2d {

PrimitiveCommand::PrimitiveCommand() : _blendType(BlendFunc::DISABLE) { _type = Type::PRIMITIVE_COMMAND; }

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _primitive = primitive;
    _mv = mv;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
}

void PrimitiveCommand::execute() const {
    if (!_primitive || !_glProgramState)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    // A program that is missing or fails to become current ends the command here, before texture,
    // blend function or statistics are touched.
    if (!program || !program->use())
        return;
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
    _primitive->draw();
    addDrawnBatchesAndVertices(1, _primitive->getCount());
}

} // namespace kite2d
