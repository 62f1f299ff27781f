#pragma once
// kite2d::Font: where a font atlas's glyphs come from (a TrueType file, a
// bitmap-font description, a char-map image). A font makes its atlas once
// and answers the per-pair kerning of a text for the label layout.
//
// Kite thread only.

#include "kite/base/Ref.h"

#include <string>

namespace kite2d {

class FontAtlas;

class Font : public Ref {
public:
    // A new atlas (one reference, owned by the caller), or null when it
    // cannot be made.
    virtual FontAtlas* createFontAtlas() = 0;
    // One int per character of `text` (pixels of the font): entry k is added
    // between characters k - 1 and k, entry 0 is 0. *outNumLetters gets the
    // text's length. new[]'d and owned by the caller; null when the font has
    // no kerning to give.
    virtual int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const = 0;
    // Pixels; 0 for fonts without a line height of their own.
    virtual int getFontLineHeight() const { return 0; }

    ~Font() override = default;
};

} // namespace kite2d
