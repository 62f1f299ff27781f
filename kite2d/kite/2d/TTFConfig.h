#pragma once
// kite2d::_ttfConfig (TTFConfig): what a TrueType label asks of its font —
// the font file, the size in points, which glyphs its atlas prepares up
// front, and the style options. Font atlases are shared by the key the
// font-atlas cache builds from it (size, outline, distance field, file).

#include <string>

namespace kite2d {

// Which characters a TrueType atlas rasterises when it is made: none (each
// label's text adds its own), the fixed NeHe or ASCII sets, or a custom text.
enum class GlyphCollection { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };

struct _ttfConfig {
    std::string fontFilePath;
    float fontSize = 12; // points
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // UTF-8; read only with GlyphCollection::CUSTOM, not owned.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0; // points
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    _ttfConfig(const std::string& filePath = "", float size = 12,
               GlyphCollection glyphCollection = GlyphCollection::DYNAMIC, const char* customGlyphCollection = nullptr,
               bool useDistanceField = false, int outline = 0, bool useItalics = false, bool useBold = false,
               bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphCollection), customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField), outlineSize(outline), italics(useItalics), bold(useBold),
          underline(useUnderline), strikethrough(useStrikethrough) {}
};

using TTFConfig = _ttfConfig;

} // namespace kite2d
