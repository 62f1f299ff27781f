/*
 * Draws points, lines, polygons, circles and curves with GL from vertex arrays in ordinary memory.
 * A public call checks its input, fills or borrows an array, then passes through prepare, which
 * binds the program and sets colour and attribute pointer, and drawArrays, which issues the draw
 * and counts it. Curve calls have drawcurves fill a temporary buffer first. Program, uniform
 * locations, colour and point size live in one shared state, so a setting lasts until it is
 * changed. The array must stay alive until drawArrays returns, because GL reads it through the
 * pointer.
 */
#include "kite/2d/DrawPrimitives.h"

#include "kite/2d/DrawCurves.h"
#include "kite/2d/PointArray.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"

#include <cstdlib>
#include <limits>

namespace kite2d {
namespace DrawPrimitives {

namespace {

// One copy for the process; kite thread only.
struct SharedState {
    // True only while `program` holds a retained program and both locations were read from it.
    bool initialized = false;
    GLProgram* program = nullptr;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    Color4F color{1.0f, 1.0f, 1.0f, 1.0f};
    float pointSize = 1.0f;
};

// Built on the first call, so other static objects may use it at any point of start-up.
SharedState& shared() {
    static SharedState state;
    return state;
}

void lazyInit() {
    SharedState& s = shared();
    if (s.initialized)
        return;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // Without the program nothing can draw; the next call tries again.
    if (program == nullptr)
        return;
    // This reference is the one free() gives back.
    program->retain();
    s.program = program;
    s.colorLocation = program->getUniformLocation("u_color");
    s.pointSizeLocation = program->getUniformLocation("u_pointSize");
    s.initialized = true;
}

// The common start of every draw; false when nothing can be drawn.
bool prepare(const Vec2* vertices, const Color4F& color) {
    lazyInit();
    SharedState& s = shared();
    // The order matters: `program` is non-null only once `initialized` is true.
    if (!s.initialized || !s.program->use())
        return false;
    s.program->setUniformsForBuiltins();
    // Four floats are read starting at r, so Color4F must keep r, g, b and a adjacent and in that
    // order.
    s.program->setUniformLocationWith4fv(s.colorLocation, &color.r, 1);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // Client-side points: no buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed, so a Vec2 must be exactly two floats. Only the address is
    // stored here; the points are read at the draw.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    return true;
}

// The cast is lossless only because callers have checked the count, through fitsCount or by
// getting a PointBuffer.
void drawArrays(GLenum mode, unsigned int count) {
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    addDrawnBatchesAndVertices(1, count);
}

// Draw calls take GLsizei counts.
bool fitsCount(size_t count) { return count <= static_cast<size_t>(std::numeric_limits<GLsizei>::max()); }

// A zeroed temporary array of `count` points; null when it cannot be had.
struct PointBuffer {
    explicit PointBuffer(size_t count) {
        // The division keeps count * sizeof(Vec2) from overflowing. A refused count leaves
        // `points` null, just as a failed calloc does.
        if (count > 0 && fitsCount(count) && count <= std::numeric_limits<size_t>::max() / sizeof(Vec2))
            points = static_cast<Vec2*>(std::calloc(count, sizeof(Vec2)));
    }
    // The std:: is needed: a bare free would find DrawPrimitives::free, which takes no argument.
    ~PointBuffer() { std::free(points); }
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    Vec2* points = nullptr;
};

} // namespace

void init() { lazyInit(); }

// Colour and point size survive. Clearing `initialized` makes lazyInit fetch the program and its
// locations again.
void free() {
    SharedState& s = shared();
    if (s.program)
        s.program->release();
    s.program = nullptr;
    s.initialized = false;
}

void setDrawColor4F(float r, float g, float b, float a) { shared().color = Color4F(r, g, b, a); }

// Maps 0..255 to 0..1: 255 gives 1.0 and 51 gives 0.2.
void setDrawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    shared().color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The product is stored, so size 4 at factor 2 is kept as 8, and a later change of the factor has
// no effect until this is called again.
void setPointSize(float pointSize) {
    Director* director = Director::getInstance();
    shared().pointSize = pointSize * (director ? director->getContentScaleFactor() : 1.0f);
}

void drawPoint(const Vec2& point) { drawPoints(&point, 1); }

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
    if (points == nullptr || numberOfPoints == 0 || !fitsCount(numberOfPoints))
        return;
    if (!prepare(points, shared().color))
        return;
    // Set after prepare, which has put the program in use and guarantees that it is not null.
    shared().program->setUniformLocationWith1f(shared().pointSizeLocation, shared().pointSize);
    drawArrays(GL_POINTS, numberOfPoints);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    const Vec2 vertices[2] = {origin, destination};
    if (prepare(vertices, shared().color))
        drawArrays(GL_LINES, 2);
}

// Each side is a draw of its own, so one rectangle counts as four batches of two vertices.
void drawRect(Vec2 origin, Vec2 destination) {
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    // The corners go round the edge, so the fan makes triangles 0-1-2 and 0-2-3. Swapping two
    // neighbours would fold the shape over itself.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

// Every triangle of the fan shares poli[0], so the fill matches the outline for convex shapes, but
// not for every concave one.
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color) {
    if (poli == nullptr || numberOfPoints == 0 || !fitsCount(numberOfPoints))
        return;
    if (prepare(poli, color))
        drawArrays(GL_TRIANGLE_FAN, numberOfPoints);
}

void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon) {
    if (poli == nullptr || numberOfPoints == 0 || !fitsCount(numberOfPoints))
        return;
    if (prepare(poli, shared().color))
        drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, numberOfPoints);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    // No segment would divide the turn by zero.
    if (segments == 0)
        return;
    // Room for segments + 1 rim points and the centre. Widening first matters where size_t is
    // 64-bit: the largest 32-bit value plus 2 would wrap to 1.
    PointBuffer buffer(size_t{segments} + 2);
    if (buffer.points == nullptr)
        return;
    drawcurves::circle(buffer.points, center, radius, angle, segments, scaleX, scaleY);
    // With 4 segments the buffer holds 6 points: 5 are drawn for the rim alone, and the sixth adds
    // the line to the centre.
    if (prepare(buffer.points, shared().color))
        drawArrays(GL_LINE_STRIP, segments + 1 + (drawLineToCenter ? 1 : 0));
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY) {
    if (segments == 0)
        return;
    // Sized as in drawCircle, since the same helper fills it, although the last point is not
    // drawn.
    PointBuffer buffer(size_t{segments} + 2);
    if (buffer.points == nullptr)
        return;
    drawcurves::circle(buffer.points, center, radius, angle, segments, scaleX, scaleY);
    // The fan starts on the rim: the centre point is not part of it.
    if (prepare(buffer.points, shared().color))
        drawArrays(GL_TRIANGLE_FAN, segments + 1);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    if (segments == 0)
        return;
    // A strip of n pieces has n + 1 ends: 10 segments need 11 points.
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::quadBezier(buffer.points, origin, control, destination, segments);
    if (prepare(buffer.points, shared().color))
        drawArrays(GL_LINE_STRIP, segments + 1);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    if (segments == 0)
        return;
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::cubicBezier(buffer.points, origin, control1, control2, destination, segments);
    if (prepare(buffer.points, shared().color))
        drawArrays(GL_LINE_STRIP, segments + 1);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
    if (config == nullptr || config->count() <= 0 || segments == 0)
        return;
    // `segments` covers the whole curve, not each span between control points, so the size does
    // not depend on the config's count.
    PointBuffer buffer(size_t{segments} + 1);
    if (buffer.points == nullptr)
        return;
    drawcurves::cardinalSpline(buffer.points, *config, tension, segments);
    if (prepare(buffer.points, shared().color))
        drawArrays(GL_LINE_STRIP, segments + 1);
}

void drawCatmullRom(PointArray* points, unsigned int segments) { drawCardinalSpline(points, 0.5f, segments); }

} // namespace DrawPrimitives
} // namespace kite2d
