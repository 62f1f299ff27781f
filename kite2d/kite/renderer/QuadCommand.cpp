/*
 * Turns an array of quads into a Triangles record for the base command, with four vertices and six
 * indices per quad. init() clamps the count, has reIndex() grow the shared index array when
 * needed, and passes on pointers to the caller's quads and to that array. A replaced array is
 * freed by the destructor of the command that replaced it.
 */
#include "kite/renderer/QuadCommand.h"

#include "kite/base/Log.h"
#include "kite/renderer/Texture2D.h"

#include <algorithm>
#include <new>

namespace kite2d {

unsigned short* QuadCommand::__indices = nullptr;
int QuadCommand::__indexCapacity = -1;

QuadCommand::~QuadCommand() {
    for (unsigned short* indices : _ownedIndices)
        delete[] indices;
}

void QuadCommand::fillQuadIndices(unsigned short* indices, int count) {
    // Only whole groups of six are written, so 2560 entries give 426 quads and the last four stay
    // unset. Quad 1 gets 4, 5, 6, 7, 6, 5. The highest first vertex, 10921 * 4 = 43684, fits in 16
    // bits.
    for (int q = 0; q < count / 6; ++q) {
        const unsigned short first = static_cast<unsigned short>(q * 4);
        unsigned short* six = indices + q * 6;
        six[0] = first;
        six[1] = static_cast<unsigned short>(first + 1);
        six[2] = static_cast<unsigned short>(first + 2);
        six[3] = static_cast<unsigned short>(first + 3);
        six[4] = static_cast<unsigned short>(first + 2);
        six[5] = static_cast<unsigned short>(first + 1);
    }
}

bool QuadCommand::reIndex(int indicesNeeded) {
    // A capacity of -1 means nothing is allocated yet; a small first request is raised to 2048 and
    // then grown by a quarter to 2560.
    if (__indexCapacity == -1)
        indicesNeeded = std::max(indicesNeeded, 2048);
    if (indicesNeeded > __indexCapacity) {
        const int newCapacity = std::min(static_cast<int>(indicesNeeded * 1.25), kMaxIndices);
        auto* fresh = new (std::nothrow) unsigned short[newCapacity];
        if (!fresh) {
            kite2d::log("QuadCommand: no memory for %d quad indices", newCapacity);
            return false;
        }
        // Commands initialised earlier in this frame still point at the old
        // array: this command keeps it alive until it is destroyed.
        if (__indices)
            _ownedIndices.push_back(__indices);
        fillQuadIndices(fresh, newCapacity);
        __indices = fresh;
        __indexCapacity = newCapacity;
        indicesNeeded = newCapacity;
    }
    _indexSize = indicesNeeded;
    return true;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags) {
    if (quadCount < 0 || !quads)
        quadCount = 0;
    if (quadCount > kMaxQuads) {
        // The last clamped count is remembered, so a command submitted repeatedly with the same
        // excess logs once.
        if (_lastClampedQuadCount != quadCount) {
            _lastClampedQuadCount = static_cast<int>(quadCount);
            kite2d::log("QuadCommand: %zd quads are more than one command draws; drawing the first %d", quadCount,
                        kMaxQuads);
        }
        quadCount = kMaxQuads;
    }
    int indicesNeeded = static_cast<int>(quadCount) * 6;
    // A command whose earlier request covers this count skips the re-index. If growth fails, the
    // draw shrinks to the quads the old array covers, or to none when there is no array.
    if (indicesNeeded > _indexSize && !reIndex(indicesNeeded))
        quadCount = std::max(__indexCapacity, 0) / 6;
    if (!__indices)
        quadCount = 0;

    Triangles triangles;
    // The vertices are read as one flat array starting at the first quad's tl, which relies on
    // each quad being four vertices back to back.
    triangles.verts = quads ? &quads->tl : nullptr;
    triangles.vertCount = static_cast<int>(quadCount) * 4;
    triangles.indices = __indices;
    triangles.indexCount = static_cast<int>(quadCount) * 6;
    TrianglesCommand::init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv,
                       uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

} // namespace kite2d
