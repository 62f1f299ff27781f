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

#include <string>
#include <unordered_map>

namespace kite2d {

class FontAtlas;

class FontAtlasCache {
public:
    // The shared atlas for the configuration, with one reference for the
    // caller; null (nothing stored) when the font or its atlas cannot be made.
    static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
    // The key getFontAtlasTTF files the configuration under.
    static std::string keyForTTF(const _ttfConfig& config);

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
    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

} // namespace kite2d
