/*
 * Packs rendered glyphs into 512 x 512 page textures and keeps a definition for each character
 * handled. prepareLetterDefinitions drives it: findNewCharacters picks the characters and their
 * font codes, the FreeType font renders each glyph, cells are laid left to right in rows, and
 * uploadRows sends the touched rows to GL. Glyphs are written first to a CPU copy of the current
 * page only, so that page must be uploaded before the copy is cleared for the next. Purging
 * empties the atlas and tells its users through two events.
 */
#include "kite/2d/FontAtlas.h"

#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Log.h"
#include "kite/math/Size.h"
#include "kite/renderer/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace kite2d {

const int FontAtlas::CacheTextureWidth = 512;
const int FontAtlas::CacheTextureHeight = 512;
const char* FontAtlas::CMD_PURGE_FONTATLAS = "__kt_PURGE_FONTATLAS";
const char* FontAtlas::CMD_RESET_FONTATLAS = "__kt_RESET_FONTATLAS";

namespace {

float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

// For a font that is not FreeType the constructor stops early: no page, line height 0, and
// prepareLetterDefinitions does nothing. Textures, definitions and line height must then come in
// through the setters.
FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    // Not retained separately: the reference on `_font` keeps it alive.
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (!_fontFreeType)
        return;

    _lineHeight = static_cast<float>(_font->getFontLineHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    if (_fontFreeType->isDistanceFieldEnabled())
        _letterPadding += 2 * FontFreeType::DistanceMapSpread;
    // One byte per pixel, 262144 in all. An outline doubles it to 524288, as AI88 takes two bytes
    // per pixel.
    _currentPageDataSize = CacheTextureWidth * CacheTextureHeight;
    const float outlineSize = _fontFreeType->getOutlineSize();
    if (outlineSize > 0) {
        // The outline grows the line above and below: size 2 adds 4.
        _lineHeight += 2 * outlineSize;
        _currentPageDataSize *= 2;
    }
    _currentPageData.assign(static_cast<size_t>(_currentPageDataSize), 0);
    // Must come last, since addEmptyPage sizes its zeros by `_currentPageDataSize`.
    addEmptyPage(0);
}

FontAtlas::~FontAtlas() {
    _font->release();
    releaseTextures();
    // The converter is open only if a GB2312 conversion asked for it and iconv_open succeeded.
    if (_iconv != reinterpret_cast<iconv_t>(-1))
        iconv_close(_iconv);
}

// The new texture starts with one reference and addTexture takes another, so the release at the
// end leaves the page map as owner, or destroys the texture when GL refused it.
bool FontAtlas::addEmptyPage(int page) {
    const bool outlined = _fontFreeType && _fontFreeType->getOutlineSize() > 0;
    auto* texture = new Texture2D();
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    // Zeros of its own: the CPU copy still holds the current page, which
    // stays current if GL refuses this one.
    const std::vector<unsigned char> empty(static_cast<size_t>(_currentPageDataSize), 0);
    const bool made =
        texture->initWithData(empty.data(), _currentPageDataSize,
                              outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8, CacheTextureWidth,
                              CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    if (made)
        addTexture(texture, page);
    else
        log("FontAtlas: page %d of %s cannot be made", page,
            _fontFreeType ? _fontFreeType->getFontName().c_str() : "a font");
    texture->release();
    return made;
}

// Definitions are left alone and still name page numbers that no longer exist; reset clears both.
void FontAtlas::releaseTextures() {
    for (auto& page : _atlasTextures)
        page.second->release();
    _atlasTextures.clear();
}

void FontAtlas::reset() {
    releaseTextures();
    _currLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _letterDefinitions.clear();
    if (_fontFreeType) {
        // Without this, old glyphs left in the CPU copy would be uploaded along with the new rows.
        std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
        addEmptyPage(0);
    }
}

void FontAtlas::purgeTexturesAtlas() {
    if (!_fontFreeType)
        return;
    // The labels' purge handlers may give back the last reference.
    retain();
    reset();
    // With no Director or dispatcher the atlas is still emptied and forgotten, just without the
    // events.
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (dispatcher)
        dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    FontAtlasCache::forgetFontAtlas(this);
    if (dispatcher)
        dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    release();
}

void FontAtlas::listenRendererRecreated(EventCustom* /*event*/) { purgeTexturesAtlas(); }

void FontAtlas::addLetterDefinition(char32_t letter, const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[letter] = letterDefinition;
}

// False has two meanings: with no entry the output is untouched, while an entry marked invalid is
// still copied out.
bool FontAtlas::getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& letterDefinition) const {
    auto it = _letterDefinitions.find(letter);
    if (it == _letterDefinitions.end())
        return false;
    letterDefinition = it->second;
    return letterDefinition.validDefinition;
}

void FontAtlas::scaleFontLetterDefinition(float scale) {
    for (auto& entry : _letterDefinitions) {
        FontLetterDefinition& d = entry.second;
        d.width *= scale;
        d.height *= scale;
        d.offsetX *= scale;
        d.offsetY *= scale;
        // Truncation loses the fraction for good: an advance of 7 scaled by 0.5 becomes 3, and
        // scaling that by 2 gives 6.
        d.xAdvance = static_cast<int>(d.xAdvance * scale);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    if (!texture)
        return;
    // Retained before the old texture is released, so storing the same texture in its own slot
    // again cannot destroy it.
    texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _atlasTextures.emplace(slot, texture);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const {
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

void FontAtlas::findNewCharacters(const std::u32string& u32Text, CodeMap& charCodeMap) {
    std::u32string newChars;
    std::unordered_set<char32_t> seen;
    for (char32_t c : u32Text) {
        // A character stored with an invalid definition counts as known and is not tried again.
        // For "abca" with b known, the result is a, c.
        if (_letterDefinitions.find(c) == _letterDefinitions.end() && seen.insert(c).second)
            newChars.push_back(c);
    }
    if (newChars.empty() || !_fontFreeType)
        return;

    switch (_fontFreeType->getEncoding()) {
    case FT_ENCODING_UNICODE:
        for (char32_t c : newChars)
            charCodeMap.emplace_back(c, static_cast<unsigned int>(c));
        break;
    case FT_ENCODING_GB2312: conversionU32TOGB2312(newChars, charCodeMap); break;
    default:
        // Other encodings would need their own tables: no glyph is added.
        break;
    }
}

void FontAtlas::conversionU32TOGB2312(const std::u32string& u32Text, CodeMap& charCodeMap) {
    // One attempt per atlas: after a failure neither the open nor the log is repeated.
    if (!_iconvTried) {
        _iconvTried = true;
        _iconv = iconv_open("GBK//TRANSLIT", "UTF-32LE");
        if (_iconv == reinterpret_cast<iconv_t>(-1))
            log("FontAtlas: no UTF-32 to GBK converter; GB2312 characters map to 0");
    }
    // One character at a time, read by the encoding's rule (a lead byte of
    // 0x81 or more starts a two-byte code): a character GBK lacks maps to 0
    // and leaves every other character's code as it is.
    for (char32_t c : u32Text) {
        unsigned int code = 0;
        if (c < 0x80) {
            code = static_cast<unsigned int>(c);
        } else if (_iconv != reinterpret_cast<iconv_t>(-1)) {
            // Bytes are laid out low first to match "UTF-32LE" whatever the host's byte order:
            // U+4E2D becomes 2D 4E 00 00.
            char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                          static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
            char out[8] = {};
            char* inPtr = in;
            size_t inLeft = sizeof in;
            char* outPtr = out;
            size_t outLeft = sizeof out;
            // Puts the converter back in its initial state, so nothing carries over from the
            // previous character.
            iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
            const size_t converted = iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
            const size_t written = sizeof out - outLeft;
            const auto b0 = static_cast<unsigned char>(out[0]);
            const auto b1 = static_cast<unsigned char>(out[1]);
            if (converted != static_cast<size_t>(-1) && inLeft == 0) {
                // Transliteration may answer with a '?', which is taken as no match; a real '?' is
                // below 0x80 and never gets here. A longer spelling, such as three letters for one
                // sign, fits neither case and leaves 0.
                if (written == 1 && b0 < 0x80 && b0 != '?')
                    code = b0;
                else if (written == 2 && b0 >= 0x81)
                    code = (static_cast<unsigned int>(b0) << 8) | b1;
            }
        }
        // Code 0 is passed on as well, so the caller can record the character as invalid.
        charCodeMap.emplace_back(c, code);
    }
}

// Sends rows startY up to, but not including, endY of the CPU copy to the current page, clamped to
// the page. It must therefore run before `_currentPage` moves on.
void FontAtlas::uploadRows(int startY, int endY) {
    startY = std::max(startY, 0);
    endY = std::min(endY, CacheTextureHeight);
    Texture2D* page = getTexture(_currentPage);
    if (!page || endY <= startY)
        return;
    // 512 bytes for A8, 1024 for AI88.
    const size_t rowBytes = static_cast<size_t>(_currentPageDataSize / CacheTextureHeight);
    page->updateWithData(_currentPageData.data() + rowBytes * startY, 0, startY, CacheTextureWidth, endY - startY);
}

// Definitions are stored glyph by glyph, so when a page is refused midway the earlier glyphs of
// the text remain usable even though the result is false.
bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text) {
    if (!_fontFreeType)
        return false;
    CodeMap codeMap;
    findNewCharacters(utf32Text, codeMap);
    if (codeMap.empty())
        return false;
    // An atlas whose pages were dropped packs into a fresh one.
    if (!getTexture(_currentPage) && !addEmptyPage(_currentPage))
        return false;

    const int halfPadding = _letterPadding / 2;
    const int halfEdge = _letterEdgeExtend / 2;
    // Without a distance field this is 0 + 2, which puts one pixel of border on each side of the
    // glyph.
    const int margin = _letterPadding + _letterEdgeExtend;
    const float scale = contentScaleFactor();
    // Rows above the open one were uploaded by earlier calls; the open row may gain glyphs, so
    // upload starts at its top.
    int startY = static_cast<int>(_currentPageOrigY);

    long bitmapWidth = 0;
    long bitmapHeight = 0;
    Rect rect;
    int advance = 0;
    FontLetterDefinition def;
    bool pageRefused = false;
    for (const auto& [character, code] : codeMap) {
        if (code == 0 && character != 0) {
            // No code in the font's encoding: not FreeType's missing glyph.
            _letterDefinitions[character] = FontLetterDefinition();
            continue;
        }
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(code, bitmapWidth, bitmapHeight, rect, advance);
        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            def.validDefinition = true;
            def.width = rect.size.width + margin;
            def.height = rect.size.height + margin;
            // The cell begins outside the glyph by half the padding and half the edge, so the
            // offset moves back by as much and the glyph still lands at its own position.
            def.offsetX = rect.origin.x - halfPadding - halfEdge;
            def.offsetY = _fontAscender + rect.origin.y - halfPadding - halfEdge;
            def.xAdvance = advance;

            // What the cell takes of the page: the written bitmap may be
            // larger than the metrics' box.
            const int cellWidth = static_cast<int>(std::max<float>(def.width, bitmapWidth + margin));
            // A box 20 high with a bitmap 23 high and margin 2 gives max(22, 25) = 25.
            const int cellHeight = static_cast<int>(std::max<float>(def.height, bitmapHeight + margin));
            if (cellWidth > CacheTextureWidth || cellHeight > CacheTextureHeight) {
                log("FontAtlas: glyph U+%04X of %s (%d x %d pixels) is larger than a page and is not drawn",
                    static_cast<unsigned>(character), _fontFreeType->getFontName().c_str(), cellWidth, cellHeight);
                // Storing an invalid definition keeps later texts from rendering and logging this
                // glyph again. `def` is shared by all turns of the loop, so it is cleared too.
                def = FontLetterDefinition();
                _letterDefinitions[character] = def;
                continue;
            }
            // Wrapping to a new row changes all three before it is known whether a needed page can
            // be made.
            const float savedOrigX = _currentPageOrigX;
            const float savedOrigY = _currentPageOrigY;
            const int savedLineHeight = _currLineHeight;
            bool newRow = false;
            // At x = 500 a cell 20 wide would end at 520 and wraps; one ending exactly at 512
            // stays.
            if (_currentPageOrigX + cellWidth > CacheTextureWidth) {
                _currentPageOrigY += _currLineHeight;
                _currLineHeight = 0;
                _currentPageOrigX = 0;
                newRow = true;
            }
            // A new row must hold a line; any cell must fit below the row's
            // top (a glyph may be taller than the line height). An empty page
            // always takes the cell (it is no larger than a page).
            const bool pageFull = (newRow && _currentPageOrigY + _lineHeight + margin >= CacheTextureHeight) ||
                                  _currentPageOrigY + cellHeight > CacheTextureHeight;
            // With line height 30 and margin 2, a new row at y = 480 reaches 512 and counts as
            // full. The second test stops an empty page from being skipped.
            if (pageFull && (_currentPageOrigX > 0 || _currentPageOrigY > 0)) {
                if (!addEmptyPage(_currentPage + 1)) {
                    // No page for this glyph: it and the rest of the text
                    // stay undefined (a later text tries again), and the full
                    // page, its CPU copy and the packing position stay as
                    // they were, so nothing packs over its glyphs.
                    _currentPageOrigX = savedOrigX;
                    _currentPageOrigY = savedOrigY;
                    _currLineHeight = savedLineHeight;
                    pageRefused = true;
                    break;
                }
                // The order is fixed: upload while the CPU copy and `_currentPage` still belong to
                // the full page, then clear the copy, then move on.
                uploadRows(startY, CacheTextureHeight);
                startY = 0;
                _currentPageOrigX = 0;
                _currentPageOrigY = 0;
                _currLineHeight = 0;
                std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
                ++_currentPage;
            }
            // A row is as high as its tallest bitmap plus margin, and the next row starts below
            // that.
            _currLineHeight = std::max(_currLineHeight, static_cast<int>(bitmapHeight) + margin);
            _fontFreeType->renderCharAt(_currentPageData.data(), static_cast<int>(_currentPageOrigX) + halfEdge,
                                        static_cast<int>(_currentPageOrigY) + halfEdge, bitmap, bitmapWidth,
                                        bitmapHeight);
            def.U = _currentPageOrigX;
            def.V = _currentPageOrigY;
            def.textureID = _currentPage;
            // The extra 1 leaves an unused pixel column between neighbouring cells.
            _currentPageOrigX += cellWidth + 1;
            // Packing is done in pixels and the stored cell is in points: pixel 100 at scale 2
            // becomes 50. Offsets and advance are left in pixels.
            def.U /= scale;
            def.V /= scale;
            def.width /= scale;
            def.height /= scale;
        } else {
            // A glyph with no image, such as a space, stays valid while it has an advance, so it
            // still moves the pen; with neither it is invalid.
            def.validDefinition = advance != 0;
            def.width = def.height = 0;
            def.U = def.V = 0;
            def.offsetX = def.offsetY = 0;
            def.textureID = 0;
            def.xAdvance = advance;
            _currentPageOrigX += 1;
        }
        _letterDefinitions[character] = def;
    }
    // Runs after a refused page too, so glyphs already placed in the CPU copy reach the texture.
    // With startY 40 and one row 30 high it sends rows 40 to 69.
    uploadRows(startY, static_cast<int>(_currentPageOrigY) + _currLineHeight);
    return !pageRefused;
}

void FontAtlas::setAliasTexParameters() {
    // Existing pages change only when the mode does; the flag also sets the mode of pages made
    // later.
    if (_antialiasEnabled) {
        _antialiasEnabled = false;
        for (auto& page : _atlasTextures)
            page.second->setAliasTexParameters();
    }
}

void FontAtlas::setAntiAliasTexParameters() {
    if (!_antialiasEnabled) {
        _antialiasEnabled = true;
        for (auto& page : _atlasTextures)
            page.second->setAntiAliasTexParameters();
    }
}

} // namespace kite2d
