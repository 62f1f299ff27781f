#pragma once
// kite2d::DrawNode: vector shapes (points, lines, circles, curves, filled
// polygons with outlines, thick segments, dots) gathered into three vertex
// buffers and drawn every frame until clear().
//
// Filled shapes go to a triangle buffer drawn with the draw node's program,
// whose texture coordinates mark where a shape's edge runs: nothing is drawn
// where their length exceeds 1, which rounds dots and segment ends. Hairlines
// go to a GL-line buffer drawn glLineWidth wide; points go to a GL-point
// buffer whose vertices carry their own size in pixels (texture u). Colours
// are straight alpha; the programs premultiply them and the node blends with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) by default.
//
// Storage grows (by at least doubling, never shrinking; clear() keeps it) and
// a buffer is uploaded to GL only after it changed. A shape that cannot be
// stored (no memory) or makes no sense (too few points, no segments, a
// polygon outline that turns back on itself) adds nothing.
//
// Positions in points in the node's space. Kite thread only; init, draw and
// the destructor need the GL context current (the GL work of draw happens
// when the renderer runs the node's custom commands).

#include "kite/2d/Node.h"
#include "kite/base/BlendFunc.h"
#include "kite/base/Color.h"
#include "kite/platform/GL.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <cstddef>
#include <type_traits>

namespace kite2d {

class PointArray;

// One draw-node vertex as uploaded to GL: position, colour, texture
// coordinates (attribute locations 0, 1, 2 at offsets 0, 8, 12, stride 20).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "draw-node vertices are 20 bytes");
static_assert(offsetof(V2F_C4B_T2F, colors) == 8 && offsetof(V2F_C4B_T2F, texCoords) == 12,
              "attribute offsets 0, 8, 12");
static_assert(std::is_trivially_copyable<V2F_C4B_T2F>::value, "vertices are moved with realloc");

class DrawNode : public Node {
public:
    static constexpr float DEFAULT_LINE_WIDTH = 2.0f;

    // Autoreleased; null when allocation or init fails. The line width is the
    // one clear() goes back to.
    static DrawNode* create(float defaultLineWidth = DEFAULT_LINE_WIDTH);

    // Frees the storage and the GL buffers (and vertex arrays).
    ~DrawNode() override;

    // The program state, the first storage (512 triangle, 64 point, 256 line
    // vertices) and the GL buffers. False when the storage cannot be had.
    bool init() override;

    // ---- GL points (size in pixels)

    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* positions, unsigned int numberOfPoints, float pointSize, const Color4F& color);

    // ---- GL lines

    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The rectangle with these opposite corners.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    // Lines between consecutive points, and back to the first when closing.
    // Needs 2 points (1 when closing).
    void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    // `segments` chords from `angle` (radians) round, stretched by the
    // scales; with lineToCenter one more line to the centre. Needs a segment.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    // Curves as `segments` straight pieces; 0 segments draw nothing.
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    void drawQuadraticBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                             const Color4F& color) {
        drawQuadBezier(origin, control, destination, segments, color);
    }
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    // Through the control points (null or empty draws nothing).
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);

    // ---- filled shapes (triangles)

    // A round dot of that radius.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A thick segment with round ends: `radius` on each side of the line and
    // beyond both ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // A fan filled from the first vertex, with an outline borderWidth on
    // each side of the edges (mitred corners) when the width and the
    // colour's alpha are above 0. Needs 3 vertices (2 with an outline).
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);

    // Drops every shape (the storage stays) and restores the default line
    // width.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    // Of the GL lines, in pixels.
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    // Vertex counts and capacities of the three buffers, and their contents.
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }
    int getPointVertexCount() const { return _bufferCountGLPoint; }
    int getPointCapacity() const { return _bufferCapacityGLPoint; }
    const V2F_C4B_T2F* getPointVertices() const { return _bufferGLPoint; }
    int getLineVertexCount() const { return _bufferCountGLLine; }
    int getLineCapacity() const { return _bufferCapacityGLLine; }
    const V2F_C4B_T2F* getLineVertices() const { return _bufferGLLine; }

    using Node::draw;
    // Queues a custom command for each non-empty buffer: triangles, points,
    // lines.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The GL work of the three commands (run by the renderer).
    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

protected:
    explicit DrawNode(float defaultLineWidth = DEFAULT_LINE_WIDTH);

    // Room for n more vertices; false (nothing changed) without memory.
    bool ensureCapacity(int count);
    bool ensureCapacityGLPoint(int count);
    bool ensureCapacityGLLine(int count);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _vaoGLPoint = 0;
    GLuint _vboGLPoint = 0;
    GLuint _vaoGLLine = 0;
    GLuint _vboGLLine = 0;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;

    int _bufferCapacityGLPoint = 0;
    int _bufferCountGLPoint = 0;
    V2F_C4B_T2F* _bufferGLPoint = nullptr;

    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;

    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;

    float _lineWidth;
    float _defaultLineWidth;

private:
    // Whether the vertex arrays were made (the configuration's answer at
    // init, kept so the destructor deletes what init made).
    bool _usesVAO = false;

    DrawNode(const DrawNode&) = delete;
    DrawNode& operator=(const DrawNode&) = delete;
};

} // namespace kite2d
