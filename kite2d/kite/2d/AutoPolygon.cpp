/*
 * Turns the opaque part of an image into a triangle mesh that follows its outline. The constructor
 * loads the image and provides its pixels as RGBA; generateTriangles then fits the rectangle to
 * the image, traces the outline, simplifies it, grows it again, triangulates it and sets the
 * texture coordinates. Pixel positions have y pointing down, while the outline and the mesh are in
 * points, relative to the rectangle, with y pointing up. A stage that fails logs a line and mostly
 * returns an empty result, which the later stages pass on, so the caller gets a PolygonInfo
 * without triangles.
 */
#include "kite/2d/AutoPolygon.h"

#include "kite/base/Color.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/platform/Image.h"

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

namespace kite2d {

namespace {

// Clipper works on integers: points are scaled by this before offsetting.
constexpr float kFixedPoint = 10.0f;

// Twice the signed area of the triangle a, b, c: positive when it runs counter-clockwise with y
// up, 0 when the points lie on a line. For (0,0), (1,0), (0,1) it is 1. The differences are taken
// in double to lose less precision than in float.
double cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// A GEOS context of its own for one triangulation; GEOS reports its errors
// through the handler, and the first one is kept for the log line.
class GeosContext {
public:
    // The handler is given the address of _error, which is constructed by the time this body runs.
    GeosContext() : _handle(GEOS_init_r()) {
        if (_handle)
            GEOSContext_setErrorMessageHandler_r(_handle, &GeosContext::onError, &_error);
    }
    ~GeosContext() {
        if (_handle)
            GEOS_finish_r(_handle);
    }
    // A copy would finish the same handle twice, and the handler would still write to the first
    // object's string.
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GEOSContextHandle_t handle() const { return _handle; }
    const std::string& error() const { return _error; }

private:
    static void onError(const char* message, void* userdata) {
        auto* error = static_cast<std::string*>(userdata);
        if (error->empty() && message)
            *error = message;
    }
    GEOSContextHandle_t _handle;
    std::string _error;
};

// Owns one GEOS geometry of a context.
struct GeosGeometry {
    // The context has to outlive the geometry, since the destructor uses it; declare the context
    // first, so that it is destroyed last.
    GEOSContextHandle_t handle;
    GEOSGeometry* geometry;
    ~GeosGeometry() {
        if (geometry)
            GEOSGeom_destroy_r(handle, geometry);
    }
};

// Walks the tree until it meets a contour that is not a hole and has at least three points. Holes
// and further separate pieces are ignored. The node belongs to the tree and is valid only as long
// as the tree is.
const ClipperLib::PolyNode* firstOuter(const ClipperLib::PolyTree& tree) {
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
        if (!node->IsHole() && node->Contour.size() >= 3)
            return node;
    return nullptr;
}

} // namespace

AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename) {
    Director* director = Director::getInstance();
    _scaleFactor = director ? director->getContentScaleFactor() : 1.0f;
    // Written as a negation so that a NaN is replaced too; the factor is later used as a divisor.
    if (!(_scaleFactor > 0.0f))
        _scaleFactor = 1.0f;

    _image = new Image();
    if (!_image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load the image %s", filename.c_str());
        return;
    }
    const int w = _image->getWidth();
    const int h = _image->getHeight();
    const unsigned char* src = _image->getData();
    if (w <= 0 || h <= 0 || !src || _image->isCompressed()) {
        log("AUTOPOLYGON: the image %s has no pixels that can be read", filename.c_str());
        return;
    }
    const size_t pixels = size_t(w) * size_t(h);
    // The length is signed, so it is tested for a negative value before the conversion to size_t,
    // which would turn that into a huge number. An RGB image of 10 x 10 pixels needs 300 bytes.
    const ssize_t len = _image->getDataLen();
    // Every alpha read takes the fourth byte of a pixel, so other layouts are
    // copied into RGBA first.
    size_t bytesPerPixel = 0;
    switch (_image->getRenderFormat()) {
    case TexturePixelFormat::RGBA8888: bytesPerPixel = 4; break;
    case TexturePixelFormat::RGB888: bytesPerPixel = 3; break;
    case TexturePixelFormat::AI88: bytesPerPixel = 2; break;
    case TexturePixelFormat::I8: bytesPerPixel = 1; break;
    default: log("AUTOPOLYGON: the image %s is not RGBA, RGB or greyscale and is refused", filename.c_str()); return;
    }
    if (len < 0 || size_t(len) < pixels * bytesPerPixel) {
        log("AUTOPOLYGON: the image %s holds fewer bytes than its size", filename.c_str());
        return;
    }
    if (bytesPerPixel == 4) {
        // Points into the pixels of _image, which is why the image is kept until the destructor.
        _data = src;
    } else {
        _converted.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned char* s = src + i * bytesPerPixel;
            unsigned char* d = &_converted[i * 4];
            switch (bytesPerPixel) {
            // Formats without alpha become fully opaque, so with a threshold below 255 the whole
            // rectangle counts as solid. In the two-byte format the first byte is the grey value
            // and the second the alpha.
            case 3: d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; break;
            case 2: d[0] = d[1] = d[2] = s[0], d[3] = s[1]; break;
            default: d[0] = d[1] = d[2] = s[0], d[3] = 255; break;
            }
        }
        _data = _converted.data();
    }
    _width = unsigned(w);
    _height = unsigned(h);
}

AutoPolygon::~AutoPolygon() {
    if (_image)
        _image->release();
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold) {
    // The image is dropped on return; the mesh does not depend on it, as its vertices and indices
    // are arrays of their own.
    AutoPolygon ap(filename);
    return ap.generateTriangles(rect, epsilon, threshold);
}

PolygonInfo AutoPolygon::generateTriangles(const Rect& rect, float epsilon, float threshold) {
    PolygonInfo info;
    info.filename = _filename;
    // Set only when the constructor got through all its checks, so this one test covers every way
    // loading can fail.
    if (!_data) {
        log("AUTOPOLYGON: no image to generate triangles from for %s", _filename.c_str());
        return info;
    }
    const Rect realRect = getRealRect(rect);
    // Stored in whole pixels after clipping, not in the points that were passed in.
    info.rect = realRect;
    if (realRect.size.width <= 0 || realRect.size.height <= 0) {
        log("AUTOPOLYGON: the rectangle lies outside the image %s", _filename.c_str());
        return info;
    }
    std::vector<Vec2> points = trace(realRect, threshold);
    points = reduce(points, realRect, epsilon);
    points = expand(points, realRect, epsilon);
    TrianglesCommand::Triangles tris = triangulate(points);
    calculateUV(realRect, tris.verts, tris.vertCount);
    info.triangles = tris;
    // Hands the arrays allocated in triangulate over to the info.
    info.isVertsOwner = true;
    return info;
}

// Converts a rectangle in points to pixels and clips it to the image; Rect::ZERO stands for the
// whole image. With a scale factor of 2, (10, 10, 20, 20) becomes (20, 20, 40, 40) if the image is
// large enough.
Rect AutoPolygon::getRealRect(const Rect& rect) const {
    Rect real = rect;
    if (rect.equals(Rect::ZERO)) {
        real = Rect(0, 0, float(_width), float(_height));
    } else {
        real.origin.x *= _scaleFactor;
        real.origin.y *= _scaleFactor;
        real.size.width *= _scaleFactor;
        real.size.height *= _scaleFactor;
    }
    // Whole pixels inside the image: every read below stays in the pixels.
    const double x0 = std::max(0.0, std::floor(double(real.origin.x)));
    const double y0 = std::max(0.0, std::floor(double(real.origin.y)));
    // The far edge is measured from the origin before clipping, so the part outside is cut off and
    // the rectangle is not shifted: an origin of -5 with a width of 20 gives 0 to 15.
    const double x1 = std::min(double(_width), std::floor(double(real.origin.x) + real.size.width));
    const double y1 = std::min(double(_height), std::floor(double(real.origin.y) + real.size.height));
    if (!(x1 > x0) || !(y1 > y0))
        return Rect(float(std::min(x0, double(_width))), float(std::min(y0, double(_height))), 0, 0);
    return Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
}

std::vector<Vec2> AutoPolygon::trace(const Rect& rect, float threshold) {
    const Vec2 first = findFirstNoneTransparentPixel(rect, threshold);
    return marchSquare(rect, first, threshold);
}

// Scans row by row from the top and returns the lower left corner of the first solid pixel, hence
// y + 1. The pixel to its left was already passed over, so the corner has a solid and an empty
// side, as the walk in marchSquare needs.
Vec2 AutoPolygon::findFirstNoneTransparentPixel(const Rect& rect, float threshold) {
    for (float y = rect.origin.y; y < rect.origin.y + rect.size.height; ++y)
        for (float x = rect.origin.x; x < rect.origin.x + rect.size.width; ++x)
            if (float(getAlphaByPos(Vec2(x, y))) > threshold)
                return Vec2(x, y + 1);
    log("AUTOPOLYGON: no pixel of %s is above the alpha threshold", _filename.c_str());
    // The far corner has no solid pixel around it, so the walk makes no step there and returns a
    // single point, which reduce refuses.
    return Vec2(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height);
}

unsigned char AutoPolygon::getAlphaByIndex(unsigned int i) const {
    if (!_data || size_t(i) >= size_t(_width) * _height)
        return 0;
    return _data[size_t(i) * 4 + 3];
}

unsigned char AutoPolygon::getAlphaByPos(const Vec2& pos) const {
    // Anything outside the image, NaN included, reads as transparent. The test comes before the
    // casts because converting a negative float to unsigned is undefined.
    if (!(pos.x >= 0) || !(pos.y >= 0) || pos.x >= float(_width) || pos.y >= float(_height))
        return 0;
    return getAlphaByIndex(unsigned(pos.y) * _width + unsigned(pos.x));
}

// Describes the four pixels that meet at the grid point (x, y), one bit each: 1 upper left, 2
// upper right, 4 lower left, 8 lower right. Pixels outside the rectangle count as empty, so
// neighbouring pictures on a sheet do not join the outline.
unsigned int AutoPolygon::getSquareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold) {
    const Rect fixed(rect.origin.x, rect.origin.y, rect.size.width - 2, rect.size.height - 2);
    unsigned int sv = 0;
    auto solid = [&](unsigned int px, unsigned int py) {
        // px - 1 at 0 wraps to the largest value and falls outside.
        const Vec2 p{float(px), float(py)};
        return fixed.containsPoint(p) && float(getAlphaByPos(p)) > threshold;
    };
    if (solid(x - 1, y - 1))
        sv += 1;
    if (solid(x, y - 1))
        sv += 2;
    if (solid(x - 1, y))
        sv += 4;
    if (solid(x, y))
        sv += 8;
    return sv;
}

// Walks from grid point to grid point with the solid pixels on its left until it is back at the
// start. For a single solid pixel the start is its lower left corner with value 2, so it goes
// right; then value 1 leads up, 4 left and 8 down to the start again. The points therefore run
// counter-clockwise once y is turned up.
std::vector<Vec2> AutoPolygon::marchSquare(const Rect& rect, const Vec2& start, float threshold) {
    int stepx = 0, stepy = 0, prevx = 0, prevy = 0;
    const int startx = int(start.x), starty = int(start.y);
    int curx = startx, cury = starty;
    std::vector<unsigned int> case9s, case6s;
    std::vector<Vec2> points;
    // Each grid point is left at most twice (the 6 and 9 saddles), so a walk
    // longer than this means the start was not on an outline.
    const size_t maxSteps = 2 * (size_t(_width) + 2) * (size_t(_height) + 2) + 4;
    size_t steps = 0;
    bool first = true;
    do {
        if (++steps > maxSteps) {
            log("AUTOPOLYGON: the outline of %s does not close", _filename.c_str());
            return {};
        }
        const unsigned int sv = getSquareValue(unsigned(curx), unsigned(cury), rect, threshold);
        const unsigned int index = unsigned(curx) + unsigned(cury) * _width;
        switch (sv) {
        case 1:
        case 5:
        case 13: stepx = 0, stepy = -1; break;
        case 8:
        case 10:
        case 11: stepx = 0, stepy = 1; break;
        case 4:
        case 12:
        case 14: stepx = -1, stepy = 0; break;
        case 2:
        case 3:
        case 7: stepx = 1, stepy = 0; break;
        // Only the upper left and lower right pixels are solid, so the outline passes this point
        // twice. The first visit goes up and is noted; the second finds the note and goes down.
        // Without it the walk would take the same branch again and not get round.
        case 9: {
            auto it = std::find(case9s.begin(), case9s.end(), index);
            if (it != case9s.end()) {
                case9s.erase(it);
                stepx = 0, stepy = 1;
            } else {
                case9s.push_back(index);
                stepx = 0, stepy = -1;
            }
            break;
        }
        // The mirrored case, upper right and lower left: right on the first visit, left on the
        // second.
        case 6: {
            auto it = std::find(case6s.begin(), case6s.end(), index);
            if (it != case6s.end()) {
                case6s.erase(it);
                stepx = -1, stepy = 0;
            } else {
                case6s.push_back(index);
                stepx = 1, stepy = 0;
            }
            break;
        }
        // On the first round the step is still zero, so a start with value 0 or 15 ends the loop
        // at once.
        default: break; // 0 and 15 keep the step
        }
        curx += stepx;
        cury += stepy;
        // From image pixels to points inside the rectangle, with y turned up. With a rectangle at
        // (20, 40) of 100 x 50 pixels and a scale factor of 2, pixel (30, 60) becomes (5, 15).
        const Vec2 p((float(curx) - rect.origin.x) / _scaleFactor,
                     (rect.size.height - float(cury) + rect.origin.y) / _scaleFactor);
        // While the direction stays the same the last point is moved along, so a straight run
        // leaves only its end. The test of first keeps back() from being called on an empty list.
        if (!first && stepx == prevx && stepy == prevy)
            points.back() = p;
        else
            points.push_back(p);
        first = false;
        prevx = stepx;
        prevy = stepy;
    } while (curx != startx || cury != starty);
    return points;
}

// Distance of i from the line through start and end. Vertical lines are handled apart because
// their slope would divide by zero. For the line (0,0) to (4,4) and the point (0,4) it is 4 /
// sqrt(2), about 2.83.
float AutoPolygon::perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end) {
    if (start.x == end.x)
        return std::fabs(i.x - end.x);
    if (start.y == end.y)
        return std::fabs(i.y - end.y);
    const float slope = (end.y - start.y) / (end.x - start.x);
    const float intercept = start.y - slope * start.x;
    return std::fabs(slope * i.x - i.y + intercept) / std::sqrt(slope * slope + 1.0f);
}

// Ramer-Douglas-Peucker: finds the point farthest from the line between the two ends. If it is
// farther than the tolerance it is kept and both halves are treated the same way; otherwise all
// points between the ends go. The split point is never an end, so both halves are shorter than the
// input and the recursion finishes.
std::vector<Vec2> AutoPolygon::rdp(const std::vector<Vec2>& v, float optimization) {
    if (v.size() < 3)
        return v;
    size_t index = 0;
    float dist = 0.0f;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const float d = perpendicularDistance(v[i], v.front(), v.back());
        if (d > dist) {
            dist = d;
            index = i;
        }
    }
    if (index != 0 && dist > optimization) {
        std::vector<Vec2> left = rdp(std::vector<Vec2>(v.begin(), v.begin() + index + 1), optimization);
        std::vector<Vec2> right = rdp(std::vector<Vec2>(v.begin() + index, v.end()), optimization);
        // The split point ends the left half and begins the right one, so one of the two is
        // dropped.
        left.pop_back();
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }
    return {v.front(), v.back()};
}

std::vector<Vec2> AutoPolygon::reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    const size_t size = points.size();
    if (size < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f", _filename.c_str(),
            double(epsilon));
        return {};
    }
    // So few points are returned unchanged, with a log line.
    if (size < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), double(epsilon));
        return points;
    }
    // Half the shorter side in points bounds the tolerance: 100 x 50 pixels at a scale factor of 2
    // allow at most 12.5.
    const float maxEp = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2.0f;
    const float ep = std::clamp(epsilon, 0.0f, maxEp);
    std::vector<Vec2> result = rdp(points, ep);
    if (result.size() >= 2) {
        const Vec2 last = result.back();
        // rdp keeps both ends of the list, although on the closed outline they are neighbours. If
        // they nearly meet and the last is higher, they become one: with a tolerance of 2, a front
        // of (3, 4) and a last of (3, 4.5) leave (3, 4.5).
        if (last.y > result.front().y && last.distance(result.front()) < ep * 0.5f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

std::vector<Vec2> AutoPolygon::expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(),
            double(epsilon));
        return {};
    }
    ClipperLib::Path subj;
    subj.reserve(points.size());
    for (const Vec2& p : points)
        subj.emplace_back(ClipperLib::cInt(p.x * kFixedPoint), ClipperLib::cInt(p.y * kFixedPoint));

    ClipperLib::PolyTree solution;
    // The miter limit of 2 squares off sharp corners that would otherwise stick out more than
    // twice the offset.
    ClipperLib::ClipperOffset co(2.0, 0.25);
    co.AddPath(subj, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    co.Execute(solution, double(epsilon) * kFixedPoint);
    const ClipperLib::PolyNode* outer = firstOuter(solution);
    if (!outer) {
        log("AUTOPOLYGON: Clipper failed to expand the points");
        return points;
    }

    // The outline is relative to the rectangle, so the clip starts at 0 and not at the rectangle's
    // origin. A width of 100 pixels at a scale factor of 2 is 500 units.
    const ClipperLib::cInt w = ClipperLib::cInt(rect.size.width / _scaleFactor * kFixedPoint);
    const ClipperLib::cInt h = ClipperLib::cInt(rect.size.height / _scaleFactor * kFixedPoint);
    const ClipperLib::Path clip{{0, 0}, {w, 0}, {w, h}, {0, h}};
    ClipperLib::Clipper cl;
    // Asks Clipper for contours that do not touch themselves, which the triangulation prefers to
    // get.
    cl.StrictlySimple(true);
    cl.AddPath(outer->Contour, ClipperLib::ptSubject, true);
    cl.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree out;
    cl.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const ClipperLib::PolyNode* cut = firstOuter(out);
    if (!cut) {
        log("AUTOPOLYGON: nothing of the expanded outline of %s lies in the rectangle", _filename.c_str());
        return {};
    }
    std::vector<Vec2> result;
    result.reserve(cut->Contour.size());
    for (const ClipperLib::IntPoint& p : cut->Contour)
        result.emplace_back(float(p.X) / kFixedPoint, float(p.Y) / kFixedPoint);
    return result;
}

// Appends three corners for each triangle of the ring's inside. False means that GEOS failed; true
// with no corners is possible, and the caller checks for it. The ring must not be empty, because
// its size is used as a divisor below.
bool AutoPolygon::constrainedDelaunay(const std::vector<Vec2>& ring, std::vector<Vec2>& corners) const {
    GeosContext context;
    GEOSContextHandle_t h = context.handle();
    if (!h) {
        log("AUTOPOLYGON: no geometry context to triangulate %s", _filename.c_str());
        return false;
    }
    // One place more than there are points, as a GEOS ring has to end where it begins: 4 points
    // need 5 coordinates.
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
    if (!sequence) {
        log("AUTOPOLYGON: cannot triangulate %s: %s", _filename.c_str(), context.error().c_str());
        return false;
    }
    for (size_t i = 0; i <= ring.size(); ++i) {
        const Vec2& p = ring[i % ring.size()]; // closed: the first point again
        GEOSCoordSeq_setXY_r(h, sequence, static_cast<unsigned>(i), double(p.x), double(p.y));
    }
    // The ring takes the sequence and the polygon the ring.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, sequence);
    GeosGeometry polygon{h, shell ? GEOSGeom_createPolygon_r(h, shell, nullptr, 0) : nullptr};
    if (!polygon.geometry) {
        log("AUTOPOLYGON: cannot triangulate %s: %s", _filename.c_str(), context.error().c_str());
        return false;
    }
    // The call answers 1 for valid, 0 for invalid and 2 for an error, so an error also leads to
    // the repair.
    if (GEOSisValid_r(h, polygon.geometry) != 1) {
        // A self-touching outline (the offset's fallback keeps the simplified
        // one): its valid form is triangulated instead.
        log("AUTOPOLYGON: the outline of %s is not simple and is made valid first", _filename.c_str());
        GEOSGeometry* valid = GEOSMakeValid_r(h, polygon.geometry);
        GEOSGeom_destroy_r(h, polygon.geometry);
        // Replaced even when it is null, so that the destructor does not destroy the old geometry
        // a second time.
        polygon.geometry = valid;
        if (!valid) {
            log("AUTOPOLYGON: cannot triangulate %s: %s", _filename.c_str(), context.error().c_str());
            return false;
        }
    }
    // The constrained form keeps the polygon's own edges and fills only its inside; a plain
    // Delaunay triangulation would also cover the hollows of a concave outline.
    const GeosGeometry triangles{h, GEOSConstrainedDelaunayTriangulation_r(h, polygon.geometry)};
    if (!triangles.geometry) {
        log("AUTOPOLYGON: cannot triangulate %s: %s", _filename.c_str(), context.error().c_str());
        return false;
    }
    const int count = GEOSGetNumGeometries_r(h, triangles.geometry);
    for (int i = 0; i < count; ++i) {
        // Borrowed from the collection, like the ring and the coordinates read from it, so none of
        // them is destroyed here.
        const GEOSGeometry* triangle = GEOSGetGeometryN_r(h, triangles.geometry, i);
        const GEOSGeometry* outline = triangle ? GEOSGetExteriorRing_r(h, triangle) : nullptr;
        const GEOSCoordSequence* coords = outline ? GEOSGeom_getCoordSeq_r(h, outline) : nullptr;
        unsigned size = 0;
        if (!coords || !GEOSCoordSeq_getSize_r(h, coords, &size) || size < 3)
            continue;
        Vec2 corner[3];
        // The ring of a triangle has four coordinates, the last repeating the first; three are
        // enough.
        for (unsigned k = 0; k < 3; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, coords, k, &x, &y);
            corner[k] = Vec2(float(x), float(y));
        }
        // The drawn side is counter-clockwise; a flat triangle adds nothing.
        const double turn = cross(corner[0], corner[1], corner[2]);
        if (turn == 0)
            continue;
        if (turn < 0)
            std::swap(corner[1], corner[2]);
        corners.insert(corners.end(), corner, corner + 3);
    }
    return true;
}

// Builds the vertex and index arrays. The result stays empty until both are complete, so every
// early return gives an empty mesh and not half of one. The arrays come from new[] and pass to the
// caller.
TrianglesCommand::Triangles AutoPolygon::triangulate(const std::vector<Vec2>& points) {
    TrianglesCommand::Triangles result;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return result;
    }
    // The ring without repeated neighbours.
    std::vector<Vec2> poly;
    poly.reserve(points.size());
    for (const Vec2& p : points)
        if (poly.empty() || !(poly.back() == p))
            poly.push_back(p);
    // The loop above compares neighbours only; this one removes points at the end that equal the
    // first.
    while (poly.size() > 1 && poly.front() == poly.back())
        poly.pop_back();
    if (poly.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return result;
    }

    std::vector<Vec2> corners; // three a triangle, counter-clockwise
    if (!constrainedDelaunay(poly, corners))
        return result;
    if (corners.empty()) {
        // All on one line, or nothing left once GEOS made the ring valid.
        log("AUTOPOLYGON: the outline of %s encloses no area", _filename.c_str());
        return result;
    }

    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;
    indices.reserve(corners.size());
    for (const Vec2& p : corners) {
        const Vec3 pos(p.x, p.y, 0.0f);
        // Corners shared by several triangles become one vertex: a square cut in two has 6 corners
        // but 4 vertices and 6 indices. Comparing exactly works because the same GEOS coordinate
        // gives the same float each time.
        size_t found = verts.size();
        for (size_t k = 0; k < verts.size(); ++k)
            if (verts[k].vertices == pos) {
                found = k;
                break;
            }
        if (found == verts.size()) {
            // Tested only when a new vertex is due, so an outline with exactly kMaxVertices
            // vertices still passes.
            if (verts.size() >= size_t(PolygonInfo::kMaxVertices)) {
                log("AUTOPOLYGON: the outline of %s needs more than %d vertices", _filename.c_str(),
                    PolygonInfo::kMaxVertices);
                return result;
            }
            V3F_C4B_T2F v;
            v.vertices = pos;
            v.colors = Color4B::WHITE;
            // Filled in later by calculateUV.
            v.texCoords = Tex2F{0.0f, 0.0f};
            verts.push_back(v);
        }
        indices.push_back(static_cast<unsigned short>(found));
    }
    if (indices.empty())
        return result;
    V3F_C4B_T2F* outVerts = new (std::nothrow) V3F_C4B_T2F[verts.size()];
    unsigned short* outIndices = new (std::nothrow) unsigned short[indices.size()];
    // Either allocation may have failed; deleting the null one does nothing.
    if (!outVerts || !outIndices) {
        delete[] outVerts;
        delete[] outIndices;
        log("AUTOPOLYGON: out of memory for the mesh of %s", _filename.c_str());
        return result;
    }
    std::copy(verts.begin(), verts.end(), outVerts);
    std::copy(indices.begin(), indices.end(), outIndices);
    result.verts = outVerts;
    result.indices = outIndices;
    result.vertCount = int(verts.size());
    result.indexCount = int(indices.size());
    return result;
}

// Reverses the conversion in marchSquare and divides by the image size. In the example there,
// vertex (5, 15) goes back to pixel (30, 60), which in an image of 200 x 200 gives u 0.15 and v
// 0.3. A mesh that could not be built arrives with null vertices and is left alone.
void AutoPolygon::calculateUV(const Rect& rect, V3F_C4B_T2F* verts, int count) const {
    if (!verts || _width == 0 || _height == 0)
        return;
    for (int i = 0; i < count; ++i) {
        V3F_C4B_T2F& v = verts[i];
        v.texCoords.u = (v.vertices.x * _scaleFactor + rect.origin.x) / float(_width);
        v.texCoords.v = (rect.origin.y + rect.size.height - v.vertices.y * _scaleFactor) / float(_height);
    }
}

} // namespace kite2d
