#pragma once
// Text measured, broken into lines and drawn with FreeType, in place of the
// platform's attributed strings: one font at a whole pixel size (a point is
// a pixel here), with fontconfig's fallback faces for characters the font
// lacks, word-wrapping lines (Unicode line-break opportunities from ICU,
// falling back to breaking a word that is wider than the line by
// characters), hard breaks at newlines, 28-point tab stops, and lines
// aligned left, right or centre in the box they are drawn in. Lines are the
// font's line height apart; a line's width leaves out its trailing blanks.
//
// Drawing composites anti-aliased coverage straight into a premultiplied
// RGBA buffer (rows top to bottom), clipped to the buffer, so memory never
// grows with the font size beyond the buffer itself.
//
// Kite (main) thread only: FreeType's library and the face cache are not
// shared with other threads.

#include "kite/platform/linux/FontLookup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kite2d {

class TextFont {
public:
    // The face of that file at `pixelSize` (1 or more); null when FreeType
    // cannot open or size it.
    static std::unique_ptr<TextFont> open(const FontFile& file, int pixelSize);
    ~TextFont();

    int pixelSize() const { return _pixelSize; }
    // In pixels, from the face's sized metrics.
    float ascender() const;
    float lineHeight() const;

    struct Impl;
    Impl& impl() { return *_impl; }

private:
    TextFont() = default;
    std::unique_ptr<Impl> _impl;
    int _pixelSize = 0;
};

enum class TextLineAlign { LEFT, RIGHT, CENTER };

struct TextLayout {
    struct Glyph {
        void* face; // FT_Face: the font's or a fallback's
        unsigned int index;
        int64_t x; // 26.6 pixels from the start of the line (64 bits: a long
            // unwrapped line is measured before it is refused)
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int64_t width = 0; // 26.6, without trailing blanks
    };
    std::vector<Line> lines;
    float width = 0.0f; // the widest line, pixels
    float height = 0.0f; // lines x line height, pixels
};

// Lays the text out in lines no wider than maxWidth (0 or less: only hard
// breaks end lines), keeping only the lines that fit whole within maxHeight
// (0 or less: all of them). An empty text has no lines.
TextLayout layoutText(TextFont& font, const std::u32string& text, float maxWidth, float maxHeight);

struct TextCanvas {
    uint8_t* pixels; // premultiplied RGBA
    int width;
    int height;
    size_t stride; // bytes per row
};

// Draws the laid-out lines with their first line's top at `top`, each line
// placed in [left, left + boxWidth) by `align`, in the colour (straight
// alpha; written premultiplied over what the canvas holds).
void drawText(TextFont& font, const TextLayout& layout, const TextCanvas& canvas, float left, float top, float boxWidth,
              TextLineAlign align, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

} // namespace kite2d
