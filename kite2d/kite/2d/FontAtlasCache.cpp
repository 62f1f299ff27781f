#include "kite/2d/FontAtlasCache.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"

#include <vector>

namespace kite2d {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

std::string FontAtlasCache::keyForTTF(const _ttfConfig& config) {
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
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

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas)
        return false;
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second == atlas) {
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
    for (FontAtlas* atlas : atlases)
        atlas->purgeTexturesAtlas();
    for (FontAtlas* atlas : atlases)
        atlas->release();
}

void FontAtlasCache::unloadFontAtlasTTF(const std::string& fontFile) {
    for (auto it = _atlasMap.begin(); it != _atlasMap.end();) {
        if (it->first.find(fontFile) != std::string::npos) {
            FontAtlas* atlas = it->second;
            it = _atlasMap.erase(it);
            atlas->release();
        } else {
            ++it;
        }
    }
}

} // namespace kite2d
