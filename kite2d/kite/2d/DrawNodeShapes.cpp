// The draw node's shapes: the vertices each adds to which buffer.
#include "kite/2d/DrawNode.h"

#include "kite/2d/DrawCurves.h"
#include "kite/2d/PointArray.h"

#include <cfloat>
#include <cstdlib>
#include <limits>

namespace kite2d {

namespace {

// The default texture coordinates (0, 0) have length 0, well inside the limit of 1, so shapes that
// leave them out are filled right up to their edges.
V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, float u = 0.0f, float v = 0.0f) {
    V2F_C4B_T2F result;
    result.vertices = position;
    result.colors = color;
    result.texCoords.u = u;
    result.texCoords.v = v;
    return result;
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoords) {
    return vertex(position, color, texCoords.x, texCoords.y);
}

// Takes its argument by value, so the caller's vector keeps its length.
Vec2 normalized(Vec2 v) {
    v.normalize();
    return v;
}

// The unit normal to the left of a → b.
Vec2 leftNormal(const Vec2& a, const Vec2& b) { return normalized(Vec2(-(b.y - a.y), b.x - a.x)); }

// A temporary array of `count` points; null when it cannot be had.
struct PointBuffer {
    explicit PointBuffer(size_t count) {
        // A zero count, or one whose byte size would overflow size_t, leaves the pointer null, so
        // callers need a single null test for these and for failed allocation.
        if (count > 0 && count <= std::numeric_limits<size_t>::max() / sizeof(Vec2))
            points = static_cast<Vec2*>(std::calloc(count, sizeof(Vec2)));
    }
    ~PointBuffer() { std::free(points); }
    // A copy would free the same block a second time.
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    Vec2* points = nullptr;
};

// Vertex counts are ints; a shape larger than that is not drawn.
bool fitsVertexCount(size_t count) { return count <= static_cast<size_t>(std::numeric_limits<int>::max() / 4); }

} // namespace

// ---- GL points

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
    // Reserving comes before indexing the storage, here and in the other shapes, because growing
    // can move the block.
    if (!ensureCapacityGLPoint(1))
        return;
    _bufferGLPoint[_bufferCountGLPoint++] = vertex(position, Color4B(color), pointSize, 0.0f);
    _dirtyGLPoint = true;
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int numberOfPoints, const Color4F& color) {
    drawPoints(positions, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int numberOfPoints, float pointSize, const Color4F& color) {
    // The range test has to come before the cast: a count above INT_MAX would not survive the
    // conversion to int.
    if (positions == nullptr || numberOfPoints == 0 || !fitsVertexCount(numberOfPoints) ||
        !ensureCapacityGLPoint(static_cast<int>(numberOfPoints)))
        return;
    const Color4B color4B(color);
    V2F_C4B_T2F* out = _bufferGLPoint + _bufferCountGLPoint;
    for (unsigned int i = 0; i < numberOfPoints; ++i)
        out[i] = vertex(positions[i], color4B, pointSize, 0.0f);
    // The count moves on once the vertices are written, in one step for the whole batch.
    _bufferCountGLPoint += static_cast<int>(numberOfPoints);
    _dirtyGLPoint = true;
}

// ---- GL lines

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Room for both ends is reserved together, so the buffer holds whole pairs, as GL_LINES needs.
    if (!ensureCapacityGLLine(2))
        return;
    const Color4B color4B(color);
    _bufferGLLine[_bufferCountGLLine++] = vertex(origin, color4B);
    _bufferGLLine[_bufferCountGLLine++] = vertex(destination, color4B);
    _dirtyGLLine = true;
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Goes round the corners in order: from (0, 0) to (4, 2) the lines run to (4, 0), (4, 2), (0,
    // 2) and back to (0, 0), 8 vertices in all.
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color) {
    // An open line of one point would make a negative count.
    if (points == nullptr || numberOfPoints == 0 || (!closePolygon && numberOfPoints < 2))
        return;
    // Each line stores both its ends, so inner points appear twice: 4 points give 8 vertices
    // closed and 6 open. A single closed point gives 2, a line from the point to itself.
    const size_t vertexCount = closePolygon ? 2 * size_t{numberOfPoints} : 2 * (size_t{numberOfPoints} - 1);
    if (!fitsVertexCount(vertexCount) || !ensureCapacityGLLine(static_cast<int>(vertexCount)))
        return;

    const Color4B color4B(color);
    V2F_C4B_T2F* out = _bufferGLLine + _bufferCountGLLine;
    for (unsigned int i = 0; i + 1 < numberOfPoints; ++i) {
        *out++ = vertex(points[i], color4B);
        *out++ = vertex(points[i + 1], color4B);
    }
    if (closePolygon) {
        *out++ = vertex(points[numberOfPoints - 1], color4B);
        *out++ = vertex(points[0], color4B);
    }
    _bufferCountGLLine += static_cast<int>(vertexCount);
    _dirtyGLLine = true;
}

// Samples the rim into a temporary array and hands it to drawPoly as a closed line. With 4
// segments that is 5 points, the last repeating the first, so the closing line has practically no
// length. With the centre it is 6 points: one line runs from the rim to the centre and the closing
// line runs back along the same radius.
void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    // No segment would divide the turn by zero.
    if (segments == 0 || !fitsVertexCount(size_t{segments} + 2))
        return;
    // Freed by its destructor on each way out, which is possible because drawPoly copies the
    // points into the line buffer before returning.
    PointBuffer buffer(size_t{segments} + 2);
    if (buffer.points == nullptr)
        return;
    drawcurves::circle(buffer.points, center, radius, angle, segments, scaleX, scaleY);
    // The centre is already after the rim.
    drawPoly(buffer.points, segments + (drawLineToCenter ? 2 : 1), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                              const Color4F& color) {
    if (segments == 0 || !fitsVertexCount(size_t{segments} + 1))
        return;
    // One more point than segments, since both ends of the curve are stored; 10 segments make 11
    // points and 20 line vertices.
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::quadBezier(buffer.points, origin, control, destination, segments);
    drawPoly(buffer.points, segments + 1, false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                               unsigned int segments, const Color4F& color) {
    if (segments == 0 || !fitsVertexCount(size_t{segments} + 1))
        return;
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::cubicBezier(buffer.points, origin, control1, control2, destination, segments);
    // Left open, otherwise a straight line would join the destination back to the origin.
    drawPoly(buffer.points, segments + 1, false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color) {
    // No control point would divide by zero (and read an empty array); no
    // segment would make 0 / 0 steps.
    if (config == nullptr || config->count() <= 0 || segments == 0 || !fitsVertexCount(size_t{segments} + 1))
        return;
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::cardinalSpline(buffer.points, *config, tension, segments);
    drawPoly(buffer.points, segments + 1, false, color);
}

// A cardinal spline with its tension fixed at 0.5; the null, empty and zero-segment cases are
// turned away there.
void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
    drawCardinalSpline(points, 0.5f, segments, color);
}

// ---- triangles

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    // A square of two triangles, whatever the radius; the round shape comes from the texture
    // coordinates alone.
    if (!ensureCapacity(6))
        return;
    const Color4B color4B(color);
    // The texture coordinates run from -1 to 1 across the square, so their length is the distance
    // from the centre in radii. At (0.6, 0.6) it is about 0.85 and the pixel is drawn; at (0.8,
    // 0.8) it is about 1.13 and it is not.
    const V2F_C4B_T2F a = vertex(Vec2(position.x - radius, position.y - radius), color4B, -1.0f, -1.0f);
    const V2F_C4B_T2F b = vertex(Vec2(position.x - radius, position.y + radius), color4B, -1.0f, 1.0f);
    const V2F_C4B_T2F c = vertex(Vec2(position.x + radius, position.y + radius), color4B, 1.0f, 1.0f);
    const V2F_C4B_T2F d = vertex(Vec2(position.x + radius, position.y - radius), color4B, 1.0f, -1.0f);
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    // The triangles a b c and a c d share the diagonal from a to c, covering the square without
    // overlap.
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = a;
    out[4] = c;
    out[5] = d;
    _bufferCount += 6;
    _dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // Six triangles: two for each cap and two for the body between them.
    if (!ensureCapacity(18))
        return;
    const Color4B color4B(color);
    const Vec2& a = from;
    const Vec2& b = to;
    // From (0, 0) to (10, 0) the normal n is (0, 1) and t below is (-1, 0).
    const Vec2 n = leftNormal(a, b);
    // Along the segment, from b back towards a.
    const Vec2 t(-n.y, n.x);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    // p0 to p3 surround b and p4 to p7 surround a. For that same segment with radius 2, p0 is (12,
    // -2), p1 (12, 2), p2 (10, -2), p3 (10, 2), p4 (0, -2), p5 (0, 2), p6 (-2, -2) and p7 (-2, 2).
    const Vec2 p0 = b - (nw + tw);
    const Vec2 p1 = b + (nw - tw);
    const Vec2 p2 = b - nw;
    const Vec2 p3 = b + nw;
    const Vec2 p4 = a - nw;
    const Vec2 p5 = a + nw;
    const Vec2 p6 = a - (nw - tw);
    const Vec2 p7 = a + (nw + tw);

    // Each vertex's texture coordinate is its offset from the nearer end divided by the radius.
    // The outer cap corners get length 1.41, so the caps are cut to half circles, while across the
    // body the length runs from 1 through 0 to 1 and nothing is cut.
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    // The cap beyond b, the body, the cap beyond a.
    *out++ = vertex(p0, color4B, -(n + t));
    *out++ = vertex(p1, color4B, n - t);
    *out++ = vertex(p2, color4B, -n);

    *out++ = vertex(p3, color4B, n);
    *out++ = vertex(p1, color4B, n - t);
    *out++ = vertex(p2, color4B, -n);

    *out++ = vertex(p3, color4B, n);
    *out++ = vertex(p4, color4B, -n);
    *out++ = vertex(p2, color4B, -n);

    *out++ = vertex(p3, color4B, n);
    *out++ = vertex(p4, color4B, -n);
    *out++ = vertex(p5, color4B, n);

    *out++ = vertex(p6, color4B, t - n);
    *out++ = vertex(p4, color4B, -n);
    *out++ = vertex(p5, color4B, n);

    *out++ = vertex(p6, color4B, t - n);
    *out++ = vertex(p7, color4B, t + n);
    *out++ = vertex(p5, color4B, n);

    _bufferCount += 18;
    _dirty = true;
}

// The corners keep the order they are given in, and no texture coordinates are passed, so the
// edges are not rounded.
void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    if (!ensureCapacity(3))
        return;
    const Color4B color4B(color);
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    out[0] = vertex(p1, color4B);
    out[1] = vertex(p2, color4B);
    out[2] = vertex(p3, color4B);
    _bufferCount += 3;
    _dirty = true;
}

// Works out the mitred corners first, then reserves room for fill and border together, then writes
// both, so a refused outline leaves out the fill too. The fan covers the polygon correctly when
// each part of it can be seen in a straight line from the first vertex, as in a convex one.
void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // A zero width or a fully transparent border skips the corner work and the border triangles
    // altogether.
    const bool outline = borderWidth > 0.0f && borderColor.a > 0.0f;
    // Fewer vertices would make a negative count.
    if (verts == nullptr || count < (outline ? 2 : 3) || !fitsVertexCount(9 * static_cast<size_t>(count)))
        return;

    // Computed once for each vertex, because a corner is shared by the two edges that meet there
    // and both must use the same offset to join without a gap.
    struct ExtrudeVertex {
        Vec2 offset; // the mitred corner direction
        Vec2 normal; // of the edge leaving the vertex
    };
    // Stays null without an outline; free accepts null, so the failure path further down serves
    // both cases.
    ExtrudeVertex* extrude = nullptr;
    if (outline) {
        extrude = static_cast<ExtrudeVertex*>(std::malloc(sizeof(ExtrudeVertex) * static_cast<size_t>(count)));
        if (extrude == nullptr)
            return;
        for (int i = 0; i < count; ++i) {
            // count is added before the remainder because -1 % count is -1 in C++; with 4
            // vertices, i = 0 gives 3, the last one.
            const Vec2& a = verts[(i - 1 + count) % count];
            const Vec2& b = verts[i];
            const Vec2& c = verts[(i + 1) % count];
            const Vec2 n1 = leftNormal(a, b);
            const Vec2 n2 = leftNormal(b, c);
            // One plus the cosine of the angle between the two edges: 2 when they run straight on,
            // 1 at a right angle, near 0 when the second turns back.
            const float turn = n1.dot(n2) + 1.0f;
            // An edge that turns straight back (a two-point outline always
            // does) has no mitre: the offset would divide by zero.
            if (turn <= FLT_EPSILON) {
                std::free(extrude);
                return;
            }
            // Dividing by turn makes the offset reach exactly 1 along both normals, so the border
            // keeps its width on either edge. At a right angle the offset is n1 + n2, 1.41 long;
            // sharper corners reach further out.
            extrude[i].offset = (n1 + n2) * (1.0f / turn);
            extrude[i].normal = n2;
        }
    }

    // The fan takes count - 2 triangles and the border 2 for each edge. A square needs 2 triangles
    // or 6 vertices without an outline, 10 or 30 with one; the 9 * count tested above is an upper
    // bound for both.
    const int triangleCount = outline ? 3 * count - 2 : count - 2;
    const int vertexCount = 3 * triangleCount;
    if (!ensureCapacity(vertexCount)) {
        std::free(extrude);
        return;
    }

    // Taken after the reservation, which may have moved the storage.
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    const Color4B fill(fillColor);
    for (int i = 0; i < count - 2; ++i) {
        *out++ = vertex(verts[0], fill);
        *out++ = vertex(verts[i + 1], fill);
        *out++ = vertex(verts[i + 2], fill);
    }

    if (outline) {
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            // Wraps round, so the last edge runs back to vertex 0.
            const int j = (i + 1) % count;
            // Both ends use this edge's own normal, so the texture coordinate runs from -n0 to n0
            // across the border and its length stays within 1. The mitred corners are therefore
            // not rounded off.
            const Vec2& n0 = extrude[i].normal;
            // Which side really lies within the polygon depends on its winding, since the normals
            // point left of each edge. Both sides are drawn alike, so either winding gives the
            // same border.
            const Vec2 inner0 = verts[i] - extrude[i].offset * borderWidth;
            const Vec2 inner1 = verts[j] - extrude[j].offset * borderWidth;
            const Vec2 outer0 = verts[i] + extrude[i].offset * borderWidth;
            const Vec2 outer1 = verts[j] + extrude[j].offset * borderWidth;
            *out++ = vertex(inner0, border, -n0);
            *out++ = vertex(inner1, border, -n0);
            *out++ = vertex(outer1, border, n0);
            *out++ = vertex(inner0, border, -n0);
            *out++ = vertex(outer0, border, n0);
            *out++ = vertex(outer1, border, n0);
        }
        std::free(extrude);
    }

    // Must equal the number of vertices written above, or later shapes would overwrite some of
    // these or leave a gap.
    _bufferCount += vertexCount;
    _dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Listed going round the rectangle; a crossed order would make the fan's two triangles
    // overlap.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(vertices, 4, color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color) {
    // Such a count would not fit the int that drawPolygon takes; null pointers and counts below 3
    // are turned away there.
    if (numberOfPoints > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        return;
    drawPolygon(points, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
    // Fewer than three segments make no polygon (and 0 would divide by zero).
    if (segments < 3 || !fitsVertexCount(size_t{segments}))
        return;
    // The circle function writes segments + 2 points, so the array has to hold them all although
    // the polygon reads fewer. With 6 segments, 8 points are written, 6 are used and the fan has 4
    // triangles.
    PointBuffer buffer(size_t{segments} + 2);
    if (buffer.points == nullptr)
        return;
    // The rim without its repeated first point and the centre.
    drawcurves::circle(buffer.points, center, radius, angle, segments, scaleX, scaleY);
    drawPolygon(buffer.points, static_cast<int>(segments), color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    // Equal scales of 1 leave the circle unstretched.
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

} // namespace kite2d
