#pragma once
// kite2d::LabelTextFormatter: the layout of an atlas label's text (TrueType,
// bitmap font, char map). It breaks the UTF-32 text into lines by word or by
// character, places every letter (points, laid out downwards from 0 before
// the alignment offsets are added), measures the lines and the text, and
// computes the horizontal and vertical alignment offsets and the clamp tests
// of the shrink-to-fit overflow. The label (Label.h) owns the inputs and the
// results; the formatter works on them for one layout pass.
//
// Glyph offsets and advances are font pixels, which the layout divides by
// the content scale factor; widths and heights of definitions are points.
// Line feed ends a line; carriage return is skipped; backspace is skipped
// and keeps the next letter from advancing the pen. None of them is drawn.
//
// Kite thread only.

#include "kite/math/Size.h"
#include "kite/renderer/FontDefinition.h"

#include <string>
#include <vector>

namespace kite2d {

class FontAtlas;

// One per character index of the text.
struct LabelLetterInfo {
    char32_t utf32Char = 0;
    // The atlas has a valid definition for the character (placeholders never).
    bool valid = false;
    // Left and top of the letter's cell (points), before the line offset and
    // the letter offset Y.
    float positionX = 0;
    float positionY = 0;
    // The quad's index in its page's batch; -1 while the letter has no quad
    // (clamped, clipped, no glyph image).
    int atlasIndex = -1;
    int lineIndex = 0;
};

// What a layout pass reads of the label.
struct LabelLayoutSettings {
    float lineHeight = 0; // font pixels
    float lineSpacing = 0; // points
    float additionalKerning = 0; // added to every advance
    float bmfontScale = 1;
    float maxLineWidth = 0; // points; 0: no wrapping width
    bool enableWrap = true;
    bool lineBreakWithoutSpaces = false;
    float labelWidth = 0; // points; 0: the text's own
    float labelHeight = 0;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    float contentScaleFactor = 1;
};

// What it writes.
struct LabelLayoutResult {
    // Not emptied between passes: entries past the text's length are stale.
    std::vector<LabelLetterInfo> lettersInfo;
    // Per line: the pen after the last letter (its advance and kerning
    // included), points.
    std::vector<float> linesWidth;
    std::vector<float> linesOffsetX;
    int numberOfLines = 0;
    int lengthOfString = 0;
    float textDesiredHeight = 0;
    float letterOffsetY = 0;
    // The vertical span quads may take (clipping of fixed-height labels).
    float tailoredTopY = 0;
    float tailoredBottomY = 0;
    // The label's content size after the pass.
    Size contentSize;
};

class LabelTextFormatter {
public:
    using TokenLength = int (LabelTextFormatter::*)(const std::u32string& text, int start, int length) const;

    // kernings: one per character (entry k between letters k - 1 and k), or
    // null. All references must outlive the formatter.
    LabelTextFormatter(const std::u32string& text, const FontAtlas& atlas, const int* kernings,
                       const LabelLayoutSettings& settings, LabelLayoutResult& result)
        : _text(text), _atlas(atlas), _kernings(kernings), _settings(settings), _result(result) {}

    // By word when a wrapping width is set and line break without spaces is
    // off, else by character.
    bool multilineTextWrap();
    bool multilineTextWrapByWord() { return multilineTextWrap(&LabelTextFormatter::getFirstWordLen); }
    bool multilineTextWrapByChar() { return multilineTextWrap(&LabelTextFormatter::getFirstCharLen); }
    bool multilineTextWrap(TokenLength tokenLength);

    int getFirstCharLen(const std::u32string& text, int start, int length) const;
    int getFirstWordLen(const std::u32string& text, int start, int length) const;

    void computeAlignmentOffset();
    // The text is taller than the content.
    bool isVerticalClamp() const;
    // A valid letter's centre lies right of the content (with wrapping, on a
    // line wider than the content).
    bool isHorizontalClamp() const;
    // The test the quad writer applies to a letter's centre px.
    bool isHorizontalClamped(float px, int lineIndex) const;

private:
    void recordLetterInfo(float x, float y, char32_t character, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t character);
    LabelLetterInfo& letterAt(int letterIndex);

    const std::u32string& _text;
    const FontAtlas& _atlas;
    const int* _kernings;
    const LabelLayoutSettings& _settings;
    LabelLayoutResult& _result;
};

} // namespace kite2d
