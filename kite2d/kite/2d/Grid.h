#pragma once
// The grids behind the grid effects: while a grid is active, the grid node
// that holds it captures its drawing into the grid's texture (beforeDraw /
// afterDraw) and the grid draws that texture back through a mesh that the
// grid actions move every frame.
//
// GridBase holds what all grids share: the size in cells, the texture, the
// capture, the projection switching. Grid3D is a mesh of shared vertices
// (smooth deformations): vertex (i, j) is at index i * (rows + 1) + j, at
// (rect x + i * step x, rect y + j * step y, 0); cell (x, y) owns the six
// indices from 6 * (y * columns + x). TiledGrid3D is one separate quad per
// tile: tile (x, y) at index x * rows + y, its four corners in Quad3 order.
// Texture coordinates are the vertex position over the texture's pixel size
// (y measured from the content's top when the texture is flipped).
//
// Sizes are in cells and must be whole and at least 1 x 1; meshes use 16-bit
// indices, so a Grid3D has at most 65,536 vertices and a TiledGrid3D at most
// 16,384 tiles: larger grids are refused with a log line. Steps and rects
// are in pixels.
//
// Holds one reference on its texture; the mesh arrays are its own. Kite
// thread only; everything that touches GL runs with the context current.

#include "kite/2d/NodeGridEffect.h"
#include "kite/2d/Quad3.h"
#include "kite/base/Director.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"
#include "kite/platform/GL.h"

namespace kite2d {

class GLProgram;
class Grabber;
class Node;
class Texture2D;

class GridBase : public NodeGridEffect {
public:
    // Autoreleased; null when the grid cannot be made.
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    ~GridBase() override;

    // With a new texture of the window's pixel size (raised to powers of
    // two), not flipped.
    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    // False for a size that is not whole, under 1 x 1 or past the mesh's
    // index range, or for no texture; false too when the framebuffer cannot
    // be made (the rest is set up all the same).
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const override { return _active; }
    // Switching off restores the Director's projection.
    void setActive(bool active);

    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }

    const Size& getGridSize() const { return _gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }

    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the value changes.
    void setTextureFlipped(bool flipped);

    // Stores the rect only: the step and the mesh stay.
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    const Rect& getGridRect() const { return _gridRect; }

    Texture2D* getTexture() const { return _texture; }
    Grabber* getGrabber() const { return _grabber; }

    void set2DProjection() override;
    // Before the node's children draw: the 2D projection, a window-sized
    // viewport and the capture. A framebuffer that cannot be drawn into
    // logs once and the children draw as if there were no grid.
    void beforeDraw() override;
    // After they drew: ends the capture, restores the projection and the
    // viewport and draws the mesh. `target` is not used.
    void afterDraw(Node* target) override;

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    // With a reuse count above 0: the current vertices become the original
    // ones, and the count goes down by 1.
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

    // Vertex or tile limit of this kind of grid, for the size check.
    virtual bool fitsIndices(const Size& gridSize) const;

protected:
    GridBase() = default;

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr;
    Vec2 _step;
    Grabber* _grabber = nullptr;
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    Director::Projection _directorProjection = Director::Projection::DEFAULT;
    Rect _gridRect;
    // Set while a capture is under way this frame.
    bool _capturing = false;
    bool _captureFailureLogged = false;
};

class Grid3D : public GridBase {
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    ~Grid3D() override;

    // `pos` holds whole vertex coordinates inside the grid (0 to columns,
    // 0 to rows); a position outside answers zero and is not written.
    Vec3 getVertex(const Vec2& pos) const;
    Vec3 getOriginalVertex(const Vec2& pos) const;
    void setVertex(const Vec2& pos, const Vec3& vertex);

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;
    bool fitsIndices(const Size& gridSize) const override;

    // The raw mesh (3 floats a vertex, 2 a texture coordinate, 6 indices a
    // cell), for tests and tools.
    const GLfloat* vertices() const { return _vertices; }
    const GLfloat* originalVertices() const { return _originalVertices; }
    const GLfloat* texCoordinates() const { return _texCoordinates; }
    const GLushort* indices() const { return _indices; }
    int vertexCount() const;

    void setNeedDepthTestForBlit(bool need) { _needDepthTestForBlit = need; }

protected:
    Grid3D() = default;

    int floatIndexOf(const Vec2& pos) const;

    GLfloat* _texCoordinates = nullptr;
    GLfloat* _vertices = nullptr;
    GLfloat* _originalVertices = nullptr;
    GLushort* _indices = nullptr;
    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    ~TiledGrid3D() override;

    // `pos` holds whole tile coordinates inside the grid; a position outside
    // answers a zero quad and is not written.
    Quad3 getTile(const Vec2& pos) const;
    Quad3 getOriginalTile(const Vec2& pos) const;
    void setTile(const Vec2& pos, const Quad3& quad);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;
    bool fitsIndices(const Size& gridSize) const override;

    const GLfloat* vertices() const { return _vertices; }
    const GLfloat* originalVertices() const { return _originalVertices; }
    const GLfloat* texCoordinates() const { return _texCoordinates; }
    const GLushort* indices() const { return _indices; }
    int tileCount() const;

protected:
    TiledGrid3D() = default;

    int floatIndexOf(const Vec2& pos) const;

    GLfloat* _texCoordinates = nullptr;
    GLfloat* _vertices = nullptr;
    GLfloat* _originalVertices = nullptr;
    GLushort* _indices = nullptr;
};

} // namespace kite2d
