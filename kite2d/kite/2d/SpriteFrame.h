#pragma once
// kite2d::SpriteFrame: a rectangle of a texture (a frame of a sprite sheet)
// with how it was packed: rotated by 90 degrees or not, the offset and
// untrimmed size of a trimmed frame, and optionally an anchor point, a
// nine-slice centre rectangle and a polygon mesh. Every measure is kept in
// points and in pixels; points = pixels / the Director's content scale
// factor, read at each conversion.
//
// The texture is retained; a frame made from a file name holds no texture
// and asks the texture cache for it at each getTexture (the cache keeps it).
// "No anchor point" and "no centre rectangle" are stored as NaN.
//
// Frames are heap objects made by the create functions (autoreleased). Kite
// thread only.

#include "kite/2d/PolygonInfo.h"
#include "kite/base/Clonable.h"
#include "kite/base/Ref.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <string>

namespace kite2d {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Rectangle in points. The frame is returned also when the file does not
    // exist (it then stays as constructed).
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // All in pixels; null when the file does not exist.
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // Rectangle in points (texture may be null).
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // All in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    SpriteFrame();
    ~SpriteFrame() override;

    // Rectangle in points: not rotated, no offset, untrimmed size = the
    // rectangle's size.
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect);
    // All in pixels; always true.
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    // False, changing nothing, when FileUtils does not find the file.
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    // A new autoreleased frame of the same texture, rectangles, rotation,
    // offset, size and polygon; without the file name, anchor point and
    // centre rectangle.
    SpriteFrame* clone() const override;

    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);

    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }

    // Pixels in, points stored.
    void setCenterRectInPixels(const Rect& centerRect);
    bool hasCenterRect() const;
    const Rect& getCenterRect() const { return _centerRect; }

    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);

    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size);
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& sizeInPixels);

    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    // The texture, else the texture cache's texture of the file name (not
    // stored), else null.
    Texture2D* getTexture();
    // Retains the new texture, releases the old one.
    void setTexture(Texture2D* texture);

    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    // A deep copy.
    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

protected:
    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Rect _centerRect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;

private:
    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;
};

} // namespace kite2d
