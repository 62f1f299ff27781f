#pragma once
// kite2d::AutoPolygon: makes the PolygonInfo of an image's solid pixels, so a
// sprite draws only what is visible. The outline of the pixels whose alpha is
// above a threshold is traced (marching squares), simplified
// (Ramer-Douglas-Peucker), grown by a margin (clipper's offset, then cut to
// the rectangle) and triangulated (GEOS's constrained Delaunay
// triangulation of the outline, no vertices added); texture coordinates are
// taken from the image's size.
//
// Images are read as RGBA: RGB, greyscale and greyscale-with-alpha pixels are
// converted (no alpha means every pixel is solid); other formats (packed
// 16-bit, compressed) are refused with a log line, and a refused or missing
// image gives an empty PolygonInfo. Rectangles are in points (the Director's
// content scale factor at construction turns them into pixels) and are cut to
// the image; Rect::ZERO means the whole image.
//
// Kite thread only.

#include "kite/2d/PolygonInfo.h"
#include "kite/math/Rect.h"
#include "kite/math/Vec2.h"

#include <string>
#include <vector>

namespace kite2d {

class Image;

class AutoPolygon {
public:
    // Loads `filename` through FileUtils' search paths.
    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // AutoPolygon(filename).generateTriangles(rect, epsilon, threshold).
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO, float epsilon = 2.0f,
                                       float threshold = 0.05f);

    // The mesh of the solid pixels inside `rect`: epsilon (points) is both the
    // simplification tolerance and the margin; threshold is an alpha (0 to
    // 255). The result owns its arrays; rect is the pixel rectangle used and
    // filename the image's. Empty (with a log line) when nothing is solid.
    PolygonInfo generateTriangles(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f);

    // Whether an image was loaded and can be read as RGBA.
    bool isValid() const { return _data != nullptr; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

    // The steps of generateTriangles. Outlines are in points, y upwards,
    // relative to the rectangle; rectangles here are real (pixels, clamped).
    std::vector<Vec2> trace(const Rect& rect, float threshold = 0.0f);
    std::vector<Vec2> reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon = 2.0f);
    std::vector<Vec2> expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    // Arrays allocated with new[]: the caller owns them (a PolygonInfo does).
    TrianglesCommand::Triangles triangulate(const std::vector<Vec2>& points);
    void calculateUV(const Rect& rect, V3F_C4B_T2F* verts, int count) const;
    // Points to pixels, cut to the image; an empty rectangle when nothing is left.
    Rect getRealRect(const Rect& rect) const;

    // The grid point just below the first solid pixel, row by row; the far
    // corner of the rectangle when none is.
    Vec2 findFirstNoneTransparentPixel(const Rect& rect, float threshold);
    std::vector<Vec2> marchSquare(const Rect& rect, const Vec2& start, float threshold);
    unsigned int getSquareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold);
    unsigned char getAlphaByIndex(unsigned int i) const;
    unsigned char getAlphaByPos(const Vec2& pos) const;
    std::vector<Vec2> rdp(const std::vector<Vec2>& v, float optimization);
    static float perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end);

private:
    // The constrained Delaunay triangles of the ring (at least 3 points,
    // without repeats), three counter-clockwise corners each, appended to
    // `corners`; false, with a log line, when GEOS cannot make them.
    bool constrainedDelaunay(const std::vector<Vec2>& ring, std::vector<Vec2>& corners) const;

    Image* _image = nullptr;
    const unsigned char* _data = nullptr; // RGBA, 4 bytes a pixel; null when refused
    std::vector<unsigned char> _converted; // the RGBA copy of a non-RGBA image
    std::string _filename;
    unsigned int _width = 0;
    unsigned int _height = 0;
    float _scaleFactor = 1.0f;
};

} // namespace kite2d
