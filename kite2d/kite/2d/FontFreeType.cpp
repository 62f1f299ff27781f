#include "kite/2d/FontFreeType.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/GlyphCoverage.h"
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

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    if (distanceFieldEnabled || outline > 0) {
        log("FontFreeType: outlined and distance-field glyphs are not supported (%s, outline %d)", fontName.c_str(),
            outline);
        return nullptr;
    }
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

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

void FontFreeType::shutdownFreeType() {
    if (s_initialized) {
        FT_Done_FreeType(s_library);
        s_library = nullptr;
        fontDataCache().clear();
        s_initialized = false;
    }
}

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
    if (outline > 0)
        _outlineSize = outline * contentScaleFactor();
}

FontFreeType::~FontFreeType() {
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
    ++it->second.referenceCount;
    _fontData = it->second.data;
    _inFontDataCache = true;

    if (!initFreeType())
        return false;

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

    const auto size = static_cast<FT_F26Dot6>(fontSize * 64.0f * contentScaleFactor());
    error = FT_Set_Char_Size(face, size, size, 72, 72);
    if (error != 0) {
        log("FontFreeType: the font %s cannot be set to size %.2f (error %d)", fontName.c_str(), fontSize, error);
        return false;
    }

    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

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
    if (!first)
        return 0;
    const FT_UInt second = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(secondChar));
    if (!second)
        return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    return static_cast<int>(kerning.x >> 6);
}

int* FontFreeType::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    if (!hasLiveFace())
        return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0)
        return nullptr;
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

const char* FontFreeType::getGlyphCollection() const {
    switch (_usedGlyphs) {
    case GlyphCollection::CUSTOM: return _customGlyphs.c_str();
    case GlyphCollection::ASCII: return _glyphASCII;
    case GlyphCollection::NEHE: return _glyphNEHE;
    case GlyphCollection::DYNAMIC: break;
    }
    return nullptr;
}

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
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    const FT_Bitmap& bitmap = slot->bitmap;
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    outWidth = width;
    outHeight = rows;
    if (width == 0 || rows == 0 || !bitmap.buffer)
        return bitmap.buffer;

    // 8-bit grey in tight rows going down: FreeType's own buffer will do.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 && bitmap.pitch == static_cast<int>(width))
        return bitmap.buffer;

    if (!copyGlyphCoverage(bitmap, _glyphScratch)) {
        log("FontFreeType: glyph %llu of %s has an unsupported pixel mode %d", static_cast<unsigned long long>(code),
            _fontName.c_str(), bitmap.pixel_mode);
        return fail();
    }
    return _glyphScratch.data();
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    if (!dest || !bitmap || bitmapWidth <= 0 || bitmapHeight <= 0)
        return;
    const long pageWidth = FontAtlas::CacheTextureWidth;
    const long pageHeight = FontAtlas::CacheTextureHeight;
    // Clipped to the page; the atlas places cells so that nothing is cut.
    const long x0 = std::max<long>(posX, 0);
    const long y0 = std::max<long>(posY, 0);
    const long x1 = std::min<long>(static_cast<long>(posX) + bitmapWidth, pageWidth);
    const long y1 = std::min<long>(static_cast<long>(posY) + bitmapHeight, pageHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (long y = y0; y < y1; ++y) {
        const unsigned char* src = bitmap + (y - posY) * bitmapWidth + (x0 - posX);
        std::memcpy(dest + y * pageWidth + x0, src, static_cast<size_t>(x1 - x0));
    }
}

} // namespace kite2d
