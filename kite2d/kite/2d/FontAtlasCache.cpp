/*
 * Finds a label's font atlas by a string key and builds it on a miss: the request becomes a key,
 * the map is searched, and a miss creates a font and asks it for its atlas. Bitmap and char-map
 * requests share findOrMake, which takes a maker function and its packed arguments, while the
 * TrueType path runs the same steps itself. All kinds live in one map, told apart only by the text
 * of their keys. A failed build stores nothing, so the next request tries again.
 */
#include "kite/2d/FontAtlasCache.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontCharMap.h"
#include "kite/2d/FontFNT.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/Texture2D.h"

#include <vector>

namespace kite2d {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

std::string FontAtlasCache::keyForTTF(const _ttfConfig& config) {
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    // An outline of 1 or more switches the distance field off, and the prefix follows the option
    // really used. Size 24 with outline 0 and the field on gives "df 24.00 0 " plus the file; with
    // outline 2 it gives "24.00 2 " plus the file, whether the field was asked for or not.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    // Not cut to a fixed length: two long paths must not share a key.
    return StringUtils::format(useDistanceField ? "df %.2f %d " : "%.2f %d ", config.fontSize, config.outlineSize) +
           realFontFilename;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const _ttfConfig* config) {
    if (!config)
        return nullptr;
    const std::string key = keyForTTF(*config);
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) {
        it->second->retain();
        return it->second;
    }
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(config->fontFilePath);
    // Must stay the same test as in keyForTTF, or an atlas would be filed under a key that
    // describes the other rendering.
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize < 1;
    FontFreeType* font = FontFreeType::create(realFontFilename, config->fontSize, config->glyphs, config->customGlyphs,
                                              useDistanceField, config->outlineSize);
    if (!font)
        return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas)
        return nullptr;
    _atlasMap.emplace(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasCache::findOrMake(const std::string& key, Font* (*makeFont)(const void*), const void* args) {
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) {
        it->second->retain();
        return it->second;
    }
    // The maker runs only on a miss and within this call, so args may point at the caller's
    // locals.
    Font* font = makeFont(args);
    if (!font)
        return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas)
        return nullptr;
    _atlasMap.emplace(key, atlas);
    return atlas;
}

namespace {

struct FntArgs {
    const std::string& file;
    const Vec2& offset;
};
struct CharMapArgs {
    const std::string* file; // the property list, or the image with the numbers
    Texture2D* texture;
    bool plist;
    int width, height, start;
};

Font* makeFnt(const void* args) {
    const auto* a = static_cast<const FntArgs*>(args);
    return FontFNT::create(a->file, a->offset);
}

Font* makeCharMap(const void* args) {
    const auto* a = static_cast<const CharMapArgs*>(args);
    // The texture is tested first because the file pointer is null in that case; plist then picks
    // how the file is read.
    if (a->texture)
        return FontCharMap::create(a->texture, a->width, a->height, a->start);
    if (a->plist)
        return FontCharMap::create(*a->file);
    return FontCharMap::create(*a->file, a->width, a->height, a->start);
}

std::string fntKey(const std::string& file, const Vec2& offset) {
    // The offset goes first with two decimals: (1.5, 0) and a.fnt give "1.50 0.00 a.fnt".
    return StringUtils::format("%.2f %.2f ", offset.x, offset.y) + file;
}

} // namespace

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string realName = FileUtils::getInstance()->getNewFilename(fontFileName);
    const FntArgs args{realName, imageOffset};
    return findOrMake(fntKey(realName, imageOffset), makeFnt, &args);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const CharMapArgs args{&plistFile, nullptr, true, 0, 0, 0};
    return findOrMake(plistFile, makeCharMap, &args);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture)
        return nullptr;
    const CharMapArgs args{nullptr, texture, false, itemWidth, itemHeight, startCharMap};
    // Texture name 7 with cells of 16 x 32 from code 48 is filed as "name:7_16_32_48".
    return findOrMake(StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap),
                      makeCharMap, &args);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    const CharMapArgs args{&charMapFile, nullptr, false, itemWidth, itemHeight, startCharMap};
    return findOrMake(StringUtils::format("%d %d %d ", itemWidth, itemHeight, startCharMap) + charMapFile, makeCharMap,
                      &args);
}

void FontAtlasCache::reloadFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string key = fntKey(fontFileName, imageOffset);
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) {
        FontAtlas* old = it->second;
        _atlasMap.erase(it);
        old->release();
    }
    // Must come before create, which would otherwise be served the configuration already cached
    // for the path.
    FontFNT::reloadBMFontResource(fontFileName);
    FontFNT* font = FontFNT::create(fontFileName, imageOffset);
    if (!font)
        return;
    if (FontAtlas* atlas = font->createFontAtlas())
        _atlasMap.emplace(key, atlas);
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas)
        return false;
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second == atlas) {
            // A count of 1 means this call gives back the last reference, so the entry goes before
            // the atlas does; from a count of 3 the entry stays and the count falls to 2.
            if (atlas->getReferenceCount() == 1)
                _atlasMap.erase(it);
            atlas->release();
            return true;
        }
    }
    return false;
}

void FontAtlasCache::forgetFontAtlas(FontAtlas* atlas) {
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second == atlas) {
            _atlasMap.erase(it);
            return;
        }
    }
}

void FontAtlasCache::purgeCachedData() {
    // Held across the loop: one atlas's labels may let go of atlases that
    // come later in the copy.
    std::vector<FontAtlas*> atlases;
    atlases.reserve(_atlasMap.size());
    for (auto& entry : _atlasMap) {
        entry.second->retain();
        atlases.push_back(entry.second);
    }
    // Walks the copy and not the map, because an entry erased during a purge would invalidate the
    // map's iterator.
    for (FontAtlas* atlas : atlases)
        atlas->purgeTexturesAtlas();
    for (FontAtlas* atlas : atlases)
        atlas->release();
}

void FontAtlasCache::unloadFontAtlasTTF(const std::string& fontFile) {
    for (auto it = _atlasMap.begin(); it != _atlasMap.end();) {
        // A substring test over whole keys, so bitmap and char-map entries whose key contains the
        // text go as well.
        if (it->first.find(fontFile) != std::string::npos) {
            FontAtlas* atlas = it->second;
            // erase returns the next valid iterator, so only the other branch steps forward.
            it = _atlasMap.erase(it);
            atlas->release();
        } else {
            ++it;
        }
    }
}

} // namespace kite2d
