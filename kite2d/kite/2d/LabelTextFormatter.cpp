/*
 * Turns text into letter positions, line widths and alignment offsets with a single pen that walks
 * the string token by token. A token function, chosen by the wrapping settings, says how many
 * characters must stay together, and the shared loop either places that token or restarts it on a
 * new line. The loop also measures the text and sets the content size, so it has to run before
 * computeAlignmentOffset and the clamp tests, which read those results. The pen runs in font
 * pixels, while the recorded positions and widths are points.
 */
#include "kite/2d/LabelTextFormatter.h"

#include "kite/2d/FontAtlas.h"
#include "kite/base/StringUtils.h"

#include <algorithm>

namespace kite2d {

// Grows the vector on demand and never shrinks it, so entries from a longer earlier text remain.
// The returned reference is good until the next growth.
LabelLetterInfo& LabelTextFormatter::letterAt(int letterIndex) {
    if (static_cast<size_t>(letterIndex) >= _result.lettersInfo.size())
        _result.lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    return _result.lettersInfo[static_cast<size_t>(letterIndex)];
}

void LabelTextFormatter::recordLetterInfo(float x, float y, char32_t character, int letterIndex, int lineIndex) {
    LabelLetterInfo& info = letterAt(letterIndex);
    FontLetterDefinition def;
    info.valid = _atlas.getLetterDefinitionForChar(character, def);
    info.utf32Char = character;
    info.positionX = x;
    info.positionY = y;
    info.lineIndex = lineIndex;
}

// Position, line and atlas index keep whatever an earlier pass left in the entry, so readers must
// check valid first.
void LabelTextFormatter::recordPlaceholderInfo(int letterIndex, char32_t character) {
    LabelLetterInfo& info = letterAt(letterIndex);
    info.utf32Char = character;
    info.valid = false;
}

int LabelTextFormatter::getFirstCharLen(const std::u32string& /*text*/, int /*start*/, int /*length*/) const {
    return 1;
}

// Length of the unbreakable run at start, at least 1 so that the layout loop moves on. A run too
// wide for a line is cut: with maxLineWidth 25 and letters 10 wide and 10 in advance, the third
// would end at 30, so the result is 2. The rest becomes the next token.
int LabelTextFormatter::getFirstWordLen(const std::u32string& text, int start, int length) const {
    const float s = _settings.contentScaleFactor;
    const float k = _settings.bmfontScale;
    char32_t character = text[static_cast<size_t>(start)];
    FontLetterDefinition def;
    if (StringUtils::isCJKUnicode(character) || StringUtils::isUnicodeSpace(character) || character == U'\n' ||
        !_atlas.getLetterDefinitionForChar(character, def))
        return 1;

    float pen = def.xAdvance * k + _settings.additionalKerning;
    int count = 1;
    for (int index = start + 1; index < length; ++index) {
        character = text[static_cast<size_t>(index)];
        if (!_atlas.getLetterDefinitionForChar(character, def))
            break;
        // Cut where the word would pass the width, measured from its start.
        if (_settings.maxLineWidth > 0 && (pen + def.offsetX * k) / s + def.width * k > _settings.maxLineWidth &&
            !StringUtils::isUnicodeSpace(character))
            break;
        if (character == U'\n' || StringUtils::isUnicodeSpace(character))
            break;
        pen += def.xAdvance * k + _settings.additionalKerning;
        // A CJK character is not counted; it begins a token of its own, which allows a line break
        // before it.
        if (StringUtils::isCJKUnicode(character))
            break;
        ++count;
    }
    return count;
}

bool LabelTextFormatter::multilineTextWrap() {
    if (_settings.maxLineWidth > 0 && !_settings.lineBreakWithoutSpaces)
        return multilineTextWrapByWord();
    return multilineTextWrapByChar();
}

bool LabelTextFormatter::multilineTextWrap(TokenLength tokenLength) {
    const int length = static_cast<int>(_text.length());
    _result.lengthOfString = length;
    _result.linesWidth.clear();

    const float s = _settings.contentScaleFactor;
    const float k = _settings.bmfontScale;
    // The spacing is in points and is scaled up to match the pen: line height 20, k 1, spacing 4
    // and s 2 give a step of 28 font pixels, or 14 points.
    const float lineStep = _settings.lineHeight * k + _settings.lineSpacing * s;

    float tokenX = 0; // pen at the next token (font pixels)
    float penY = 0; // top of the current line, going down (font pixels)
    float letterRight = 0; // the current line's right edge (points)
    int lineIndex = 0;
    float longestLine = 0;
    float highestY = 0;
    float lowestY = 0;
    // Cleared by a backspace and set again by the next placed letter. It lives outside the token
    // loop because that letter may belong to a later token.
    bool nextLetterAdvances = true;
    FontLetterDefinition def;

    // Closes the line with letterRight, which covers finished tokens only, so a token that is
    // being moved down adds nothing to the width of the line it leaves.
    auto newLine = [&]() {
        _result.linesWidth.push_back(letterRight);
        letterRight = 0;
        ++lineIndex;
        tokenX = 0;
        penY -= lineStep;
    };

    int index = 0;
    while (index < length) {
        const char32_t character = _text[static_cast<size_t>(index)];
        if (character == U'\n') {
            newLine();
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int tokenLen = (this->*tokenLength)(_text, index, length);
        // The token is measured in local copies, committed after its last letter. If it has to
        // move to a new line, the copies are dropped and index stays put, so the second attempt
        // overwrites the letter entries already recorded.
        float tokenRight = letterRight;
        float tokenHighest = highestY;
        float tokenLowest = lowestY;
        float letterPen = tokenX;
        bool broke = false;
        for (int t = 0; t < tokenLen; ++t) {
            const int letterIndex = index + t;
            const char32_t letter = _text[static_cast<size_t>(letterIndex)];
            if (letter == U'\b') {
                recordPlaceholderInfo(letterIndex, letter);
                nextLetterAdvances = false;
                continue;
            }
            if (letter == U'\r' || !_atlas.getLetterDefinitionForChar(letter, def)) {
                recordPlaceholderInfo(letterIndex, letter);
                continue;
            }
            const float letterX = (letterPen + def.offsetX * k) / s;
            // Requiring tokenX > 0 guarantees progress: newLine sets it to 0, so the retried token
            // cannot break again even when it is wider than the line. Spaces don't trigger a break
            // and may hang past the width, and neither does a letter that follows a backspace.
            if (_settings.enableWrap && tokenX > 0 && _settings.maxLineWidth > 0 &&
                letterX + def.width * k > _settings.maxLineWidth && !StringUtils::isUnicodeSpace(letter) &&
                nextLetterAdvances) {
                // The whole token again, from the start of a new line.
                newLine();
                broke = true;
                break;
            }
            const float letterY = (penY - def.offsetY * k) / s;
            recordLetterInfo(letterX, letterY, letter, letterIndex, lineIndex);
            if (nextLetterAdvances) {
                // Entry letterIndex + 1 holds the kerning towards the next letter; the last letter
                // has no such neighbour.
                if (letterIndex < length - 1 && _kernings)
                    letterPen += _kernings[letterIndex + 1];
                letterPen += def.xAdvance * k + _settings.additionalKerning;
                tokenRight = letterPen / s;
            }
            tokenHighest = std::max(tokenHighest, letterY);
            tokenLowest = std::min(tokenLowest, letterY - def.height * k);
            nextLetterAdvances = true;
        }
        if (broke)
            continue;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighest);
        lowestY = std::min(lowestY, tokenLowest);
        longestLine = std::max(longestLine, tokenRight);
        index += tokenLen;
        tokenX = letterPen;
    }
    _result.linesWidth.push_back(letterRight);
    _result.numberOfLines = lineIndex + 1;

    // Spacing counts between lines but not after the last: two lines of height 20 with k 1, s 2
    // and spacing 4 give 20 + 4 = 24 points.
    _result.textDesiredHeight = _result.numberOfLines * _settings.lineHeight * k / s;
    if (_result.numberOfLines > 1)
        _result.textDesiredHeight += (_result.numberOfLines - 1) * _settings.lineSpacing;

    _result.contentSize.width = _settings.labelWidth > 0 ? _settings.labelWidth : longestLine;
    _result.contentSize.height = _settings.labelHeight > 0 ? _settings.labelHeight : _result.textDesiredHeight;

    _result.tailoredTopY = _result.contentSize.height;
    _result.tailoredBottomY = 0;
    // Glyphs may stick out of their lines, so the span is widened by the overhang. With a text
    // height of 20 and a lowest glyph edge at -23, the bottom becomes -3.
    if (highestY > 0)
        _result.tailoredTopY = _result.contentSize.height + highestY;
    if (lowestY < -_result.textDesiredHeight)
        _result.tailoredBottomY = _result.textDesiredHeight + lowestY;
    return true;
}

void LabelTextFormatter::computeAlignmentOffset() {
    const float width = _result.contentSize.width;
    const float height = _result.contentSize.height;
    _result.linesOffsetX.clear();
    for (int i = 0; i < _result.numberOfLines; ++i) {
        const float lineWidth = static_cast<size_t>(i) < _result.linesWidth.size() ? _result.linesWidth[i] : 0;
        switch (_settings.hAlignment) {
        case TextHAlignment::LEFT: _result.linesOffsetX.push_back(0); break;
        case TextHAlignment::CENTER: _result.linesOffsetX.push_back((width - lineWidth) * 0.5f); break;
        case TextHAlignment::RIGHT: _result.linesOffsetX.push_back(width - lineWidth); break;
        }
    }
    // Letter tops run downwards from 0, so this offset is the height at which the first line
    // starts. In a content height of 100, a text 40 high starts at 100, 70 or 40 for top, centre
    // and bottom.
    switch (_settings.vAlignment) {
    case TextVAlignment::TOP: _result.letterOffsetY = height; break;
    case TextVAlignment::CENTER: _result.letterOffsetY = (height + _result.textDesiredHeight) * 0.5f; break;
    case TextVAlignment::BOTTOM: _result.letterOffsetY = _result.textDesiredHeight; break;
    }
}

bool LabelTextFormatter::isVerticalClamp() const { return _result.textDesiredHeight > _result.contentSize.height; }

bool LabelTextFormatter::isHorizontalClamp() const {
    // Without a fixed width the content is as wide as the longest line, so there is nothing to
    // shrink for.
    if (_settings.labelWidth <= 0)
        return false;
    const float width = _result.contentSize.width;
    const float k = _settings.bmfontScale;
    // Bounded by the current text's length, which keeps out entries left by a longer one.
    const int count = std::min<int>(_result.lengthOfString, static_cast<int>(_result.lettersInfo.size()));
    FontLetterDefinition def;
    for (int i = 0; i < count; ++i) {
        const LabelLetterInfo& info = _result.lettersInfo[static_cast<size_t>(i)];
        if (!info.valid)
            continue;
        _atlas.getLetterDefinitionForChar(info.utf32Char, def);
        const float px = def.width * 0.5f * k + info.positionX;
        const float lineWidth = static_cast<size_t>(info.lineIndex) < _result.linesWidth.size()
                                    ? _result.linesWidth[static_cast<size_t>(info.lineIndex)]
                                    : 0;
        if (_settings.enableWrap) {
            if (lineWidth > width && px > width)
                return true;
        } else if (px > width) {
            return true;
        }
    }
    return false;
}

// Unlike isHorizontalClamp this also rejects centres left of 0. With wrapping on, a letter outside
// still passes when its line fits the width.
bool LabelTextFormatter::isHorizontalClamped(float px, int lineIndex) const {
    const float width = _result.contentSize.width;
    const bool outside = px > width || px < 0;
    if (!_settings.enableWrap)
        return outside;
    const float lineWidth = static_cast<size_t>(lineIndex) < _result.linesWidth.size()
                                ? _result.linesWidth[static_cast<size_t>(lineIndex)]
                                : 0;
    return outside && lineWidth > width;
}

} // namespace kite2d
