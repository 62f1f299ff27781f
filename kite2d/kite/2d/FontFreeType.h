#pragma once
// kite2d::FontFreeType: the TrueType/OpenType font of the labels. It opens a
// font file with FreeType at one pixel size (points x the Director's content
// scale factor), hands out 8-bit coverage bitmaps of glyphs, kerning from the
// font's legacy 'kern' table and the face's metrics, and renders glyphs into
// a font atlas's page data.
//
// Font files are read once (FileUtils) and their bytes shared by every face
// made from them; each face holds its own share, so the bytes stay alive for
// as long as FreeType may read them, whatever the cache forgets meanwhile.
//
// Charmap: Unicode when the font has one, else the first charmap with an
// encoding (the atlas then maps characters only for GB2312 fonts).
//
// Outlined fonts (outline > 0) give two-byte pixels: the outside border
// the stroker draws around the glyph, then the glyph (luminance and alpha of
// an AI88 page). Distance-field fonts render each glyph into the page as its
// distance map (GlyphDistanceMap.h), DistanceMapSpread pixels wider on every
// side.
//
// Failures (unreadable file, a face FreeType cannot open, no usable charmap,
// a size FreeType refuses) make create answer null with one log line.
//
// Kite thread only: the library handle and the font data cache are static
// and unlocked.

#include "kite/2d/Font.h"
#include "kite/2d/TTFConfig.h"
#include "kite/math/Rect.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_BITMAP_H

#include <memory>
#include <string>
#include <vector>

namespace kite2d {

class Data;

class FontFreeType : public Font {
public:
    // Pixels of margin on each side of a distance-field glyph.
    static const int DistanceMapSpread;
    // "!" to "~" then a space.
    static const char* _glyphNEHE;
    // '"', "!", "#" to "~", U+00A1 to U+00FE, then a space (UTF-8).
    static const char* _glyphASCII;

    // A font of `fontName` (a name FileUtils resolves) at `fontSize` points.
    // Not autoreleased: createFontAtlas hands the reference to the atlas.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);

    // Makes the FreeType library once; false when FreeType fails.
    static bool initFreeType();
    // The library handle (made when needed; null when FreeType fails).
    static FT_Library getFTLibrary();
    // Ends the library and empties the font data cache. Faces made before
    // become unusable (they answer no glyphs and free nothing on their way
    // out). The Director's reset calls it.
    static void shutdownFreeType();
    // The cache forgets every file whose name contains fontName (all for "");
    // faces still open keep their bytes.
    static void releaseFont(const std::string& fontName);
    // Files whose bytes the cache holds (tests).
    static size_t getCachedFontDataCount();

    FontFreeType(bool distanceFieldEnabled = false, int outline = 0);
    ~FontFreeType() override;

    // Opens the face; false (logged) on failure.
    bool createFontObject(const std::string& fontName, float fontSize);

    // The atlas made on the first call (later calls answer the same). The
    // font's creation reference goes to the atlas (autoreleased here). Null,
    // logged, when the atlas's first page cannot be made.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    int getFontLineHeight() const override { return _lineHeight; }

    // Pixels, 0 without kerning.
    int getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const;

    // The glyph of `code` (in the selected charmap's encoding) as tightly
    // packed 8-bit coverage rows, whatever pitch and pixel mode FreeType gave
    // (mono, 2/4-bit grey, colour bitmaps' alpha). outRect: bearing X,
    // -bearing Y, metrics width and height (pixels); outWidth/outHeight the
    // bitmap's size. With an outline: two bytes a pixel over the union of
    // the glyph and its border, outRect that union (y moved down by the
    // outline size). Null, with zero size and advance, when the glyph cannot
    // be loaded. The bytes belong to the font and stay valid until its next
    // getGlyphBitmap.
    unsigned char* getGlyphBitmap(uint64_t code, long& outWidth, long& outHeight, Rect& outRect, int& xAdvance);
    // Copies a bitmap from getGlyphBitmap into atlas page data (rows of
    // FontAtlas::CacheTextureWidth pixels, two bytes each with an outline) at
    // (posX, posY), as its distance map for a distance-field font; what would
    // fall outside the page is not written.
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

    // Pixels.
    int getFontAscender() const;
    // Null without face.
    const char* getFontFamily() const;
    const std::string& getFontName() const { return _fontName; }
    FT_Encoding getEncoding() const { return _encoding; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }

    void setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    // The set's text (UTF-8), or null for the dynamic collection.
    const char* getGlyphCollection() const;

private:
    // The stroked border of the glyph (8-bit rows going down) and its
    // grid-fitted box (26.6); false when the glyph has no outline.
    bool strokedOutline(uint64_t code, std::vector<unsigned char>& out, FT_BBox& box);
    // Replaces the glyph's coverage with the two-channel image of glyph and
    // border in _outlineScratch.
    bool blendWithOutline(uint64_t code, const unsigned char* coverage, long& outWidth, long& outHeight, Rect& outRect);
    // Whether the face exists and belongs to the library that is alive.
    bool hasLiveFace() const;

    FT_Face _fontRef = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    // This face's share of the file's bytes (FreeType reads them until
    // FT_Done_Face).
    std::shared_ptr<const Data> _fontData;
    bool _inFontDataCache = false;
    unsigned _libraryGeneration = 0;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    // Repacked rows of the last glyph whose bitmap FreeType did not give as
    // tight 8-bit rows.
    std::vector<unsigned char> _glyphScratch;
    // The last outlined glyph's two-channel image.
    std::vector<unsigned char> _outlineScratch;
    FT_Stroker _stroker = nullptr;
    unsigned _strokerGeneration = 0;
};

} // namespace kite2d
