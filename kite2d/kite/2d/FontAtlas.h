#pragma once
// kite2d::FontAtlas: the glyphs of one font at one size and set of options —
// a definition per character used so far and the page textures that hold
// their images. A TrueType atlas rasterises new characters on demand through
// its FontFreeType and packs them into 512 x 512 pages (A8, or AI88 with an
// outline); bitmap-font and char-map fonts fill their atlas once.
//
// Labels share atlases through FontAtlasCache and give them back with
// FontAtlasCache::releaseFontAtlas, never with a plain release.
//
// Glyph cells never reach outside a page: a cell that does not fit the rest
// of the page starts a new page, and one larger than a page gets an invalid
// definition (the letter is not drawn).
//
// Kite thread only, with the GL context current for everything that makes or
// updates page textures.

#include "kite/base/Ref.h"

#include <iconv.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kite2d {

class EventCustom;
class Font;
class FontFreeType;
class Texture2D;

// The glyph of one character. u, v, width and height are in points (the
// cell in its page); offsets and advance in pixels of the font.
struct FontLetterDefinition {
    float U = 0;
    float V = 0;
    float width = 0;
    float height = 0;
    float offsetX = 0; // pen position to the cell's left
    float offsetY = 0; // line top to the cell's top
    int textureID = 0; // page index
    bool validDefinition = false;
    int xAdvance = 0;
};

class FontAtlas : public Ref {
public:
    static const int CacheTextureWidth; // 512
    static const int CacheTextureHeight; // 512
    static const char* CMD_PURGE_FONTATLAS; // "__kt_PURGE_FONTATLAS"
    static const char* CMD_RESET_FONTATLAS; // "__kt_RESET_FONTATLAS"

    using LetterDefinitions = std::unordered_map<char32_t, FontLetterDefinition>;
    // Page number to texture (retained), in page order.
    using Pages = std::map<int, Texture2D*>;

    // Retains the font. A TrueType font's atlas starts with an empty page 0
    // (check getTexture(0): null when GL refused the texture).
    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char32_t letter, const FontLetterDefinition& letterDefinition);
    // False when the character has no definition; otherwise copies it out
    // and answers its valid flag.
    bool getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& letterDefinition) const;
    // Adds the characters of the text that have no definition yet (TrueType
    // atlases only), rendering their glyphs and uploading the rows written.
    // False when nothing was new, the atlas has no TrueType font, or GL
    // refused a new page: the glyphs that needed it stay undefined and the
    // pages already there keep theirs.
    bool prepareLetterDefinitions(const std::u32string& utf32Text);

    // Retains the texture under the page number (a texture already there is
    // released).
    void addTexture(Texture2D* texture, int slot);
    // Null for a page that does not exist.
    Texture2D* getTexture(int slot) const;
    const Pages& getTextures() const { return _atlasTextures; }
    int getPageCount() const { return static_cast<int>(_atlasTextures.size()); }

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    const Font* getFont() const { return _font; }
    Font* getFont() { return _font; }

    // Width, height, offsets times scale, advance (int)(advance * scale);
    // u, v and pages stay (the label's shrink-to-fit measures with it).
    void scaleFontLetterDefinition(float scale);
    const LetterDefinitions& getLetterDefinitions() const { return _letterDefinitions; }
    void setLetterDefinitions(const LetterDefinitions& definitions) { _letterDefinitions = definitions; }
    void swapLetterDefinitions(LetterDefinitions& definitions) { _letterDefinitions.swap(definitions); }

    // Every page and definition dropped, packing back at page 0 (a TrueType
    // atlas gets a fresh empty page 0).
    void reset();
    void releaseTextures();
    // TrueType atlases: reset, then "__kt_PURGE_FONTATLAS" and
    // "__kt_RESET_FONTATLAS" through the Director's dispatcher with the atlas
    // as user data; the labels give the atlas up on the first and take a new
    // one from the cache on the second. The cache forgets this atlas between
    // the two, so those new ones are fresh.
    void purgeTexturesAtlas();
    void listenRendererRecreated(EventCustom* event);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    // Where the packer stands (pixels), for tests and diagnostics.
    int getCurrentPage() const { return _currentPage; }
    float getCurrentPageOriginX() const { return _currentPageOrigX; }
    float getCurrentPageOriginY() const { return _currentPageOrigY; }

protected:
    // (character, code for the font) of the characters without definition,
    // in text order, each once.
    using CodeMap = std::vector<std::pair<char32_t, unsigned int>>;
    void findNewCharacters(const std::u32string& u32Text, CodeMap& charCodeMap);
    void conversionU32TOGB2312(const std::u32string& u32Text, CodeMap& charCodeMap);
    // A new empty page texture under `page`; false when GL refused it.
    bool addEmptyPage(int page);
    void uploadRows(int startY, int endY);

    Pages _atlasTextures;
    LetterDefinitions _letterDefinitions;
    float _lineHeight = 0;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    iconv_t _iconv = reinterpret_cast<iconv_t>(-1);
    bool _iconvTried = false;

    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 2;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

} // namespace kite2d
