// Sprite geometry: the texture rectangle, the stretch factor, the quad's
// texture and vertex coordinates, flips and stretching.
#include "kite/2d/Sprite.h"

#include "kite/base/Director.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

#include <cmath>
#include <utility>

namespace kite2d {

namespace {

// Pixels per point; without a Director, points count as pixels.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

// Below 0, and not-a-number, become 0; so does the infinite factor of an
// empty rectangle (nothing to stretch), whose vertices would become
// 0 * infinity, not a number.
float clampedFactor(float factor) { return factor > 0.0f && std::isfinite(factor) ? factor : 0.0f; }

} // namespace

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// Calls Node::setContentSize directly, because Sprite's override would rebuild the quad while
// _rect and _originalContentSize are still the old ones. With both sizes equal, a plain quad's
// factor comes out as 1 for a non-empty size.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    updateStretchFactor();
    updatePoly();
}

void Sprite::setVertexRect(const Rect& rect) { _rect = rect; }

// _originalContentSize stays as it was, so the new size acts as a stretch: an original width of
// 100 set to 150 gives a quad factor of 1.5.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateStretchFactor();
    updatePoly();
}

void Sprite::setStretchEnabled(bool enabled) {
    if (enabled == _stretchEnabled)
        return;
    _stretchEnabled = enabled;
    // Resetting the centre to the whole rectangle turns a nine-slice sprite back into a plain quad
    // before the geometry is rebuilt.
    if (!enabled)
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    updateStretchFactor();
    updatePoly();
}

void Sprite::setPolygonInfo(const PolygonInfo& info) {
    // Must run before the mode changes: it resets the centre rectangle only while the mode is
    // still SLICE9, and it would set the mode to QUAD itself.
    freeSlice9Arrays();
    _polyInfo = info;
    _renderMode = RenderMode::POLYGON;
}

// Polygon and batched sprites match neither branch, so their stored factor is only clamped.
void Sprite::updateStretchFactor() {
    if (_renderMode == RenderMode::QUAD) {
        _stretchFactor =
            Vec2(_contentSize.width / _originalContentSize.width, _contentSize.height / _originalContentSize.height);
    } else if (_renderMode == RenderMode::SLICE9) {
        // Only the centre cell stretches, so the factor is the room left between the borders over
        // the centre's own size. With w = 40, a centre from 0.25 of width 0.5, an original width
        // of 44 and a content width of 84, the borders are 10 each, the centre is 20, the adjusted
        // width is 80 and the factor is (80 - 20) / 20 = 3.
        const float w = _rect.size.width;
        const float h = _rect.size.height;
        const Rect& c = _centerRectNormalized;
        const float left = w * c.origin.x;
        const float centreWidth = w * c.size.width;
        const float right = w * (1.0f - c.origin.x - c.size.width);
        const float bottom = h * c.origin.y;
        const float centreHeight = h * c.size.height;
        const float top = h * (1.0f - c.origin.y - c.size.height);
        // The trimmed margin (original size minus _rect) keeps its size, so it comes off before
        // the borders do.
        const float adjustedWidth = _contentSize.width - (_originalContentSize.width - w);
        const float adjustedHeight = _contentSize.height - (_originalContentSize.height - h);
        _stretchFactor =
            Vec2((adjustedWidth - left - right) / centreWidth, (adjustedHeight - top - bottom) / centreHeight);
    }
    // A content size smaller than the borders gives a negative factor, which collapses the centre
    // to nothing instead of turning it inside out.
    _stretchFactor.x = clampedFactor(_stretchFactor.x);
    _stretchFactor.y = clampedFactor(_stretchFactor.y);
}

void Sprite::updatePoly() {
    switch (_renderMode) {
    case RenderMode::QUAD:
    case RenderMode::QUAD_BATCHNODE: {
        Rect vertexRect;
        // Stretched, the rectangle grows with the factor from origin 0. Otherwise it keeps _rect's
        // size and its origin takes half the extra content size: 100 grown to 120 gives 10.
        if (_stretchEnabled)
            vertexRect = Rect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
        else
            vertexRect =
                Rect((_contentSize.width - _originalContentSize.width) / 2.0f,
                     (_contentSize.height - _originalContentSize.height) / 2.0f, _rect.size.width, _rect.size.height);
        setTextureCoords(_rect, &_quad);
        setVertexCoords(vertexRect, &_quad);
        _polyInfo.setQuad(&_quad);
        break;
    }
    case RenderMode::SLICE9: updateSlice9Poly(); break;
    // The mesh from setPolygonInfo stays as it is here; the flip setters edit its vertices in
    // place.
    case RenderMode::POLYGON: break;
    }
}

void Sprite::setTextureCoords(const Rect& rect) { setTextureCoords(rect, &_quad); }

// A batched sprite is drawn from its atlas, so its coordinates are measured against the atlas's
// texture rather than _texture. On an early return for a missing or empty texture, outQuad keeps
// its old coordinates.
void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad) {
    Texture2D* texture =
        _renderMode == RenderMode::QUAD_BATCHNODE ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    if (texture == nullptr || outQuad == nullptr)
        return;

    // _customUV's size fields hold the right and bottom edges, not a width and height: (0.25,
    // 0.25, 0.75, 0.75) covers the middle half. The rectangle, rotation and flips play no part.
    if (_useCustomUV) {
        const float left = _customUV.origin.x;
        const float top = _customUV.origin.y;
        const float right = _customUV.size.width;
        const float bottom = _customUV.size.height;
        outQuad->tl.texCoords = {left, top};
        outQuad->tr.texCoords = {right, top};
        outQuad->bl.texCoords = {left, bottom};
        outQuad->br.texCoords = {right, bottom};
        return;
    }

    const float wide = static_cast<float>(texture->getPixelsWide());
    const float high = static_cast<float>(texture->getPixelsHigh());
    // A texture without pixels has no coordinates to give.
    if (!(wide > 0.0f) || !(high > 0.0f))
        return;
    // The rectangle is in points but is divided by pixel sizes: x = 16 at factor 2 on a texture 64
    // wide gives 32 / 64 = 0.5.
    const float factor = contentScaleFactor();
    const Rect rect(rectInPoints.origin.x * factor, rectInPoints.origin.y * factor, rectInPoints.size.width * factor,
                    rectInPoints.size.height * factor);

    // The rectangle keeps its unrotated size, so in the texture its height runs across and its
    // width runs down: a 20 x 10 frame occupies 10 across and 20 down.
    if (_rectRotated) {
        float left = rect.origin.x / wide;
        float right = (rect.origin.x + rect.size.height) / wide;
        float top = rect.origin.y / high;
        float bottom = (rect.origin.y + rect.size.width) / high;
        // The sprite's x axis runs down the texture, its y axis to the right.
        if (_flippedX)
            std::swap(top, bottom);
        if (_flippedY)
            std::swap(left, right);
        outQuad->bl.texCoords = {left, top};
        outQuad->br.texCoords = {left, bottom};
        outQuad->tl.texCoords = {right, top};
        outQuad->tr.texCoords = {right, bottom};
    } else {
        float left = rect.origin.x / wide;
        float right = (rect.origin.x + rect.size.width) / wide;
        float top = rect.origin.y / high;
        float bottom = (rect.origin.y + rect.size.height) / high;
        // A flip swaps texture edges and leaves the corners in place; setVertexCoords mirrors the
        // trimmed offset separately.
        if (_flippedX)
            std::swap(left, right);
        if (_flippedY)
            std::swap(top, bottom);
        outQuad->bl.texCoords = {left, bottom};
        outQuad->br.texCoords = {right, bottom};
        outQuad->tl.texCoords = {left, top};
        outQuad->tr.texCoords = {right, top};
    }
}

// Turns the offset between centres into the trimmed rectangle's bottom-left corner inside the
// untrimmed size. With an original width of 100, a rectangle of 80 and an offset of 5, x is 5 + 10
// = 15; flipped it is -5 + 10 = 5, the margin that was on the right.
void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad) {
    Vec2 offset = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        offset.x = -offset.x;
    if (_flippedY)
        offset.y = -offset.y;
    _offsetPosition.x = offset.x + (_originalContentSize.width - _rect.size.width) / 2.0f;
    _offsetPosition.y = offset.y + (_originalContentSize.height - _rect.size.height) / 2.0f;
    // Nine-slice leaves the offset unscaled, in step with updateStretchFactor, which takes the
    // trimmed margin off at its own size.
    if (_renderMode == RenderMode::QUAD) {
        _offsetPosition.x *= _stretchFactor.x;
        _offsetPosition.y *= _stretchFactor.y;
    }

    // The batch node's updateTransform places a batched quad.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        // _offsetPosition is already up to date at this point; only the vertices are left for
        // later.
        setDirty(true);
        return;
    }
    if (outQuad == nullptr)
        return;

    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    outQuad->bl.vertices = Vec3(x1, y1, 0.0f);
    outQuad->br.vertices = Vec3(x2, y1, 0.0f);
    outQuad->tl.vertices = Vec3(x1, y2, 0.0f);
    outQuad->tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setFlippedX(bool flippedX) {
    // Mesh vertices are mirrored in place, so repeating the same value must do nothing or it would
    // flip them back.
    if (flippedX == _flippedX)
        return;
    _flippedX = flippedX;
    switch (_renderMode) {
    case RenderMode::QUAD_BATCHNODE: setDirty(true); break;
    case RenderMode::POLYGON:
        for (int i = 0; _polyInfo.triangles.verts && i < _polyInfo.triangles.vertCount; ++i) {
            Vec3& v = _polyInfo.triangles.verts[i].vertices;
            // Mirrors within the content width: at width 100, x = 30 becomes 70, and a second flip
            // at the same width restores 30.
            v.x = _contentSize.width - v.x;
        }
        break;
    case RenderMode::QUAD:
    // Needs a full rebuild, since the flip changes the texture coordinates, the trimmed offset and
    // the order of the nine cells.
    case RenderMode::SLICE9: updatePoly(); break;
    }
}

void Sprite::setFlippedY(bool flippedY) {
    if (flippedY == _flippedY)
        return;
    _flippedY = flippedY;
    switch (_renderMode) {
    case RenderMode::QUAD_BATCHNODE: setDirty(true); break;
    case RenderMode::POLYGON:
        for (int i = 0; _polyInfo.triangles.verts && i < _polyInfo.triangles.vertCount; ++i) {
            Vec3& v = _polyInfo.triangles.verts[i].vertices;
            v.y = _contentSize.height - v.y;
        }
        break;
    case RenderMode::QUAD:
    case RenderMode::SLICE9: updatePoly(); break;
    }
}

} // namespace kite2d
