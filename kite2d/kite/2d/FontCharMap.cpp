/*
 * Turns a grid image into a font atlas. The property-list and image-file forms of create load the
 * texture and end in the texture form, which makes the autoreleased font; createFontAtlas later
 * walks the grid and defines one letter per cell. Cell sizes are checked before an image is loaded
 * and again in the texture form, so createFontAtlas can divide by them.
 */
#include "kite/2d/FontCharMap.h"

#include "kite/2d/FontAtlas.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/Value.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <new>

namespace kite2d {

namespace {

Texture2D* loadImage(const std::string& path) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    return cache ? cache->addImage(path) : nullptr;
}

// A zero or negative cell cannot divide the grid.
bool validCells(int itemWidth, int itemHeight, const std::string& what) {
    if (itemWidth > 0 && itemHeight > 0)
        return true;
    log("FontCharMap: %s has cells of %d x %d pixels; refused", what.c_str(), itemWidth, itemHeight);
    return false;
}

// A missing key reads as 0: for a cell size that makes validCells refuse the list, while a missing
// first character starts the grid at code 0.
int intValue(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return nullptr;
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const size_t slash = fullPath.rfind('/');
    // The slash is kept: "/res/fonts/num.plist" gives "/res/fonts/", to which the image name is
    // appended.
    const std::string folder = slash == std::string::npos ? fullPath + "/" : fullPath.substr(0, slash + 1);
    const ValueMap dict = files->getValueMapFromFile(fullPath);
    auto name = dict.find("textureFilename");
    const std::string imagePath = folder + (name == dict.end() ? std::string() : name->second.asString());
    const int width = intValue(dict, "itemWidth");
    const int height = intValue(dict, "itemHeight");
    const int first = intValue(dict, "firstChar");
    if (!validCells(width, height, plistFile))
        return nullptr;
    Texture2D* texture = loadImage(imagePath);
    if (!texture) {
        log("FontCharMap: no image %s for %s", imagePath.c_str(), plistFile.c_str());
        return nullptr;
    }
    return create(texture, width, height, first);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    if (!validCells(itemWidth, itemHeight, charMapFile))
        return nullptr;
    Texture2D* texture = loadImage(charMapFile);
    if (!texture) {
        log("FontCharMap: no image %s", charMapFile.c_str());
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture || !validCells(itemWidth, itemHeight, "a char-map texture"))
        return nullptr;
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font)
        return nullptr;
    font->autorelease();
    return font;
}

FontAtlas* FontCharMap::createFontAtlas() {
    if (!_texture)
        return nullptr;
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;
    const Size size = _texture->getContentSizeInPixels();
    // The cast drops a partial cell: a height of 100 pixels with cells of 32 gives 3 rows.
    const int rows = static_cast<int>(size.height / _itemHeight);
    const int columns = static_cast<int>(size.width / _itemWidth);
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    Director* director = Director::getInstance();
    const float s = director ? director->getContentScaleFactor() : 1.0f;
    FontLetterDefinition def;
    def.width = _itemWidth / s;
    def.height = _itemHeight / s;
    def.offsetX = 0;
    def.offsetY = 0;
    def.textureID = 0;
    def.validDefinition = true;
    def.xAdvance = _itemWidth;

    // Codes run on across row ends. A 256 x 64 image with cells of 16 x 32 has 16 columns and 2
    // rows; starting at code 32, row 1, column 2 is code 32 + 16 + 2 = 50, and with a scale factor
    // of 2 its U is 32 / 2 = 16 and its V 32 / 2 = 16.
    int code = _mapStartChar;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            def.U = c * _itemWidth / s;
            def.V = r * _itemHeight / s;
            atlas->addLetterDefinition(static_cast<char32_t>(code), def);
            ++code;
        }
    }
    // The page index must match the textureID of 0 that the definitions carry.
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace kite2d
