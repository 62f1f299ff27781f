/*
 * Holds a triangle mesh that is either owned or borrowed, and switches between the two. The
 * setters free what the object owns, then point at the caller's arrays and mark them as not owned;
 * assignment allocates fresh arrays and marks them as owned. Quad meshes borrow their indices from
 * one shared static table, so the ownership flag also keeps that table from being freed. Arguments
 * that can be refused are checked before the old mesh is released.
 */
#include "kite/2d/PolygonInfo.h"

#include "kite/base/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kite2d {

namespace {

// Six indices per quad, forming two triangles that share the edge between vertices 1 and 2. They
// walk it in opposite directions and so wind the same way. Quad 2 starts at 8 and gives 8, 9, 10
// and 11, 10, 9.
struct QuadIndexTable {
    unsigned short indices[PolygonInfo::kMaxQuads * 6];
    constexpr QuadIndexTable() : indices{} {
        for (int k = 0; k < PolygonInfo::kMaxQuads; ++k) {
            const auto base = static_cast<unsigned short>(4 * k);
            unsigned short* six = indices + 6 * k;
            six[0] = base;
            six[1] = static_cast<unsigned short>(base + 1);
            six[2] = static_cast<unsigned short>(base + 2);
            six[3] = static_cast<unsigned short>(base + 3);
            six[4] = static_cast<unsigned short>(base + 2);
            six[5] = static_cast<unsigned short>(base + 1);
        }
    }
};

// Constant-initialised (before any constructor runs); nothing writes it.
QuadIndexTable s_quadIndices;

} // namespace

// Every quad mesh uses this same array, so a write through the pointer would change them all.
unsigned short* PolygonInfo::quadIndices() { return s_quadIndices.indices; }

PolygonInfo::PolygonInfo(const PolygonInfo& other) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    // Without this, self-assignment would free the arrays it is about to copy.
    if (this == &other)
        return *this;
    releaseVertsAndIndices();
    isVertsOwner = true;
    // Resets the counts as well, so an empty source does not leave the old ones behind.
    triangles = TrianglesCommand::Triangles();
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    auto* verts = vertCount > 0 && other.triangles.verts ? new (std::nothrow) V3F_C4B_T2F[vertCount] : nullptr;
    auto* indices = indexCount > 0 && other.triangles.indices ? new (std::nothrow) unsigned short[indexCount] : nullptr;
    // If either allocation fails both are dropped, so the copy never has one array without the
    // other for lack of memory. The rectangle and file name are still copied.
    if ((vertCount > 0 && other.triangles.verts && verts == nullptr) ||
        (indexCount > 0 && other.triangles.indices && indices == nullptr)) {
        log("PolygonInfo: out of memory copying %d vertices and %d indices", vertCount, indexCount);
        delete[] verts;
        delete[] indices;
        verts = nullptr;
        indices = nullptr;
    }
    if (verts) {
        std::memcpy(verts, other.triangles.verts, sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertCount));
        triangles.verts = verts;
        triangles.vertCount = vertCount;
    }
    if (indices) {
        std::memcpy(indices, other.triangles.indices, sizeof(unsigned short) * static_cast<size_t>(indexCount));
        triangles.indices = indices;
        triangles.indexCount = indexCount;
    }
    rect = other.rect;
    filename = other.filename;
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

void PolygonInfo::releaseVertsAndIndices() {
    if (!isVertsOwner)
        return;
    delete[] triangles.verts;
    // Nulling the pointers makes a second call harmless.
    triangles.verts = nullptr;
    delete[] triangles.indices;
    triangles.indices = nullptr;
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    // Cleared only after the release, which tests this flag; the other way round, owned arrays
    // would leak.
    isVertsOwner = false;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    triangles.indices = quadIndices();
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

bool PolygonInfo::setQuads(V3F_C4B_T2F_Quad* quads, int n) {
    if (n < 1 || n > kMaxQuads || quads == nullptr) {
        log("PolygonInfo::setQuads: %d quads refused (1 to %d)", n, kMaxQuads);
        return false;
    }
    releaseVertsAndIndices();
    isVertsOwner = false;
    // Treats the quads as one run of vertices, four to a quad. The caller keeps them alive while
    // this mesh is in use.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.indices = quadIndices();
    // Three quads give 12 vertices and 18 indices; the limit of 9 gives 36 and 54, the whole
    // table.
    triangles.vertCount = 4 * n;
    triangles.indexCount = 6 * n;
    return true;
}

bool PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    // Zero counts with null arrays pass, so an empty mesh is accepted.
    if (other.vertCount < 0 || other.indexCount < 0 || (other.vertCount > 0 && other.verts == nullptr) ||
        (other.indexCount > 0 && other.indices == nullptr)) {
        log("PolygonInfo::setTriangles: %d vertices, %d indices refused", other.vertCount, other.indexCount);
        return false;
    }
    if (other.vertCount > kMaxVertices) {
        log("PolygonInfo::setTriangles: %d vertices refused (16-bit indices reach %d)", other.vertCount, kMaxVertices);
        return false;
    }
    releaseVertsAndIndices();
    isVertsOwner = false;
    // Copies the pointers, not the arrays. Index values are not checked here; getArea skips
    // triangles whose indices are out of range.
    triangles = other;
    return true;
}

float PolygonInfo::getArea() const {
    if (triangles.verts == nullptr || triangles.indices == nullptr)
        return 0.0f;
    float area = 0.0f;
    const V3F_C4B_T2F* verts = triangles.verts;
    const unsigned short* indices = triangles.indices;
    const int vertCount = triangles.vertCount;
    // Leftover indices that do not fill a triangle are ignored: 7 indices give triangles at 0 and
    // 3.
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        if (indices[i] >= vertCount || indices[i + 1] >= vertCount || indices[i + 2] >= vertCount)
            continue;
        const Vec3& a = verts[indices[i]].vertices;
        const Vec3& b = verts[indices[i + 1]].vertices;
        const Vec3& c = verts[indices[i + 2]].vertices;
        // Uses x and y only. (0,0), (4,0), (0,3) gives 4 * 3 / 2 = 6, and the reverse order gives
        // -6, so triangles of opposite winding cancel out.
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2.0f;
    }
    return area;
}

} // namespace kite2d
