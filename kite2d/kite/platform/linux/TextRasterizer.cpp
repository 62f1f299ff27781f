/*
 * Turns text into positioned glyphs and blends them into a pixel buffer. layoutText gets the break
 * opportunities of the whole text from ICU, splits it at hard breaks and has breakParagraph fill
 * the lines greedily; drawText then aligns those lines and sends the glyphs through FreeType's
 * rasterizer to compositeSpans. Positions stay in 26.6 fixed point (64 units to a pixel) until
 * drawText rounds them to whole pixels. Fonts of different sizes can share one face, so a face is
 * given its size again before its metrics are read or a glyph is loaded.
 */
#include "kite/platform/linux/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kite2d {

namespace {

constexpr int64_t kTabStop = 28 * 64; // 26.6: the platform's default tab interval
// How far from its origin a glyph may still ink, in pixels (sizes are at
// most 32767; outlines reach a few ems at worst).
constexpr int64_t kMaxGlyphReach = 4 * 32768;

// The FreeType library and every face opened so far, kept for the process.
class Faces {
public:
    // Faces go first because they belong to the library, and FT_Done_FreeType would destroy them
    // with it.
    ~Faces() {
        for (auto& face : _faces)
            if (face.second != nullptr)
                FT_Done_Face(face.second);
        if (_library != nullptr)
            FT_Done_FreeType(_library);
    }

    // The cache keeps ownership and holds a face until the process ends, so the raw FT_Face
    // pointers in TextFont::Impl and TextLayout need no release and outlive the font.
    FT_Face open(const FontFile& file) {
        if (!file.found())
            return nullptr;
        // A failed start of the library is not remembered, unlike a failed file, so the next call
        // tries again.
        if (_library == nullptr && FT_Init_FreeType(&_library) != 0) {
            _library = nullptr;
            return nullptr;
        }
        const auto key = std::make_pair(file.path, file.index);
        auto found = _faces.find(key);
        if (found != _faces.end())
            return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(_library, file.path.c_str(), file.index, &face) != 0)
            face = nullptr;
        else if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0) {
            // Neither outlines nor fixed sizes: setSize would have nothing to select, so the file
            // is recorded as failed.
            FT_Done_Face(face);
            face = nullptr;
        }
        _faces[key] = face; // a file that failed is not tried again
        return face;
    }

private:
    FT_Library _library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> _faces;
};

Faces& faces() {
    static Faces all;
    return all;
}

// The size is a state of the face, and another TextFont on the same file may have changed it since
// the last use. A width of 0 tells FreeType to take the height for both. A bitmap-only face fails
// here unless it has a matching size.
bool setSize(FT_Face face, int pixelSize) {
    if (face->size != nullptr && face->size->metrics.y_ppem == pixelSize && face->size->metrics.x_ppem == pixelSize)
        return true;
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
}

bool isHardBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// Characters that take no room and draw nothing.
bool isInvisible(char32_t c) {
    // Tab is left out because it moves the pen. The zero-width characters would otherwise show as
    // a missing-glyph box in a font that lacks them.
    return (c < 0x20 && c != U'\t') || c == 0x7F || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

bool isBlank(char32_t c) { return u_isWhitespace(static_cast<UChar32>(c)) != 0; }

} // namespace

struct TextFont::Impl {
    FT_Face primary = nullptr;
    int pixelSize = 0;
    // A null face is stored too, so fontconfig is asked once per character for this font.
    std::map<char32_t, FT_Face> fallbacks;
    std::map<std::pair<FT_Face, FT_UInt>, int32_t> advances;

    // The face and glyph that draw the character: the font's, else a
    // fallback that has it, else the font's missing-glyph box.
    std::pair<FT_Face, FT_UInt> glyphFor(char32_t c) {
        FT_UInt index = FT_Get_Char_Index(primary, c);
        if (index != 0)
            return {primary, index};
        auto known = fallbacks.find(c);
        if (known == fallbacks.end())
            known = fallbacks.emplace(c, faces().open(fontForCharacter(c))).first;
        FT_Face fallback = known->second;
        // The fallback can turn out to be the primary face, already known to lack the character.
        if (fallback != nullptr && fallback != primary && setSize(fallback, pixelSize)) {
            index = FT_Get_Char_Index(fallback, c);
            if (index != 0)
                return {fallback, index};
        }
        return {primary, 0};
    }

    // Width in 26.6 units, or 0 when the glyph cannot be loaded; that 0 is cached as well.
    int32_t advance(FT_Face face, FT_UInt index) {
        const auto key = std::make_pair(face, index);
        auto known = advances.find(key);
        if (known != advances.end())
            return known->second;
        // For example, 10.5 pixels are 688128 in 16.16, and (688128 + 512) >> 10 gives 672, which
        // is 10.5 * 64.
        int32_t width = 0;
        // The unhinted advance (16.16 to 26.6): hinted advances are whole
        // pixels, and their rounding adds up along a line.
        if (setSize(face, pixelSize) && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
            width = static_cast<int32_t>((face->glyph->linearHoriAdvance + 512) >> 10);
        advances[key] = width;
        return width;
    }
};

std::unique_ptr<TextFont> TextFont::open(const FontFile& file, int pixelSize) {
    if (pixelSize < 1)
        return nullptr;
    FT_Face face = faces().open(file);
    if (face == nullptr || !setSize(face, pixelSize))
        return nullptr;
    std::unique_ptr<TextFont> font(new TextFont());
    font->_impl.reset(new Impl());
    font->_impl->primary = face;
    font->_impl->pixelSize = pixelSize;
    font->_pixelSize = pixelSize;
    return font;
}

TextFont::~TextFont() = default;

float TextFont::ascender() const {
    // The metrics follow the face's current size, so it is set before they are read.
    setSize(_impl->primary, _pixelSize);
    return static_cast<float>(_impl->primary->size->metrics.ascender) / 64.0f;
}

float TextFont::lineHeight() const {
    setSize(_impl->primary, _pixelSize);
    return static_cast<float>(_impl->primary->size->metrics.height) / 64.0f;
}

namespace {

// Where a line may start, per character (true at 0 and after every
// line-break opportunity ICU's line rules give).
std::vector<bool> breakOpportunities(const std::u32string& text) {
    // One entry more than there are characters, because ICU also reports the end of the text as a
    // boundary.
    std::vector<bool> canStart(text.size() + 1, false);
    if (text.empty())
        return canStart;
    std::u16string utf16;
    // Lines are cut by character while ICU counts UTF-16 units. For a letter, an emoji and a
    // letter this holds 0, 1, 1, 2, 3: the emoji takes two units, so a break at offset 3 means
    // character 2.
    std::vector<size_t> indexOf; // UTF-16 offset -> character index
    for (size_t i = 0; i < text.size(); i++) {
        UChar units[2];
        int32_t length = 0;
        UBool error = false;
        U16_APPEND(units, length, 2, static_cast<UChar32>(text[i]), error);
        // A value above 0x10FFFF has no UTF-16 form; U+FFFD stands in so that the character keeps
        // its place in the mapping.
        if (error)
            units[0] = 0xFFFD, length = 1;
        for (int32_t u = 0; u < length; u++) {
            utf16.push_back(static_cast<char16_t>(units[u]));
            indexOf.push_back(i);
        }
    }
    indexOf.push_back(text.size());
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* lines = ubrk_open(UBRK_LINE, "", reinterpret_cast<const UChar*>(utf16.data()),
                                      static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status) || lines == nullptr) {
        // Without ICU's rules: after every blank.
        for (size_t i = 0; i < text.size(); i++)
            canStart[i + 1] = isBlank(text[i]);
        return canStart;
    }
    for (int32_t at = ubrk_first(lines); at != UBRK_DONE; at = ubrk_next(lines))
        canStart[indexOf[static_cast<size_t>(at)]] = true;
    ubrk_close(lines);
    return canStart;
}

// What is known of a character before lines are built. A null face means nothing is drawn, as for
// tabs and invisible characters.
struct Placed {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    int32_t advance = 0;
    bool blank = false;
    bool invisible = false;
    bool tab = false;
};

// One paragraph (no hard breaks inside) into lines.
void breakParagraph(TextFont::Impl& font, const std::u32string& text, size_t begin, size_t end,
                    const std::vector<bool>& canStart, int64_t maxWidth, std::vector<TextLayout::Line>& lines) {
    std::vector<Placed> placed(end - begin);
    for (size_t i = begin; i < end; i++) {
        Placed& p = placed[i - begin];
        p.blank = isBlank(text[i]);
        p.tab = text[i] == U'\t';
        p.invisible = isInvisible(text[i]);
        if (p.invisible || p.tab)
            continue;
        const auto glyph = font.glyphFor(text[i]);
        p.face = glyph.first;
        p.index = glyph.second;
        p.advance = font.advance(glyph.first, glyph.second);
    }

    size_t lineStart = begin;
    // Each pass builds one line. An empty paragraph still gives one empty line, so blank lines
    // keep their height.
    while (true) {
        TextLayout::Line line;
        int64_t pen = 0;
        int64_t inkEnd = 0;
        // With letters 640 wide, a blank of 320 and a limit of 1600, "ab cd" stands at 1280 after
        // b and at 1600 after the blank, where the break is noted with ink 1280. c would end at
        // 2240, so the line is cut back to that break with width 1280, and c starts the next line
        // at 0.
        size_t lastBreak = lineStart; // a later place the next line may start
        int64_t inkAtBreak = 0;
        size_t glyphsAtBreak = 0;
        FT_Face previousFace = nullptr;
        FT_UInt previousIndex = 0;
        size_t next = end;
        for (size_t i = lineStart; i < end; i++) {
            const Placed& p = placed[i - begin];
            int64_t kerning = 0;
            // Glyph indices mean nothing to another face, so only neighbours from the same face
            // are kerned. Tabs, invisible characters and line starts clear previousFace.
            if (p.face != nullptr && p.face == previousFace && FT_HAS_KERNING(p.face)) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(p.face, previousIndex, p.index, FT_KERNING_DEFAULT, &delta) == 0)
                    kerning = static_cast<int64_t>(delta.x);
            }
            const int64_t start = pen + kerning;
            // A tab goes to the next stop strictly beyond the pen: from 1000 to 1792, and from
            // 1792 to 3584.
            const int64_t stop = p.tab ? (pen / kTabStop + 1) * kTabStop : start + p.advance;
            // Blanks hang past the edge; anything else that does not fit
            // starts the next line, at the last opportunity if there is one
            // on this line, else here (a word wider than the line).
            if (!p.blank && maxWidth > 0 && stop > maxWidth && i > lineStart) {
                if (lastBreak > lineStart) {
                    next = lastBreak;
                    // Drops the glyphs placed after the break; the next pass measures them again
                    // from the start of its line.
                    line.glyphs.resize(glyphsAtBreak);
                    inkEnd = inkAtBreak;
                } else {
                    // The test for i > lineStart guarantees progress: a first character wider than
                    // the limit stays on its line, so the outer loop cannot stall.
                    next = i;
                }
                break;
            }
            if (p.face != nullptr) {
                line.glyphs.push_back({p.face, p.index, start});
                previousFace = p.face;
                previousIndex = p.index;
            } else {
                previousFace = nullptr;
            }
            pen = stop;
            // pen moves over blanks while inkEnd waits at the last character that is not one,
            // which keeps trailing blanks from shifting right-aligned or centred lines.
            if (!p.blank && !p.invisible)
                inkEnd = pen;
            if (i + 1 < end && canStart[i + 1]) {
                lastBreak = i + 1;
                inkAtBreak = inkEnd;
                glyphsAtBreak = line.glyphs.size();
            }
        }
        line.width = inkEnd;
        lines.push_back(std::move(line));
        if (next >= end)
            return;
        lineStart = next;
    }
}

} // namespace

TextLayout layoutText(TextFont& font, const std::u32string& text, float maxWidth, float maxHeight) {
    TextLayout layout;
    if (text.empty())
        return layout;
    TextFont::Impl& impl = font.impl();
    const std::vector<bool> canStart = breakOpportunities(text);
    // Rounded down so that the limit is not exceeded: 100.3 pixels give 6419 units. 0 means no
    // limit.
    const int64_t widthLimit =
        maxWidth > 0 ? static_cast<int64_t>(std::floor(static_cast<double>(maxWidth) * 64.0)) : 0;
    size_t begin = 0;
    // i runs up to text.size() so that the end closes the last paragraph. A letter followed by a
    // newline therefore gives two lines, the second one empty.
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && !isHardBreak(text[i]))
            continue;
        breakParagraph(impl, text, begin, i, canStart, widthLimit, layout.lines);
        // CR LF counts as one break; without this step it would add an empty line.
        if (i + 1 < text.size() && text[i] == U'\r' && text[i + 1] == U'\n')
            i++;
        begin = i + 1;
    }
    const float lineHeight = font.lineHeight();
    if (maxHeight > 0 && lineHeight > 0) {
        // A height of 50 with lines of 16 keeps 3 lines, and a height below one line keeps none.
        const size_t fit = static_cast<size_t>(std::floor(maxHeight / lineHeight));
        if (layout.lines.size() > fit)
            layout.lines.resize(fit);
    }
    // Measured after the cut, so dropped lines do not count towards the width.
    int64_t widest = 0;
    for (const TextLayout::Line& line : layout.lines)
        widest = std::max(widest, line.width);
    layout.width = static_cast<float>(widest) / 64.0f;
    layout.height = static_cast<float>(layout.lines.size()) * lineHeight;
    return layout;
}

namespace {

struct SpanTarget {
    const TextCanvas* canvas;
    int baselineRow; // the canvas row just below the baseline
    uint32_t red, green, blue, alpha;
};

// Called by FreeType's anti-aliasing rasterizer with spans already clipped
// to the canvas; y counts upwards from the baseline.
void compositeSpans(int y, int count, const FT_Span* spans, void* user) {
    const SpanTarget& target = *static_cast<const SpanTarget*>(user);
    // y 0 is the row directly above the baseline, hence the - 1; a larger y means a smaller row.
    const int row = target.baselineRow - 1 - y;
    if (row < 0 || row >= target.canvas->height)
        return;
    uint8_t* line = target.canvas->pixels + static_cast<size_t>(row) * target.canvas->stride;
    for (int s = 0; s < count; s++) {
        // Adding 127 before dividing by 255 rounds to the nearest value. Coverage 128 with alpha
        // 128 gives a = 64 and keep = 191, and red 255 over a stored 200 becomes 64 + 150 = 214.
        const uint32_t a = (spans[s].coverage * target.alpha + 127) / 255;
        if (a == 0)
            continue;
        const uint32_t keep = 255 - a;
        const int from = std::max(0, static_cast<int>(spans[s].x));
        const int to = std::min(target.canvas->width, static_cast<int>(spans[s].x) + static_cast<int>(spans[s].len));
        for (int x = from; x < to; x++) {
            uint8_t* px = line + static_cast<size_t>(x) * 4;
            // a and keep add up to 255 and each rounded part stays within its share, so the sums
            // fit a byte and an opaque pixel stays opaque.
            px[0] = static_cast<uint8_t>((target.red * a + 127) / 255 + (px[0] * keep + 127) / 255);
            px[1] = static_cast<uint8_t>((target.green * a + 127) / 255 + (px[1] * keep + 127) / 255);
            px[2] = static_cast<uint8_t>((target.blue * a + 127) / 255 + (px[2] * keep + 127) / 255);
            px[3] = static_cast<uint8_t>(a + (px[3] * keep + 127) / 255);
        }
    }
}

void drawGlyph(FT_Face face, FT_UInt index, int pixelSize, int x, int baselineRow, SpanTarget& target) {
    // Loading replaces the glyph in the face's slot, so the translation below starts from an
    // unmoved outline each time.
    if (!setSize(face, pixelSize) || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return; // bitmap-only (colour) faces are not drawn
    FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(x) * 64, 0);
    target.baselineRow = baselineRow;
    FT_Raster_Params params{};
    // Direct mode hands spans to the callback instead of filling a bitmap, so no buffer of the
    // glyph's size is needed.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = compositeSpans;
    params.user = &target;
    // In the outline's pixels: x from the canvas's left, y up from the
    // baseline.
    params.clip_box.xMin = 0;
    params.clip_box.xMax = target.canvas->width;
    // Canvas row 0 is y = baselineRow - 1 and the last row is y = baselineRow - height, so the box
    // covers the canvas exactly.
    params.clip_box.yMin = baselineRow - target.canvas->height;
    params.clip_box.yMax = baselineRow;
    FT_Outline_Render(static_cast<FT_Library>(slot->library), &slot->outline, &params);
}

} // namespace

// The layout has to come from the same font: positions are taken from the layout, but glyph size
// and line step from the font.
void drawText(TextFont& font, const TextLayout& layout, const TextCanvas& canvas, float left, float top, float boxWidth,
              TextLineAlign align, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0 || alpha == 0)
        return;
    SpanTarget target{&canvas, 0, red, green, blue, alpha};
    const float ascender = font.ascender();
    const float lineHeight = font.lineHeight();
    for (size_t i = 0; i < layout.lines.size(); i++) {
        const TextLayout::Line& line = layout.lines[i];
        const float lineWidth = static_cast<float>(line.width) / 64.0f;
        // In a box of 100 a line of 30 starts 70 in for RIGHT and 35 in for CENTER. A line wider
        // than the box gets a negative offset and spills out to the left, or to both sides.
        float x = left;
        if (align == TextLineAlign::RIGHT)
            x += boxWidth - lineWidth;
        else if (align == TextLineAlign::CENTER)
            x += (boxWidth - lineWidth) * 0.5f;
        const float baseline = top + ascender + static_cast<float>(i) * lineHeight;
        // One line height of slack here and in the test below leaves room for glyphs that reach
        // outside their line.
        if (baseline - ascender - lineHeight > static_cast<float>(canvas.height))
            break; // this line and the ones below are off the canvas
        if (baseline + lineHeight < 0)
            continue; // above it
        const int baselineRow = static_cast<int>(std::lround(baseline));
        const int64_t origin = std::llround(static_cast<double>(x) * 64.0);
        for (const TextLayout::Glyph& glyph : line.glyphs) {
            // Origin 640 plus 100 is 11.56 pixels, and 772 >> 6 gives 12. Rounding the sum instead
            // of each advance keeps errors from adding up along the line.
            const int64_t at = (origin + glyph.x + 32) >> 6;
            // Checked in 64 bits, because a position on a long unwrapped line may not fit the int
            // below.
            if (at < -kMaxGlyphReach || at > canvas.width + kMaxGlyphReach)
                continue; // far off the canvas: nothing of it can land there
            const int px = static_cast<int>(at);
            drawGlyph(static_cast<FT_Face>(glyph.face), glyph.index, font.pixelSize(), px, baselineRow, target);
        }
    }
}

} // namespace kite2d
