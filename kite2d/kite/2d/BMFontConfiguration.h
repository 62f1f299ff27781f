#pragma once
// kite2d::BMFontConfiguration: a bitmap font's description read from a .fnt
// file in the BMFont tool's text layout or its binary layout ("BMF" and a
// version byte, then typed blocks). It holds the glyph records by character
// id, the kerning pairs, the line height, the font size and the page images.
//
// The reader takes the file as outside data: every binary block and record
// is checked against the bytes there are (a block that runs past the end
// ends the reading there), text lines and page names have no length limit,
// and the last line is read whether or not a line feed ends it. Glyphs name
// their page; each page keeps its own image.
//
// Kite thread only.

#include "kite/base/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace kite2d {

struct BMFontDef {
    unsigned int charID = 0;
    // Pixels of the page image.
    float x = 0, y = 0, width = 0, height = 0;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
    int page = 0;
};

struct BMFontPadding {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Autoreleased; null (logged) when the file is empty, unreadable, a text
    // file starting with a NUL byte, or a binary file with a bad header.
    static BMFontConfiguration* create(const std::string& fntFile);

    BMFontConfiguration() = default;
    ~BMFontConfiguration() override;

    bool initWithFNTfile(const std::string& fntFile);
    // Parses text (the text or binary layout) read from fntFile; page names
    // are resolved against fntFile's folder. Answers the ids defined, or
    // null when the data cannot be a .fnt file.
    std::set<unsigned int>* parseConfigData(const std::string& data, const std::string& fntFile);

    std::string description() const;
    std::set<unsigned int>* getCharacterSet() const { return _characterSet.get(); }
    void purgeFontDefDictionary() { _fontDefDictionary.clear(); }
    void purgeKerningDictionary() { _kerningDictionary.clear(); }

    std::unordered_map<int, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0; // pixels
    BMFontPadding _padding;
    // Full path of page 0's image ("" without pages).
    std::string _atlasName;
    // Page id to full image path.
    std::map<int, std::string> _pages;
    // (first << 32) | second to pixels.
    std::unordered_map<uint64_t, int> _kerningDictionary;
    int _fontSize = 0;

private:
    std::set<unsigned int>* parseConfigFile(const std::string& fntFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& fntFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line);
    void parseKerningEntry(const std::string& line);
    void addPage(int id, const std::string& name, const std::string& fntFile);

    std::unique_ptr<std::set<unsigned int>> _characterSet;
};

} // namespace kite2d
