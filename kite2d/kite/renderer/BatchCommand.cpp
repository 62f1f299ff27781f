/*
 * Records in init what one atlas draw needs and replays it in execute, which sets program,
 * uniforms, texture and blend function before the atlas draws its quads.
 */
#include "kite/renderer/BatchCommand.h"

#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/TextureAtlas.h"
#include "kite/renderer/Texture2D.h"

namespace kite2d {

BatchCommand::BatchCommand() : _blendType(BlendFunc::DISABLE) { _type = Type::BATCH_COMMAND; }

void BatchCommand::init(float globalOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags) {
    RenderCommand::init(globalOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // The name is copied now, so execute binds the texture the atlas had at this call, even if the
    // atlas is given another before the draw.
    _textureID = texture ? texture->getName() : 0;
    _blendType = blendType;
    _shader = shader;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute() {
    if (!_shader || !_textureAtlas || !_shader->use())
        return;
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace kite2d
