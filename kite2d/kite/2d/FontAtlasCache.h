#pragma once
// kite2d::FontAtlasCache: the process-wide table that lets labels share font
// atlases. A TrueType atlas is keyed by its size, outline, distance-field
// option and font file (after the file-name lookup table).
//
// References: the map holds none of its own. The first caller of a key gets
// the atlas's creation reference, every later caller one more, and each
// gives its reference back with releaseFontAtlas, which erases the entry
// with the last one.
//
// Kite thread only; no lock.

#include "kite/2d/TTFConfig.h"
#include "kite/math/Vec2.h"

#include <string>
#include <unordered_map>

namespace kite2d {

class Font;
class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    // The shared atlas for the configuration, with one reference for the
    // caller; null (nothing stored) when the font or its atlas cannot be made.
    static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
    // The key getFontAtlasTTF files the configuration under.
    static std::string keyForTTF(const _ttfConfig& config);
    // A bitmap font's atlas by its .fnt file (after the file-name lookup
    // table) and image offset (pixels).
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    // Char-map atlases: by property list, by texture, or by image file, with
    // the cell size in pixels and the first character.
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    // The .fnt file read again and a new atlas filed under its key (the old
    // entry loses one reference); labels holding the old atlas keep it.
    static void reloadFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);

    // Gives one reference back; false, releasing nothing, for an atlas the
    // cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Every TrueType atlas purges its pages (its labels take fresh atlases
    // through the reset event); afterwards no entry names a purged atlas.
    // The Director calls it when it purges cached data and when it resets.
    static void purgeCachedData();
    // Every entry whose key contains fontFile (all for "") loses one
    // reference and is erased.
    static void unloadFontAtlasTTF(const std::string& fontFile);

    // Drops the entry that names the atlas, releasing nothing (a purged
    // atlas must not be handed out again).
    static void forgetFontAtlas(FontAtlas* atlas);
    // Entries in the cache (tests, diagnostics).
    static size_t getCachedAtlasCount() { return _atlasMap.size(); }

private:
    // The cached atlas of the key (one more reference), or the atlas of
    // `font` filed under it; null when there is no font or atlas.
    static FontAtlas* findOrMake(const std::string& key, Font* (*makeFont)(const void*), const void* args);
    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

} // namespace kite2d
