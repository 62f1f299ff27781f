// Sprite nine-slice rendering: the centre rectangle, and the 4 x 4 vertex
// grid (vertex 4 * row + column, row 0 at the bottom) built from the nine
// cells (cell 3 * row + column) of the texture rectangle.
#include "kite/2d/Sprite.h"

#include "kite/base/Log.h"

#include <cstdlib>

namespace kite2d {

namespace {

constexpr int kSlice9Vertices = 16;
// Nine cells of two triangles, three indices each.
constexpr int kSlice9Indices = 54;

const Rect kWholeRect(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

// Works in any mode, because free accepts null; only a nine-slice sprite has its mode and centre
// reset.
void Sprite::freeSlice9Arrays() {
    std::free(_trianglesVertex);
    _trianglesVertex = nullptr;
    std::free(_trianglesIndex);
    _trianglesIndex = nullptr;
    if (_renderMode == RenderMode::SLICE9) {
        _renderMode = RenderMode::QUAD;
        _centerRectNormalized = kWholeRect;
    }
}

// Takes a top-left origin and stores a bottom-left one: y = 0.125 with height 0.5 is stored as 1 -
// 0.125 - 0.5 = 0.375. The whole rectangle means no slicing. Polygon and batched sprites ignore
// the call.
void Sprite::setCenterRectNormalized(const Rect& rectTopLeft) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9)
        return;
    // Stored with its origin at the bottom left.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height, rectTopLeft.size.width,
                    rectTopLeft.size.height);
    if (rect.equals(_centerRectNormalized))
        return;
    _centerRectNormalized = rect;

    if (rect.equals(kWholeRect)) {
        freeSlice9Arrays();
        _renderMode = RenderMode::QUAD;
    } else if (_renderMode != RenderMode::SLICE9) {
        // Allocated only on entering nine-slice mode; later centre changes reuse both arrays. The
        // indices are written once, while the vertices are rewritten by each updateSlice9Poly.
        _trianglesVertex = static_cast<V3F_C4B_T2F*>(std::malloc(sizeof(V3F_C4B_T2F) * kSlice9Vertices));
        _trianglesIndex = static_cast<unsigned short*>(std::malloc(sizeof(unsigned short) * kSlice9Indices));
        if (_trianglesVertex == nullptr || _trianglesIndex == nullptr) {
            log("Sprite: out of memory for the nine-slice grid; the sprite stays a quad");
            freeSlice9Arrays();
            // The mode is still QUAD here, so freeSlice9Arrays left the centre alone. Without this
            // reset, the next identical request would be dismissed as unchanged instead of trying
            // again.
            _centerRectNormalized = kWholeRect;
            return;
        }
        _renderMode = RenderMode::SLICE9;
        fillSlice9Indices();
    }
    // The factor comes first, because updateSlice9Poly sizes the centre cells with it.
    updateStretchFactor();
    updatePoly();
    updateColor();
}

// The same formula as in setCenterRectNormalized undoes the conversion: 1 - 0.375 - 0.5 = 0.125.
Rect Sprite::getCenterRectNormalized() const {
    const Rect& r = _centerRectNormalized;
    return Rect(r.origin.x, 1.0f - r.origin.y - r.size.height, r.size.width, r.size.height);
}

void Sprite::setCenterRect(const Rect& rectInPoints) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9)
        return;
    if (_originalContentSize.equals(Size::ZERO))
        return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    // A rectangle without area has no fractions to give.
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    // For a 40 x 20 rectangle, (10, 5, 20, 10) becomes (0.25, 0.25, 0.5, 0.5).
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h, rectInPoints.size.width / w,
                                 rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const {
    const Rect n = getCenterRectNormalized();
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    return Rect(n.origin.x * w, n.origin.y * h, n.size.width * w, n.size.height * h);
}

void Sprite::fillSlice9Indices() {
    for (int k = 0; k < 9; ++k) {
        // The cell's bottom-left vertex. Integer division skips the last vertex of each row, where
        // no cell starts: k = 0 to 8 gives 0, 1, 2, 4, 5, 6, 8, 9, 10.
        const auto b = static_cast<unsigned short>(4 * k / 3);
        unsigned short* six = _trianglesIndex + 6 * k;
        // Top left, bottom left, top right, then bottom right, top right, bottom left: both
        // triangles wind counter-clockwise.
        six[0] = static_cast<unsigned short>(b + 4);
        six[1] = b;
        six[2] = static_cast<unsigned short>(b + 5);
        six[3] = static_cast<unsigned short>(b + 1);
        six[4] = static_cast<unsigned short>(b + 5);
        six[5] = b;
    }
}

// Writes a cell's four corners into the grid. Flipped in x, cell 0 moves to column 2 and fills
// vertices 2, 3, 6 and 7, which matches the mirrored columnX in updateSlice9Poly.
void Sprite::populateTriangle(int quadIndex, const V3F_C4B_T2F_Quad& quad) {
    int row = quadIndex / 3;
    int column = quadIndex % 3;
    // A flipped sprite places the cell on the other side of the grid.
    if (_flippedX)
        column = 2 - column;
    if (_flippedY)
        row = 2 - row;
    const int base = 4 * row + column;
    _trianglesVertex[base] = quad.bl;
    _trianglesVertex[base + 1] = quad.br;
    _trianglesVertex[base + 4] = quad.tl;
    _trianglesVertex[base + 5] = quad.tr;
}

void Sprite::updateSlice9Poly() {
    if (_trianglesVertex == nullptr || _trianglesIndex == nullptr)
        return;
    const float X = _rect.origin.x;
    const float Y = _rect.origin.y;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    const float cx = _centerRectNormalized.origin.x;
    const float cy = _centerRectNormalized.origin.y;
    const float cw = _centerRectNormalized.size.width;
    const float ch = _centerRectNormalized.size.height;

    // Texture cells: columns from the left, rows from the bottom.
    const float texColumnOffset[3] = {0.0f, cx * w, (cx + cw) * w};
    const float texColumnWidth[3] = {cx * w, cw * w, (1.0f - cx - cw) * w};
    const float texRowOffset[3] = {0.0f, cy * h, (cy + ch) * h};
    const float texRowHeight[3] = {cy * h, ch * h, (1.0f - cy - ch) * h};

    // Vertex cells: the borders keep their size unless they do not fit.
    float x1 = cx * w;
    const float x2 = cw * w * _stretchFactor.x;
    float x3 = (1.0f - cx - cw) * w;
    // Borders of 10 and 10 in a width of 16 become 8 each; the clamped stretch factor has by then
    // reduced the centre to 0.
    if (x1 + x3 > _contentSize.width)
        x1 = x3 = _contentSize.width / 2.0f;
    float y1 = cy * h;
    const float y2 = ch * h * _stretchFactor.y;
    float y3 = (1.0f - cy - ch) * h;
    if (y1 + y3 > _contentSize.height)
        y1 = y3 = _contentSize.height / 2.0f;
    const float columnWidth[3] = {x1, x2, x3};
    const float rowHeight[3] = {y1, y2, y3};
    // Flipped columns are laid out in reverse: widths 10, 60 and 20 put column 0 at 80, column 1
    // at 20 and column 2 at 0.
    const float columnX[3] = {_flippedX ? x3 + x2 : 0.0f, _flippedX ? x3 : x1, _flippedX ? 0.0f : x1 + x2};
    const float rowY[3] = {_flippedY ? y3 + y2 : 0.0f, _flippedY ? y3 : y1, _flippedY ? 0.0f : y1 + y2};

    for (int k = 0; k < 9; ++k) {
        const int row = k / 3;
        const int column = k % 3;
        const float xo = texColumnOffset[column];
        const float yo = texRowOffset[row];
        const float a = texColumnWidth[column];
        const float b = texRowHeight[row];
        // Rotated, the sprite's x runs down the texture, so xo moves Y and yo moves X; a and b
        // stay unswapped because setTextureCoords swaps them. Unrotated, rows count from the
        // bottom while texture y runs down: with h = 40, a bottom row 10 high starts at Y + 30.
        const Rect textureCell = _rectRotated ? Rect(X + yo, Y + xo, a, b) : Rect(X + xo, Y + h - yo - b, a, b);
        const Rect vertexCell(columnX[column], rowY[row], columnWidth[column], rowHeight[row]);

        // A copy of the quad carries the colours.
        V3F_C4B_T2F_Quad cell = _quad;
        setTextureCoords(textureCell, &cell);
        setVertexCoords(vertexCell, &cell);
        // The corner cells' corners are the whole grid.
        if (k == 0 || k == 2 || k == 6 || k == 8)
            populateTriangle(k, cell);
    }

    TrianglesCommand::Triangles triangles;
    triangles.verts = _trianglesVertex;
    triangles.indices = _trianglesIndex;
    triangles.vertCount = kSlice9Vertices;
    triangles.indexCount = kSlice9Indices;
    _polyInfo.setTriangles(triangles);
}

} // namespace kite2d
