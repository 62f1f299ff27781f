#pragma once
// kite2d::FontCharMap: the font of char-map labels — fixed-size characters
// cut from a grid image holding consecutive codes left to right, top to
// bottom, from a first character. Cells that do not fit whole at the right
// or bottom edge are not used. No kerning.
//
// The texture is not retained by the font (the texture cache or the caller
// keeps it); the atlas it makes retains it as page 0.
//
// Kite thread only.

#include "kite/2d/Font.h"

#include <string>

namespace kite2d {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list: "textureFilename" (relative to the list's
    // folder), "itemWidth", "itemHeight", "firstChar". Autoreleased; null
    // (logged) when the image cannot be loaded or a cell size is not above 0.
    static FontCharMap* create(const std::string& plistFile);
    // The image through the Director's texture cache; cell size in pixels.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // A new atlas (one reference for the caller) with one definition per
    // whole cell; null when the texture is gone.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF32(const std::u32string& /*text*/, int& outNumLetters) const override {
        outNumLetters = 0;
        return nullptr;
    }

    Texture2D* getTexture() const { return _texture; }

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

private:
    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace kite2d
