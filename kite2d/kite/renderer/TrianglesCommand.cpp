/*
 * Turns caller-supplied triangle arrays into a drawable command in two stages. init bounds the
 * counts, keeps the pointers and matrix, and rehashes the material only when one of its inputs
 * differs from the stored one. useMaterial later sets the GL state from those stored values, and
 * its result decides whether drawing may go ahead.
 */
#include "kite/renderer/TrianglesCommand.h"

#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include <xxhash.h>

#include <cstring>

namespace kite2d {

TrianglesCommand::TrianglesCommand() : _blendType(BlendFunc::DISABLE) { _type = Type::TRIANGLES_COMMAND; }

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);

    _triangles = triangles;
    // A null array forces its count to 0, whatever the caller passed, so loops bounded by the
    // counts never read through null.
    if (_triangles.vertCount < 0 || !_triangles.verts)
        _triangles.vertCount = 0;
    if (_triangles.indexCount < 0 || !_triangles.indices)
        _triangles.indexCount = 0;
    if (_triangles.vertCount > kMaxVertices) {
        kite2d::log("TrianglesCommand: %d vertices, of which 16-bit indices reach the first %d only",
                    _triangles.vertCount, kMaxVertices);
        _triangles.vertCount = kMaxVertices;
    }
    // The count is already non-negative here, so the remainder is 0, 1 or 2: 8 indices become 6,
    // two whole triangles.
    _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;

    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, triangles, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::generateMaterialID() {
    // Texture name, blend source, blend destination, 4 zero bytes, the
    // program state's address: equal records give equal ids.
    struct {
        uint32_t texture;
        uint32_t blendSrc;
        uint32_t blendDst;
        uint32_t zero;
        uint64_t programState;
    } record;
    // Four 4-byte fields put the 8-byte one at offset 16, giving 24 bytes. Padding would hold
    // indeterminate bytes, and equal materials could then hash differently.
    static_assert(sizeof(record) == 24, "the hashed record has no padding");
    record.texture = _textureID;
    record.blendSrc = _blendType.src;
    record.blendDst = _blendType.dst;
    record.zero = 0;
    // Widened to 64 bits, so the record keeps its size where pointers are 32 bits.
    record.programState = reinterpret_cast<uintptr_t>(_glProgramState);
    _materialID = XXH32(&record, sizeof(record), 0);
}

bool TrianglesCommand::useMaterial() const {
    if (!_glProgramState) {
        // One flag serves all commands, so the message appears once per process and not on each
        // draw.
        static bool reported = false;
        if (!reported) {
            reported = true;
            kite2d::log("TrianglesCommand: a command without a program state is not drawn");
        }
        return false;
    }
    // use() answers false (and logs once) for a program that did not link.
    GLProgram* program = _glProgramState->getGLProgram();
    // Tested before any texture or blend call, so a refused command leaves those as they were.
    if (!program || !program->use())
        return false;

    GL::bindTexture2D(_textureID);
    if (_alphaTextureID != 0)
        GL::bindTexture2DN(1, _alphaTextureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // Comes after use(), because glUniform calls write to the program that is current.
    _glProgramState->apply(_mv);
    return true;
}

} // namespace kite2d
