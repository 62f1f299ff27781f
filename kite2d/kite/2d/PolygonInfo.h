#pragma once
// kite2d::PolygonInfo: the triangle mesh a sprite draws (a quad, a nine-slice
// grid or a real polygon), with the rectangle of the source image (pixels)
// and the image's file name.
//
// The mesh either belongs to the object (copies, made with a no-throw array
// new and freed with it) or points at arrays someone else keeps alive
// (setQuad, setQuads, setTriangles): isVertsOwner says which. Copying always
// makes an owning deep copy. Quads share one static index table of 9 quads
// (54 indices: 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1 for quad k).
//
// Indices are 16-bit, so a mesh of more than 65,535 vertices is refused, as
// are quad counts outside 1 to 9 and negative counts; a refused call logs a
// line and leaves the mesh as it was.
//
// Kite thread only.

#include "kite/math/Rect.h"
#include "kite/renderer/TrianglesCommand.h"

#include <string>

namespace kite2d {

class PolygonInfo {
public:
    // The most vertices a mesh with 16-bit indices is given.
    static constexpr int kMaxVertices = 65535;
    // The quads the shared index table holds.
    static constexpr int kMaxQuads = 9;

    PolygonInfo() = default;
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // The quad's four vertices in place (not owned) with the quad indices.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // n consecutive quads in place; false (logged, unchanged) for n outside 1
    // to 9 or a null pointer.
    bool setQuads(V3F_C4B_T2F_Quad* quads, int n);
    // Takes the four values (not owned); false (logged, unchanged) for
    // negative counts, a count without its array, or more than 65,535
    // vertices.
    bool setTriangles(const TrianglesCommand::Triangles& triangles);

    // Frees the arrays when this object owns them; otherwise nothing.
    void releaseVertsAndIndices();

    unsigned int getVertCount() const { return static_cast<unsigned int>(triangles.vertCount); }
    unsigned int getTrianglesCount() const { return static_cast<unsigned int>(triangles.indexCount / 3); }
    unsigned int getTriaglesCount() const { return getTrianglesCount(); }
    // Signed sum of the triangles' areas (counter-clockwise positive); a
    // triangle with an index outside the vertices counts 0.
    float getArea() const;

    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }

    // The quad index table (54 entries).
    static unsigned short* quadIndices();

    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
    Rect rect;
    std::string filename;
};

} // namespace kite2d
