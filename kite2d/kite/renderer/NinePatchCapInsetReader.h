#pragma once
// How the texture cache reads the cap insets of a nine-patch image (a PNG
// named "*.9.png" whose border pixels mark the stretchable rows and
// columns). By default the engine core's nine-patch parser answers
// (NinePatchImageParser); a test may install another reader.
//
// Kite thread only.

#include "kite/math/Rect.h"

#include <string>

namespace kite2d {

class Image;

class NinePatchCapInsetReader {
public:
    virtual ~NinePatchCapInsetReader() = default;
    // Whether `path` names a nine-patch image.
    virtual bool isNinePatchImage(const std::string& /*path*/) const { return false; }
    // The cap insets, in points, read over the whole image (not rotated).
    virtual Rect parseCapInset(Image* /*image*/) const { return Rect::ZERO; }
    // The cap insets, in points, of one sprite frame of a sheet's image: its
    // rectangle in pixels, stored rotated by 90 degrees or not.
    virtual Rect parseSpriteFrameCapInset(Image* /*image*/, const Rect& /*rectInPixels*/, bool /*rotated*/) const {
        return Rect::ZERO;
    }
};

// The installed reader (not owned; null puts the parser's reader back).
void setNinePatchCapInsetReader(NinePatchCapInsetReader* reader);
NinePatchCapInsetReader& ninePatchCapInsetReader();

} // namespace kite2d
