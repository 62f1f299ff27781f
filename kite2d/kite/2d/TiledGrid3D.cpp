/*
 * Keeps a grid whose tiles share no corners: each tile has four vertices of its own, so it can
 * move apart from its neighbours. calculateVertexPoints builds the current positions, the original
 * positions, the texture coordinates and the indices, column by column. The tile accessors rely on
 * that same order, and blit draws the current positions. After a build the four arrays are either
 * all present or all null, which is why testing _vertices is enough elsewhere.
 */
#include "kite/2d/Grid.h"

#include "kite/2d/GridCreate.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) {
    return initGridOrNull(new (std::nothrow) TiledGrid3D(), gridSize);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect) {
    return initGridOrNull(new (std::nothrow) TiledGrid3D(), gridSize, rect);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initGridOrNull(new (std::nothrow) TiledGrid3D(), gridSize, texture, flipped);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return initGridOrNull(new (std::nothrow) TiledGrid3D(), gridSize, texture, flipped, rect);
}

TiledGrid3D::~TiledGrid3D() {
    std::free(_texCoordinates);
    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_indices);
}

// The limit is 65536 / 4 tiles: 128 x 128 is exactly 16384 and fits, 129 x 128 does not.
bool TiledGrid3D::fitsIndices(const Size& gridSize) const {
    // Four vertices a tile, each reachable by a 16-bit index.
    return gridSize.width * gridSize.height <= 16384.0f;
}

int TiledGrid3D::tileCount() const { return static_cast<int>(_gridSize.width * _gridSize.height); }

// Gives the index of the tile's first float, or -1 when there are no arrays or the tile lies
// outside the grid. The negated comparisons also refuse NaN, which a plain `pos.x < 0` would let
// through. In a grid 10 tiles high, tile (2, 3) is number 10 * 2 + 3 = 23 and starts at float 23 *
// 12 = 276. `pos` must hold whole numbers, since a fraction would point between tiles.
int TiledGrid3D::floatIndexOf(const Vec2& pos) const {
    if (_vertices == nullptr || !(pos.x >= 0.0f) || !(pos.y >= 0.0f) || pos.x >= _gridSize.width ||
        pos.y >= _gridSize.height)
        return -1;
    return static_cast<int>((_gridSize.height * pos.x + pos.y) * 4.0f * 3.0f);
}

namespace {

Quad3 quadAt(const GLfloat* v) {
    Quad3 q;
    q.bl = Vec3(v[0], v[1], v[2]);
    q.br = Vec3(v[3], v[4], v[5]);
    q.tl = Vec3(v[6], v[7], v[8]);
    q.tr = Vec3(v[9], v[10], v[11]);
    return q;
}

} // namespace

Quad3 TiledGrid3D::getTile(const Vec2& pos) const {
    const int i = floatIndexOf(pos);
    return i < 0 ? Quad3() : quadAt(_vertices + i);
}

// setTile writes to _vertices only, so this keeps answering the positions of the last build or
// reuse().
Quad3 TiledGrid3D::getOriginalTile(const Vec2& pos) const {
    const int i = floatIndexOf(pos);
    return i < 0 ? Quad3() : quadAt(_originalVertices + i);
}

// The corner order bl, br, tl, tr must stay the same here, in quadAt and in calculateVertexPoints;
// the texture coordinates and indices depend on it. A position outside the grid is ignored.
void TiledGrid3D::setTile(const Vec2& pos, const Quad3& quad) {
    const int i = floatIndexOf(pos);
    if (i < 0)
        return;
    const Vec3 corners[4] = {quad.bl, quad.br, quad.tl, quad.tr};
    GLfloat* v = _vertices + i;
    for (int c = 0; c < 4; ++c) {
        v[c * 3] = corners[c].x;
        v[c * 3 + 1] = corners[c].y;
        v[c * 3 + 2] = corners[c].z;
    }
}

void TiledGrid3D::blit() {
    if (_vertices == nullptr || _shaderProgram == nullptr)
        return;
    const int n = tileCount();
    if (!_shaderProgram->use())
        return;
    _shaderProgram->setUniformsForBuiltins();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // These are plain memory pointers that GL reads at the draw call, so tiles changed by setTile
    // show without an upload. No vertex or index buffer may be bound, or GL would take the
    // pointers for offsets.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
    addDrawnBatchesAndVertices(1, static_cast<ssize_t>(n) * 6);
}

// Makes the current shape the new original, so that a following effect starts from it. Each call
// uses up one of the reuses counted in _reuseGrid.
void TiledGrid3D::reuse() {
    if (_reuseGrid > 0) {
        std::memcpy(_originalVertices, _vertices, static_cast<size_t>(tileCount()) * 12 * sizeof(GLfloat));
        --_reuseGrid;
    }
}

// Needs _texture to be set. The old arrays are freed first, so it can be called again, and all
// tile changes are then lost.
void TiledGrid3D::calculateVertexPoints() {
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    // Flipping mirrors within the content height, while coordinates are divided by the full
    // texture height. With 100 pixels of content in a 128-pixel texture, a corner at y = 20 gives
    // 20 / 128 unflipped and (100 - 20) / 128 = 0.625 flipped.
    const float imageH = _texture->getContentSizeInPixels().height;

    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_texCoordinates);
    std::free(_indices);
    _vertices = _originalVertices = _texCoordinates = nullptr;
    _indices = nullptr;

    const size_t numQuads = static_cast<size_t>(_gridSize.width * _gridSize.height);
    _vertices = static_cast<GLfloat*>(std::calloc(numQuads * 12, sizeof(GLfloat)));
    _originalVertices = static_cast<GLfloat*>(std::calloc(numQuads * 12, sizeof(GLfloat)));
    _texCoordinates = static_cast<GLfloat*>(std::calloc(numQuads * 8, sizeof(GLfloat)));
    _indices = static_cast<GLushort*>(std::calloc(numQuads * 6, sizeof(GLushort)));
    // One failed allocation discards all four, so no method can meet a half-built grid.
    if (!_vertices || !_originalVertices || !_texCoordinates || !_indices) {
        std::free(_vertices);
        std::free(_originalVertices);
        std::free(_texCoordinates);
        std::free(_indices);
        _vertices = _originalVertices = _texCoordinates = nullptr;
        _indices = nullptr;
        return;
    }

    GLfloat* vertArray = _vertices;
    GLfloat* texArray = _texCoordinates;
    // Columns outside, rows inside: floatIndexOf counts tiles in this order.
    for (int x = 0; static_cast<float>(x) < _gridSize.width; ++x) {
        for (int y = 0; static_cast<float>(y) < _gridSize.height; ++y) {
            const float x1 = static_cast<float>(x) * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            const float corners[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
            for (const auto& c : corners) {
                *vertArray++ = c[0];
                *vertArray++ = c[1];
                *vertArray++ = 0.0f;
                *texArray++ = c[0] / width;
                *texArray++ = (_isTextureFlipped ? imageH - c[1] : c[1]) / height;
            }
        }
    }
    // Two triangles a tile, bl-br-tl and br-tl-tr; tile 2 gets 8, 9, 10, 9, 10, 11. The 16-bit
    // cast is exact only for grids that fitsIndices accepts, where the last tile can start at
    // 65532.
    for (size_t t = 0; t < numQuads; ++t) {
        const GLushort base = static_cast<GLushort>(t * 4);
        const GLushort idx[6] = {base,
                                 static_cast<GLushort>(base + 1),
                                 static_cast<GLushort>(base + 2),
                                 static_cast<GLushort>(base + 1),
                                 static_cast<GLushort>(base + 2),
                                 static_cast<GLushort>(base + 3)};
        std::memcpy(&_indices[t * 6], idx, sizeof(idx));
    }
    std::memcpy(_originalVertices, _vertices, numQuads * 12 * sizeof(GLfloat));
}

} // namespace kite2d
