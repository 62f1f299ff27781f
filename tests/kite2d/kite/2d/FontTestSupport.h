#pragma once
// Shared ground of the font, atlas and label tests: the test GL context (a
// hidden GLFW window on Mesa under the private Xvfb), the Director made
// through its built-in services, FileUtils looking relative names up in the
// build's resource folder (where "fonts/..." are the shipped substitutes),
// and FreeType driven from Python (font_oracle.py, python3-freetype) as the
// independent oracle for glyph bitmaps, metrics and kerning.

#include "kite/math/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fonttest {

// Debian's fonts, by absolute path (the shipped copies are under "fonts/").
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr const char* kWqyZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The build's resource folder ("<build>/resources").
std::string ResourcesDir();

class FontTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Clears the autorelease pool; checks the font-atlas cache is empty
    // again unless the test says otherwise.
    void TearDown() override;
    bool _expectEmptyCache = true;
};

// One glyph as FreeType renders it, read through Python.
struct OracleGlyph {
    uint32_t code = 0;
    int width = 0, rows = 0; // bitmap
    int bearingX = 0, bearingY = 0, metricWidth = 0, metricHeight = 0, advance = 0; // pixels (>> 6)
    std::vector<uint8_t> coverage; // width bytes a row, top row first
};

struct OracleFace {
    int ascender = 0, descender = 0;
    bool hasKerning = false;
    std::map<uint32_t, OracleGlyph> glyphs;
};

// The face's size metrics and the glyphs of `codes` at `pixelSize`; fails
// the test (ADD_FAILURE) and answers an empty face when Python does.
OracleFace RenderWithPython(const std::string& fontPath, float pixelSize, const std::vector<uint32_t>& codes);
// FT_KERNING_DEFAULT kerning (pixels) of each pair.
std::vector<int> KerningWithPython(const std::string& fontPath, float pixelSize,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& pairs);

// Each glyph's outside border stroked `outline` pixels wide, as FreeType's
// stroker and FT_Glyph_To_Bitmap make it: left and top of the bitmap in the
// glyph's space (y up), coverage rows top first.
struct OracleBorder {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
};
std::map<uint32_t, OracleBorder> BordersWithPython(const std::string& fontPath, float pixelSize, float outline,
                                                   const std::vector<uint32_t>& codes);

// One line of `codes` as FreeType lays and renders it (font_oracle.py line):
// coverage bytes, `width` a row, top row first (the line's top is the
// ascender). Empty, with a test failure, when Python fails.
// extraKerning pixels are added to every advance.
std::vector<uint8_t> LineWithPython(const std::string& fontPath, float pixelSize, const std::u32string& codes,
                                    int& width, int& height, int extraKerning = 0);
// The line as the outline program draws it over black (font_oracle.py
// outlined): RGB bytes, 3 a pixel, top row first.
std::vector<uint8_t> OutlinedLineWithPython(const std::string& fontPath, float pixelSize, float outline,
                                            const std::string& textRgba, const std::string& effectRgba,
                                            const std::u32string& codes, int& width, int& height);

// Runs a Python program (Debian's python3, with fontTools) given as text,
// with the arguments; true when it exits 0.
bool RunPython(const std::string& program, const std::vector<std::string>& args, std::string* output = nullptr);

// The A8 (or AI88) pixels of a texture, read back with glGetTexImage,
// `bytesPerPixel` a pixel, rows top first as uploaded.
std::vector<uint8_t> ReadTexture(unsigned textureName, int width, int height, int bytesPerPixel);

// Text of a code point list for messages ("U+4E2D U+6587").
std::string Codes(const std::u32string& text);

} // namespace fonttest
