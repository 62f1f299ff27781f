/*
 * Builds bitmap fonts and their atlases from parsed .fnt configurations. create takes the
 * configuration from the cache, or reads and caches it, and has the page images loaded before the
 * font exists; createFontAtlas then turns the glyph table into letter definitions and attaches the
 * same images as pages. The cache holds one reference to a configuration and each font another, so
 * purging or reloading leaves living fonts with the configuration they started with.
 */
#include "kite/2d/FontFNT.h"

#include "kite/2d/BMFontConfiguration.h"
#include "kite/2d/FontAtlas.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <unordered_map>

namespace kite2d {

namespace {

// .fnt path as passed to the configuration (one reference each).
std::unordered_map<std::string, BMFontConfiguration*>& configurations() {
    static std::unordered_map<std::string, BMFontConfiguration*> cache;
    return cache;
}

BMFontConfiguration* loadConfiguration(const std::string& fntFile) {
    auto& cache = configurations();
    auto it = cache.find(fntFile);
    if (it != cache.end())
        return it->second;
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    // A failed read is not cached, so a later call tries the file again.
    if (config) {
        config->retain();
        cache.emplace(fntFile, config);
    }
    return config;
}

TextureCache* textureCache() {
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* config = loadConfiguration(fntFilePath);
    if (!config)
        return nullptr;
    TextureCache* cache = textureCache();
    if (!cache || config->_pages.empty()) {
        log("FontFNT: %s names no page image", fntFilePath.c_str());
        return nullptr;
    }
    // Loading the pages here makes a missing image fail the font itself, before an atlas is asked
    // for.
    for (const auto& page : config->_pages) {
        if (!cache->addImage(page.second)) {
            log("FontFNT: page %d of %s (%s) cannot be loaded", page.first, fntFilePath.c_str(), page.second.c_str());
            return nullptr;
        }
    }
    auto* font = new (std::nothrow) FontFNT(config, imageOffset);
    if (!font)
        return nullptr;
    // Starting at the file's own size keeps the factor in createFontAtlas at 1 until setFontSize
    // changes it.
    font->setFontSize(static_cast<float>(config->_fontSize));
    font->autorelease();
    return font;
}

// The offset comes in pixels and is kept in points: (8, 4) at a scale factor of 2 becomes (4, 2).
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset / contentScaleFactor()) {
    _configuration->retain();
}

FontFNT::~FontFNT() { _configuration->release(); }

void FontFNT::purgeCachedData() {
    auto& cache = configurations();
    for (auto& entry : cache)
        entry.second->release();
    cache.clear();
}

size_t FontFNT::getCachedConfigurationCount() { return configurations().size(); }

bool FontFNT::reloadBMFontResource(const std::string& fntFilePath) {
    auto& cache = configurations();
    auto it = cache.find(fntFilePath);
    if (it != cache.end()) {
        // The old entry goes before the file is read, so after a failed read the path is no longer
        // cached.
        it->second->release();
        cache.erase(it);
    }
    BMFontConfiguration* config = BMFontConfiguration::create(fntFilePath);
    if (!config)
        return false;
    config->retain();
    cache.emplace(fntFilePath, config);
    TextureCache* textures = textureCache();
    if (!textures)
        return false;
    bool reloaded = true;
    // The reload stands left of && so that every page is tried even after one has failed; a single
    // failure still makes the result false.
    for (const auto& page : config->_pages)
        reloaded = textures->reloadTexture(page.second) && reloaded;
    return reloaded;
}

int FontFNT::getOriginalFontSize() const { return _configuration->_fontSize; }

int FontFNT::getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const {
    // The first character fills the upper 32 bits, so order matters: 'A' (65) then 'V' (86) gives
    // 0x4100000056, and 'V' then 'A' another key.
    const uint64_t key = (static_cast<uint64_t>(firstChar) << 32) | static_cast<uint32_t>(secondChar);
    auto it = _configuration->_kerningDictionary.find(key);
    return it == _configuration->_kerningDictionary.end() ? 0 : it->second;
}

int* FontFNT::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.length());
    if (text.empty())
        return nullptr;
    auto* sizes = new (std::nothrow) int[text.length()];
    if (!sizes)
        return nullptr;
    // Entry c holds the kerning between letters c - 1 and c, so the first letter, with nothing
    // before it, gets 0. The array passes to the caller.
    sizes[0] = 0;
    for (size_t c = 1; c < text.length(); ++c)
        sizes[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    if (_configuration->_fontDefDictionary.empty() || !_configuration->getCharacterSet() ||
        _configuration->getCharacterSet()->empty() || _configuration->_commonHeight == 0)
        return nullptr;
    TextureCache* cache = textureCache();
    if (!cache)
        return nullptr;
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;

    const float original = static_cast<float>(_configuration->_fontSize);
    float factor = 1.0f;
    // Size 48 over an original 32 gives a factor of 1.5, so a common height of 40 becomes 60. An
    // original size of 0 keeps the factor at 1 instead of dividing by zero.
    if (std::abs(_fontSize - original) >= FLT_EPSILON && original != 0)
        factor = _fontSize / original;
    atlas->setLineHeight(_configuration->_commonHeight * factor);

    const float s = contentScaleFactor();
    for (const auto& entry : _configuration->_fontDefDictionary) {
        const BMFontDef& fontDef = entry.second;
        if (fontDef.charID > 65535)
            continue;
        FontLetterDefinition def;
        // An x of 64 at a scale factor of 2, with an offset of 4 points, gives 32 + 4 = 36.
        def.U = fontDef.x / s + _imageOffset.x;
        def.V = fontDef.y / s + _imageOffset.y;
        def.width = fontDef.width / s;
        def.height = fontDef.height / s;
        def.offsetX = fontDef.xOffset;
        def.offsetY = fontDef.yOffset;
        def.textureID = fontDef.page;
        // A glyph on a page the font does not list is still added, but marked invalid.
        def.validDefinition = _configuration->_pages.count(fontDef.page) > 0;
        def.xAdvance = fontDef.xAdvance;
        atlas->addLetterDefinition(fontDef.charID, def);
    }
    for (const auto& page : _configuration->_pages) {
        Texture2D* texture = cache->addImage(page.second);
        if (!texture) {
            atlas->release();
            return nullptr;
        }
        atlas->addTexture(texture, page.first);
    }
    return atlas;
}

} // namespace kite2d
