/*
 * Builds, moves and draws a mesh whose neighbouring cells share vertices. GridBase calls
 * calculateVertexPoints during initialisation and when the texture's flip changes; it fills four
 * arrays that live and die together. Effects write positions with setVertex, while the original
 * positions stay available for reading until reuse copies the current ones over them. Drawing goes
 * through beforeBlit, blit and afterBlit in that order, the outer two saving and restoring depth
 * state when depth testing was asked for.
 */
#include "kite/2d/Grid.h"

#include "kite/2d/GridCreate.h"

#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kite2d {

// Initialisation runs on the finished object, so the virtual fitsIndices and calculateVertexPoints
// called by GridBase::initWithSize reach Grid3D's versions.
Grid3D* Grid3D::create(const Size& gridSize) { return initGridOrNull(new (std::nothrow) Grid3D(), gridSize); }
Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) {
    return initGridOrNull(new (std::nothrow) Grid3D(), gridSize, rect);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initGridOrNull(new (std::nothrow) Grid3D(), gridSize, texture, flipped);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return initGridOrNull(new (std::nothrow) Grid3D(), gridSize, texture, flipped, rect);
}

// The arrays come from calloc, hence free; it accepts the null pointers of a mesh that was not
// built.
Grid3D::~Grid3D() {
    std::free(_texCoordinates);
    std::free(_vertices);
    std::free(_indices);
    std::free(_originalVertices);
}

// A grid of 255 x 255 cells has 256 * 256 = 65,536 vertices, the highest index being 65,535, and
// passes; 256 x 255 gives 65,792 and is refused.
bool Grid3D::fitsIndices(const Size& gridSize) const {
    return (gridSize.width + 1.0f) * (gridSize.height + 1.0f) <= 65536.0f;
}

int Grid3D::vertexCount() const { return static_cast<int>((_gridSize.width + 1.0f) * (_gridSize.height + 1.0f)); }

// Gives the index of a vertex's first float, or -1 when there is no mesh or the position is
// outside. The negated comparisons also turn NaN away. The upper bounds are inclusive because each
// direction has one more vertex than cells. With 4 rows, (2, 3) gives (5 * 2 + 3) * 3 = 39.
int Grid3D::floatIndexOf(const Vec2& pos) const {
    if (_vertices == nullptr || !(pos.x >= 0.0f) || !(pos.y >= 0.0f) || pos.x > _gridSize.width ||
        pos.y > _gridSize.height)
        return -1;
    return static_cast<int>(((_gridSize.height + 1.0f) * pos.x + pos.y) * 3.0f);
}

Vec3 Grid3D::getVertex(const Vec2& pos) const {
    const int i = floatIndexOf(pos);
    if (i < 0)
        return Vec3();
    return Vec3(_vertices[i], _vertices[i + 1], _vertices[i + 2]);
}

// The null check on _vertices inside floatIndexOf covers this array too, as both are allocated and
// freed together.
Vec3 Grid3D::getOriginalVertex(const Vec2& pos) const {
    const int i = floatIndexOf(pos);
    if (i < 0)
        return Vec3();
    return Vec3(_originalVertices[i], _originalVertices[i + 1], _originalVertices[i + 2]);
}

void Grid3D::setVertex(const Vec2& pos, const Vec3& vertex) {
    const int i = floatIndexOf(pos);
    if (i < 0)
        return;
    _vertices[i] = vertex.x;
    _vertices[i + 1] = vertex.y;
    _vertices[i + 2] = vertex.z;
}

void Grid3D::beforeBlit() {
    if (!_needDepthTestForBlit)
        return;
    _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _oldDepthWriteValue = depthWrite != GL_FALSE;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The default state block gets the same values as the direct GL calls, so that its record
    // agrees with the context.
    if (auto* state = RenderState::StateBlock::_defaultState) {
        state->setDepthTest(true);
        state->setDepthWrite(true);
    }
}

void Grid3D::afterBlit() {
    if (!_needDepthTestForBlit)
        return;
    if (_oldDepthTestValue)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
    if (auto* state = RenderState::StateBlock::_defaultState) {
        state->setDepthTest(_oldDepthTestValue);
        state->setDepthWrite(_oldDepthWriteValue);
    }
}

void Grid3D::blit() {
    if (_vertices == nullptr || _shaderProgram == nullptr)
        return;
    const int n = static_cast<int>(_gridSize.width * _gridSize.height);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    if (!_shaderProgram->use())
        return;
    _shaderProgram->setUniformsForBuiltins();
    // GL reads these arrays from client memory during glDrawElements, with stride 0 meaning
    // tightly packed. No buffer object may be bound here, or the addresses would be taken as
    // offsets into it.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
}

void Grid3D::reuse() {
    if (_reuseGrid > 0) {
        std::memcpy(_originalVertices, _vertices, static_cast<size_t>(vertexCount()) * 3 * sizeof(GLfloat));
        --_reuseGrid;
    }
}

// Needs the texture, grid size, rect, step and flip flag to be set already. A rebuild discards all
// movement: current and original vertices both return to the flat grid.
void Grid3D::calculateVertexPoints() {
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;

    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_texCoordinates);
    std::free(_indices);
    _vertices = _originalVertices = _texCoordinates = nullptr;
    _indices = nullptr;

    const size_t numOfPoints = static_cast<size_t>((_gridSize.width + 1.0f) * (_gridSize.height + 1.0f));
    const size_t cells = static_cast<size_t>(_gridSize.width * _gridSize.height);
    _vertices = static_cast<GLfloat*>(std::calloc(numOfPoints * 3, sizeof(GLfloat)));
    _originalVertices = static_cast<GLfloat*>(std::calloc(numOfPoints * 3, sizeof(GLfloat)));
    _texCoordinates = static_cast<GLfloat*>(std::calloc(numOfPoints * 2, sizeof(GLfloat)));
    _indices = static_cast<GLushort*>(std::calloc(cells * 6, sizeof(GLushort)));
    // All or nothing: one failed allocation frees the rest, and the null _vertices makes blit and
    // the vertex accessors do nothing.
    if (!_vertices || !_originalVertices || !_texCoordinates || !_indices) {
        std::free(_vertices);
        std::free(_originalVertices);
        std::free(_texCoordinates);
        std::free(_indices);
        _vertices = _originalVertices = _texCoordinates = nullptr;
        _indices = nullptr;
        return;
    }

    const int rows1 = static_cast<int>(_gridSize.height) + 1;
    for (int x = 0; static_cast<float>(x) < _gridSize.width; ++x) {
        for (int y = 0; static_cast<float>(y) < _gridSize.height; ++y) {
            // Cells are numbered row by row although vertices run column by column. With 4
            // columns, cell (2, 1) is number 6 and its indices start at 36.
            const int idx = static_cast<int>(static_cast<float>(y) * _gridSize.width + static_cast<float>(x));
            const float x1 = static_cast<float>(x) * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;

            // Corners in the order (x1, y1), (x2, y1), (x2, y2), (x1, y2). With 4 rows, rows1 is 5
            // and cell (1, 2) uses vertices 7, 12, 13 and 8.
            const GLushort a = static_cast<GLushort>(x * rows1 + y);
            const GLushort b = static_cast<GLushort>((x + 1) * rows1 + y);
            const GLushort c = static_cast<GLushort>((x + 1) * rows1 + (y + 1));
            const GLushort d = static_cast<GLushort>(x * rows1 + (y + 1));
            // Two triangles that share the diagonal from b to d and have the same winding.
            const GLushort tempidx[6] = {a, b, d, b, c, d};
            std::memcpy(&_indices[6 * idx], tempidx, sizeof(tempidx));

            const int l1[4] = {a * 3, b * 3, c * 3, d * 3};
            const Vec3 e(x1, y1, 0), f(x2, y1, 0), g(x2, y2, 0), h(x1, y2, 0);
            const Vec3 l2[4] = {e, f, g, h};
            const int tex1[4] = {a * 2, b * 2, c * 2, d * 2};
            const Vec2 tex2[4] = {Vec2(x1, y1), Vec2(x2, y1), Vec2(x2, y2), Vec2(x1, y2)};
            // An inner vertex belongs to four cells and is written by each of them; the last write
            // stays.
            for (int i = 0; i < 4; ++i) {
                _vertices[l1[i]] = l2[i].x;
                _vertices[l1[i] + 1] = l2[i].y;
                _vertices[l1[i] + 2] = l2[i].z;
                _texCoordinates[tex1[i]] = tex2[i].x / width;
                // The flip mirrors within the content height, but the division is by the full
                // texture height. With content 600 high in a 1024 high texture, y = 150 gives 150
                // / 1024, or 450 / 1024 when flipped.
                _texCoordinates[tex1[i] + 1] = (_isTextureFlipped ? imageH - tex2[i].y : tex2[i].y) / height;
            }
        }
    }
    std::memcpy(_originalVertices, _vertices, numOfPoints * 3 * sizeof(GLfloat));
}

} // namespace kite2d
