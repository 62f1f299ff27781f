#pragma once
// Reads the cap insets of a nine-patch image: a PNG named "*.9.png" whose
// top border row marks the columns that stretch and whose left border column
// marks the rows that stretch (opaque pixels; only alpha is read). The
// texture cache runs it over whole images, the sprite-frame cache over a
// frame of a sheet, possibly rotated (the frame's size is then the unrotated
// size, and it covers size.height columns and size.width rows).
//
// The image must hold RGBA8888 pixels (alpha in the fourth byte), and the
// frame, as laid out in the image, must lie inside it: otherwise nothing is
// read and the insets are zero (with a log line). The image is not owned.
//
// Kite thread (it reads the Director's content scale factor).

#include "kite/math/Rect.h"
#include "kite/math/Vec2.h"

#include <string>

namespace kite2d {

class Image;
class NinePatchCapInsetReader;

class NinePatchImageParser {
public:
    enum class Direction { HORIZONTAL = 0, VERTICAL = 1 };

    // No image, frame Rect::ZERO, not rotated.
    NinePatchImageParser();
    // The whole image, not rotated.
    explicit NinePatchImageParser(Image* image);
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser();

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    // The cap insets in points (pixels divided by the content scale factor).
    // Not rotated: origin (h.start, v.start), size (h.end - h.start,
    // v.end - v.start), where a run of marks that reaches the border's last
    // pixel has end 0. Rotated: origin (v.end, size.height - h.end), size
    // (v.end - v.start, h.end - h.start).
    Rect parseCapInset() const;

    // True when the name is longer than ".9.png" and ends with it (case
    // matters).
    static bool isNinePatchImage(const std::string& filepath);

private:
    int getFrameWidth() const;
    int getFrameHeight() const;
    // Byte offset of the scan's first pixel.
    int getPixelOriginOffset(Direction direction) const;
    Vec2 parseHorizontalMargin() const;
    Vec2 parseVerticalMargin() const;
    Vec2 parseMargin(Direction direction, int length) const;
    bool canRead() const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

// The reader the texture cache uses by default (NinePatchCapInsetReader.h).
NinePatchCapInsetReader& ninePatchImageParserReader();

} // namespace kite2d
