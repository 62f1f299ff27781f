/*
 * Renders TrueType glyphs through FreeType and writes them into atlas pages. create shares or
 * reads the file's bytes, opens a face on them and sets its size; createFontAtlas makes the atlas,
 * getGlyphBitmap turns a character code into a bitmap, and renderCharAt copies a bitmap into a
 * page. The fonts share one library and one table of file bytes. The library can be shut down
 * while fonts live, so a font remembers the generation its face and stroker belong to, and
 * getGlyphBitmap and the kerning and metric getters check hasLiveFace first.
 */
#include "kite/2d/FontFreeType.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/GlyphCoverage.h"
#include "kite/2d/GlyphDistanceMap.h"
#include "kite/base/Data.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kite2d {

const int FontFreeType::DistanceMapSpread = 3;

const char* FontFreeType::_glyphNEHE =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";

const char* FontFreeType::_glyphASCII =
    "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "\u00A1\u00A2\u00A3\u00A4\u00A5\u00A6\u00A7\u00A8\u00A9\u00AA\u00AB\u00AC\u00AD\u00AE\u00AF"
    "\u00B0\u00B1\u00B2\u00B3\u00B4\u00B5\u00B6\u00B7\u00B8\u00B9\u00BA\u00BB\u00BC\u00BD\u00BE\u00BF"
    "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
    "\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D7\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF"
    "\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF"
    "\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F7\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE ";

namespace {

FT_Library s_library = nullptr;
bool s_initialized = false;
// Bumped by every library start, so faces of an ended library are known.
unsigned s_generation = 0;

// referenceCount counts the fonts that took the entry, while each of them also holds its own share
// of the data. Dropping an entry therefore does not free bytes that an open face still reads.
struct FontDataEntry {
    std::shared_ptr<const Data> data;
    int referenceCount = 0;
};

std::unordered_map<std::string, FontDataEntry>& fontDataCache() {
    static std::unordered_map<std::string, FontDataEntry> cache;
    return cache;
}

float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

// The result still carries its creation reference and is not autoreleased; createFontAtlas passes
// that reference to the pool. On failure the release runs the destructor, which undoes whatever
// part of createFontObject was done.
FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

// A failed start leaves s_initialized false, so the next call tries again.
bool FontFreeType::initFreeType() {
    if (!s_initialized) {
        if (FT_Init_FreeType(&s_library) != 0) {
            log("FontFreeType: FreeType cannot be initialised");
            s_library = nullptr;
            return false;
        }
        s_initialized = true;
        ++s_generation;
    }
    return true;
}

FT_Library FontFreeType::getFTLibrary() {
    initFreeType();
    return s_initialized ? s_library : nullptr;
}

// FT_Done_FreeType also destroys the faces opened from the library, so fonts that outlive it must
// not free theirs. The next start raises s_generation, which keeps hasLiveFace false for them.
void FontFreeType::shutdownFreeType() {
    if (s_initialized) {
        FT_Done_FreeType(s_library);
        s_library = nullptr;
        fontDataCache().clear();
        s_initialized = false;
    }
}

// Forgets every entry whose name contains the text, even while fonts count in it. Those fonts keep
// their bytes, and the next font of that name reads the file again.
void FontFreeType::releaseFont(const std::string& fontName) {
    auto& cache = fontDataCache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->first.find(fontName) != std::string::npos)
            it = cache.erase(it);
        else
            ++it;
    }
}

size_t FontFreeType::getCachedFontDataCount() { return fontDataCache().size(); }

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline) : _distanceFieldEnabled(distanceFieldEnabled) {
    if (outline > 0) {
        // Outline 2 at a scale factor of 2 is 4 pixels. The stroker takes its radius in 1/64
        // pixel, so it is set to 4 * 64 = 256.
        _outlineSize = outline * contentScaleFactor();
        if (FT_Library library = getFTLibrary()) {
            if (FT_Stroker_New(library, &_stroker) == 0) {
                _strokerGeneration = s_generation;
                FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
            } else {
                _stroker = nullptr;
                log("FontFreeType: no stroker for outlines of %g pixels", static_cast<double>(_outlineSize));
            }
        }
    }
}

FontFreeType::~FontFreeType() {
    // FT_Stroker_Done works through the library the stroker was made from, so it is called only
    // while that same start of the library is running.
    if (_stroker && s_initialized && _strokerGeneration == s_generation)
        FT_Stroker_Done(_stroker);
    _stroker = nullptr;
    // Closed in the destructor's body, before the _fontData member goes, because the face reads
    // those bytes as long as it is open.
    if (hasLiveFace())
        FT_Done_Face(_fontRef);
    _fontRef = nullptr;
    if (_inFontDataCache) {
        auto& cache = fontDataCache();
        auto it = cache.find(_fontName);
        // Only the entry this face counted in (the cache may have forgotten
        // it and read the file again since).
        if (it != cache.end() && it->second.data == _fontData && --it->second.referenceCount <= 0)
            cache.erase(it);
    }
}

bool FontFreeType::hasLiveFace() const {
    // A restarted library sets s_initialized again, so the flag alone would let an old face pass:
    // one opened in generation 1 is refused once s_generation is 2.
    return _fontRef != nullptr && s_initialized && _libraryGeneration == s_generation;
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize) {
    _fontName = fontName;

    auto& cache = fontDataCache();
    auto it = cache.find(fontName);
    if (it == cache.end()) {
        auto data = std::make_shared<Data>(FileUtils::getInstance()->getDataFromFile(fontName));
        if (data->isNull() || data->getSize() <= 0) {
            log("FontFreeType: cannot read the font file %s", fontName.c_str());
            return false;
        }
        it = cache.emplace(fontName, FontDataEntry{std::move(data), 0}).first;
    }
    // Counted before the steps that can still fail; _inFontDataCache tells the destructor to take
    // the count back.
    ++it->second.referenceCount;
    _fontData = it->second.data;
    _inFontDataCache = true;

    if (!initFreeType())
        return false;

    // The face reads straight from the shared bytes, as FreeType makes no copy of them, so
    // _fontData has to last as long as the face.
    FT_Face face = nullptr;
    FT_Error error =
        FT_New_Memory_Face(s_library, _fontData->getBytes(), static_cast<FT_Long>(_fontData->getSize()), 0, &face);
    if (error != 0) {
        log("FontFreeType: FreeType cannot open the font %s (error %d)", fontName.c_str(), error);
        return false;
    }
    _libraryGeneration = s_generation;
    // Owned from here on, so the destructor frees it on every later failure.
    _fontRef = face;

    // Without a Unicode map the first one with a known encoding is used, and _encoding records
    // which; character codes are then looked up in that encoding.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Encoding found = FT_ENCODING_NONE;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i]->encoding;
                break;
            }
        }
        if (found == FT_ENCODING_NONE || FT_Select_Charmap(face, found) != 0) {
            log("FontFreeType: the font %s has no usable character map", fontName.c_str());
            return false;
        }
        _encoding = found;
    }

    // FreeType takes the size in 1/64 point: size 24 at a scale factor of 2 is 24 * 64 * 2 = 3072,
    // or 48 points, which at 72 dpi are 48 pixels.
    const auto size = static_cast<FT_F26Dot6>(fontSize * 64.0f * contentScaleFactor());
    error = FT_Set_Char_Size(face, size, size, 72, 72);
    if (error != 0) {
        log("FontFreeType: the font %s cannot be set to size %.2f (error %d)", fontName.c_str(), fontSize, error);
        return false;
    }

    // The descender is normally negative, so subtracting it adds the depth below the baseline:
    // 2816 and -704 give 3520 >> 6 = 55 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

// An atlas made earlier comes back as it is, without another reference, and that path skips
// autorelease because the font's creation reference can go to the pool only once. The two later
// exits hand it over, on failure as well as on success.
FontAtlas* FontFreeType::createFontAtlas() {
    if (_fontAtlas)
        return _fontAtlas;
    auto* atlas = new FontAtlas(*this);
    if (!atlas->getTexture(0)) {
        log("FontFreeType: no atlas page can be made for %s", _fontName.c_str());
        atlas->release();
        autorelease();
        return nullptr;
    }
    _fontAtlas = atlas;
    // A DYNAMIC font gives the atlas no letters in advance; the other collections are decoded from
    // UTF-8 and prepared at once.
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        std::u32string utf32;
        if (const char* glyphs = getGlyphCollection(); glyphs && StringUtils::UTF8ToUTF32(glyphs, utf32))
            _fontAtlas->prepareLetterDefinitions(utf32);
    }
    autorelease();
    return _fontAtlas;
}

int FontFreeType::getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const {
    if (!hasLiveFace())
        return 0;
    const FT_UInt first = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(firstChar));
    // Index 0 is FreeType's missing glyph, so there is no pair to look up.
    if (!first)
        return 0;
    const FT_UInt second = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(secondChar));
    if (!second)
        return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    // FreeType reports 1/64 pixels: -128 becomes -2.
    return static_cast<int>(kerning.x >> 6);
}

int* FontFreeType::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    if (!hasLiveFace())
        return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0)
        return nullptr;
    // Zeroed at once, so the first letter and a face without kerning data need no further step.
    // The array passes to the caller.
    int* sizes = new int[outNumLetters]();
    if (FT_HAS_KERNING(_fontRef) && outNumLetters > 1) {
        for (int c = 1; c < outNumLetters; ++c)
            sizes[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
    }
    return sizes;
}

int FontFreeType::getFontAscender() const {
    return hasLiveFace() ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

const char* FontFreeType::getFontFamily() const { return hasLiveFace() ? _fontRef->family_name : nullptr; }

void FontFreeType::setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs) {
    _usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM)
        _customGlyphs = customGlyphs ? customGlyphs : "";
}

// The pointer stays the font's own: a custom text lasts until setGlyphCollection replaces it. Null
// stands for DYNAMIC.
const char* FontFreeType::getGlyphCollection() const {
    switch (_usedGlyphs) {
    case GlyphCollection::CUSTOM: return _customGlyphs.c_str();
    case GlyphCollection::ASCII: return _glyphASCII;
    case GlyphCollection::NEHE: return _glyphNEHE;
    case GlyphCollection::DYNAMIC: break;
    }
    return nullptr;
}

// Gives one byte of coverage per pixel, or two for an outlined font. The buffer is FreeType's
// glyph slot or one of the scratch vectors, so the caller must not free it and must use it before
// the next glyph is loaded from this font. A failure returns null with the rectangle's size and
// the advance set to 0.
unsigned char* FontFreeType::getGlyphBitmap(uint64_t code, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance) {
    outWidth = outHeight = 0;
    auto fail = [&]() -> unsigned char* {
        outRect.size.width = outRect.size.height = 0;
        xAdvance = 0;
        return nullptr;
    };
    if (!hasLiveFace())
        return fail();
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(code), flags) != 0)
        return fail();

    const FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // The rectangle's y runs downward while FreeType's runs upward, so a top edge 18 pixels above
    // the baseline becomes -18.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    const FT_Bitmap& bitmap = slot->bitmap;
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    outWidth = width;
    outHeight = rows;
    // A blank such as a space has no pixels but does have an advance, so it must not go through
    // fail(), which would zero xAdvance.
    if (width == 0 || rows == 0 || !bitmap.buffer)
        return bitmap.buffer;

    unsigned char* coverage = bitmap.buffer;
    // 8-bit grey in tight rows going down: FreeType's own buffer will do.
    if (!(bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 &&
          bitmap.pitch == static_cast<int>(width))) {
        if (!copyGlyphCoverage(bitmap, _glyphScratch)) {
            log("FontFreeType: glyph %llu of %s has an unsupported pixel mode %d",
                static_cast<unsigned long long>(code), _fontName.c_str(), bitmap.pixel_mode);
            return fail();
        }
        coverage = _glyphScratch.data();
    }
    if (_outlineSize <= 0)
        return coverage;
    return blendWithOutline(code, coverage, outWidth, outHeight, outRect) ? _outlineScratch.data() : fail();
}

// Renders the outer stroke of a character into out and gives its box in 1/64 pixel; both count
// only when the result is true. Loading the character again replaces the face's glyph slot, so the
// caller must have saved what it needs from there.
bool FontFreeType::strokedOutline(uint64_t code, std::vector<unsigned char>& out, FT_BBox& box) {
    if (!_stroker || FT_Load_Char(_fontRef, static_cast<FT_ULong>(code), FT_LOAD_NO_BITMAP) != 0 ||
        _fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // FT_Get_Glyph makes a copy that is owned here. Stroking with the destroy flag swaps it for
    // the stroked glyph and frees the source, so one FT_Done_Glyph on each path is enough.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0)
        return false;
    // Only the outside border: the glyph itself is the other channel.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) != 0 || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // Grid fitting rounds the box outward to whole pixels: an xMin of -70 and an xMax of 650
    // become -128 and 704, so the width is 832 >> 6 = 13.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
    const long width = (box.xMax - box.xMin) >> 6;
    const long rows = (box.yMax - box.yMin) >> 6;
    if (width <= 0 || rows <= 0 || width > 4096 || rows > 4096) {
        FT_Done_Glyph(glyph);
        return false;
    }
    out.assign(static_cast<size_t>(width * rows), 0);
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(rows);
    target.pitch = static_cast<int>(width);
    target.buffer = out.data();
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    target.num_grays = 256;
    // The bitmap's lower left corner is (0, 0), so the box's corner is moved there; parts left or
    // below it would be cut off.
    FT_Outline_Translate(outline, -box.xMin, -box.yMin);
    const bool rendered = FT_Outline_Get_Bitmap(getFTLibrary(), outline, &target) == 0;
    FT_Done_Glyph(glyph);
    // A positive pitch: FreeType writes the top row first.
    return rendered;
}

// Merges glyph and stroke into one two-byte bitmap covering both boxes, measured in pixels with y
// upward. With outline size 2, a glyph spanning x 1 to 11 and y 0 to 12 and a stroke spanning x -1
// to 13 and y -2 to 14 give 14 x 16 pixels. The stroke lands at column 0, row 0, the glyph at
// column 2, row 2, and the origin becomes (-1, -14 + 2 = -12).
bool FontFreeType::blendWithOutline(uint64_t code, const unsigned char* coverage, long& outWidth, long& outHeight,
                                    Rect& outRect) {
    const long glyphWidth = outWidth;
    const long glyphRows = outHeight;
    // The glyph's coverage outlives the outline load only as a copy.
    std::vector<unsigned char> glyph(coverage, coverage + glyphWidth * glyphRows);
    const long glyphMinX = static_cast<long>(_fontRef->glyph->bitmap_left);
    const long glyphMaxY = static_cast<long>(_fontRef->glyph->bitmap_top);
    std::vector<unsigned char> border;
    FT_BBox box{};
    if (!strokedOutline(code, border, box))
        return false;
    const long outlineMinX = box.xMin >> 6;
    const long outlineMaxX = box.xMax >> 6;
    const long outlineMinY = box.yMin >> 6;
    const long outlineMaxY = box.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long glyphMinY = glyphMaxY - glyphRows;
    const long glyphMaxX = glyphMinX + glyphWidth;

    const long minX = std::min(glyphMinX, outlineMinX);
    const long maxY = std::max(glyphMaxY, outlineMaxY);
    const long width = std::max(glyphMaxX, outlineMaxX) - minX;
    const long height = maxY - std::min(glyphMinY, outlineMinY);
    outRect.origin.x = static_cast<float>(minX);
    outRect.origin.y = static_cast<float>(-maxY) + _outlineSize;
    if (width <= 0 || height <= 0)
        return false;

    _outlineScratch.assign(static_cast<size_t>(width * height * 2), 0);
    // Byte 0 of each pixel the outline, byte 1 the glyph (luminance and
    // alpha of the page).
    auto place = [this, width, height](const unsigned char* src, long srcWidth, long srcRows, long left, long top,
                                       int channel) {
        for (long y = 0; y < srcRows; ++y) {
            const long row = top + y;
            if (row < 0 || row >= height)
                continue;
            for (long x = 0; x < srcWidth; ++x) {
                const long column = left + x;
                if (column >= 0 && column < width)
                    _outlineScratch[static_cast<size_t>((row * width + column) * 2 + channel)] = src[y * srcWidth + x];
            }
        }
    };
    // Rows are counted down from maxY, so each part's top offset is maxY minus its own top edge.
    place(border.data(), outlineWidth, outlineMaxY - outlineMinY, outlineMinX - minX, maxY - outlineMaxY, 0);
    place(glyph.data(), glyphWidth, glyphRows, glyphMinX - minX, maxY - glyphMaxY, 1);
    outRect.size.width = static_cast<float>(width);
    outRect.size.height = static_cast<float>(height);
    outWidth = width;
    outHeight = height;
    return true;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    if (!dest || !bitmap || bitmapWidth <= 0 || bitmapHeight <= 0)
        return;
    // Declared outside the branch because src may point into it until the last row is copied.
    std::vector<uint8_t> distanceMap;
    const unsigned char* src = bitmap;
    long srcWidth = bitmapWidth;
    long srcHeight = bitmapHeight;
    if (_distanceFieldEnabled) {
        distanceMap = makeGlyphDistanceMap(bitmap, static_cast<int>(bitmapWidth), static_cast<int>(bitmapHeight),
                                           DistanceMapSpread);
        src = distanceMap.data();
        // The map has a margin on each side: with a spread of 3, a 10 x 12 glyph becomes 16 x 18.
        srcWidth += 2 * DistanceMapSpread;
        srcHeight += 2 * DistanceMapSpread;
    }
    // Outlined pages hold two bytes per pixel, a distance map is read as one. FontAtlasCache asks
    // for a distance field only when the outline is below 1, so the two do not meet in fonts it
    // makes.
    const long bytesPerPixel = _outlineSize > 0 ? 2 : 1;
    const long pageWidth = FontAtlas::CacheTextureWidth;
    const long pageHeight = FontAtlas::CacheTextureHeight;
    // Clipped to the page; the atlas places cells so that nothing is cut.
    const long x0 = std::max<long>(posX, 0);
    const long y0 = std::max<long>(posY, 0);
    const long x1 = std::min<long>(static_cast<long>(posX) + srcWidth, pageWidth);
    const long y1 = std::min<long>(static_cast<long>(posY) + srcHeight, pageHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (long y = y0; y < y1; ++y) {
        // Skips the source pixels that were clipped away: with posX -2 and a source 16 wide, x0 is
        // 0 and x1 is 14, so a row starts 2 pixels in and 14 are copied.
        const unsigned char* row = src + ((y - posY) * srcWidth + (x0 - posX)) * bytesPerPixel;
        std::memcpy(dest + (y * pageWidth + x0) * bytesPerPixel, row, static_cast<size_t>((x1 - x0) * bytesPerPixel));
    }
}

} // namespace kite2d
