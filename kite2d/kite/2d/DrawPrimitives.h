#pragma once
// kite2d::DrawPrimitives: immediate-mode drawing. Each call draws at once
// with one shared program (ShaderPosition_uColor) that takes a uniform
// colour, from a client-side array of points, with the Director's current
// model-view and projection matrices. Meant for code running inside its own
// custom render command, where the model-view stack holds the transform to
// draw with.
//
// The program is fetched from the program cache on first use and kept
// (retained) until free(); the Director calls free when it goes. A call
// whose program is missing, or whose points cannot be had, draws nothing.
//
// Positions in points. Kite thread only, with the GL context current.

#include "kite/base/Color.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class PointArray;

namespace DrawPrimitives {

// Fetches the program now (every drawing call does it first).
void init();
// Releases the program; the next drawing call fetches it again.
void free();

// The colour of later points, lines and outlines (default opaque white).
void setDrawColor4F(float r, float g, float b, float a);
void setDrawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// In points: times the Director's content scale factor, read now.
void setPointSize(float pointSize);

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
// The rectangle with these opposite corners, as four lines.
void drawRect(Vec2 origin, Vec2 destination);
// Filled in `color`; the draw colour is neither used nor changed.
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color);
// A line loop when closed, else a strip.
void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon);
// `segments` chords from `angle` (radians) round, stretched by the scales;
// with lineToCenter one more line to the centre. 0 segments draw nothing.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
// A fan over the same rim points, in the draw colour.
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
// Curves as `segments` straight pieces; 0 segments draw nothing.
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
// Through the control points, as DrawNode computes them (null or empty
// draws nothing).
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

} // namespace DrawPrimitives
} // namespace kite2d
