#pragma once
// kite2d::FontFNT: the font of bitmap-font labels, over a BMFontConfiguration
// shared through a process-wide cache (one per .fnt path). Its atlas has one
// page per page image of the font, each from the Director's texture cache.
//
// Kite thread only.

#include "kite/2d/Font.h"
#include "kite/math/Vec2.h"

#include <string>

namespace kite2d {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    // Autoreleased; null when the configuration cannot be read or a page
    // image cannot be loaded. imageOffset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Every cached configuration released. The Director calls it when it
    // purges cached data and when it resets.
    static void purgeCachedData();
    // The path's configuration read again, then its page images; false when
    // either fails.
    static bool reloadBMFontResource(const std::string& fntFilePath);
    // Configurations in the cache (tests).
    static size_t getCachedConfigurationCount();

    // A new atlas (one reference for the caller); null for a font without
    // glyphs or line height, or when a page image is missing.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    int getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const;

    void setFontSize(float fontSize) { _fontSize = fontSize; }
    // The size stored in the .fnt file.
    int getOriginalFontSize() const;
    const BMFontConfiguration* getConfiguration() const { return _configuration; }

    ~FontFNT() override;

protected:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

private:
    BMFontConfiguration* _configuration; // retained
    Vec2 _imageOffset; // points
    float _fontSize = 0;
};

} // namespace kite2d
