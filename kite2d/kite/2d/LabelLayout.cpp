// Label: the content update, text placement, quad writing, shrink-to-fit and
// the letter sprites.
#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/Font.h"
#include "kite/2d/Label.h"
#include "kite/2d/LabelLetter.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

#include <cfloat>
#include <cmath>

namespace kite2d {

// Turns the text into placed letters and quads, shrinks it to fit its box and hands out sprites
// for single letters. A content update drops the old sprites and then either aligns the text
// against the font atlas or builds a system-font sprite. Alignment prepares the glyphs, adds a
// batch node for each new atlas page, lets the formatter fill the shared _layout and writes quads
// from it. Letter sprites and colours come last, since they need the finished quads. If a letter
// proves too wide while shrinking, the content stays dirty and the update runs again later.
LabelLayoutSettings Label::layoutSettings() const {
    LabelLayoutSettings s;
    s.lineHeight = _lineHeight;
    s.lineSpacing = _lineSpacing;
    s.additionalKerning = _additionalKerning;
    s.bmfontScale = _bmfontScale;
    s.maxLineWidth = _maxLineWidth;
    s.enableWrap = _enableWrap;
    s.lineBreakWithoutSpaces = _lineBreakWithoutSpaces;
    s.labelWidth = _labelWidth;
    s.labelHeight = _labelHeight;
    s.hAlignment = _hAlignment;
    s.vAlignment = _vAlignment;
    Director* director = Director::getInstance();
    s.contentScaleFactor = director ? director->getContentScaleFactor() : 1.0f;
    return s;
}

// Wrapping has to come first, because the alignment offsets are worked out from the lines it
// produces.
void Label::wrapAndAlign(LabelTextFormatter& formatter) {
    formatter.multilineTextWrap();
    formatter.computeAlignmentOffset();
}

void Label::updateContent() {
    // Dropping the atlas first lets the test of _fontAtlas below choose the system-font branch.
    if (_systemFontDirty) {
        releaseAtlas();
        _systemFontDirty = false;
    }
    // Both sprites show the old text, so they are released and cleared on each update; they are
    // made again only if the label still uses a system font.
    if (_textSprite) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        _shadowNode->release();
        _shadowNode = nullptr;
    }

    bool finished = true;
    if (_fontAtlas) {
        // The label owns this array. It is cleared at once, because the atlas may have no font to
        // supply a new one.
        delete[] _horizontalKernings;
        _horizontalKernings = nullptr;
        int count = 0;
        if (Font* font = _fontAtlas->getFont())
            _horizontalKernings = font->getHorizontalKerningForTextUTF32(_utf32Text, count);
        finished = alignText();
    } else {
        const FontDefinition definition = _getFontDefinition();
        createSpriteForSystemFont(definition);
        // The shadow may share the text sprite's texture, so it is made second.
        if (_shadowEnabled)
            createShadowSpriteForSystemFont(definition);
    }
    // Runs after either branch, because it reads the line widths and offsets or the text sprite
    // they have just produced.
    updateUnderline();
    // An unfinished alignment keeps the flag, so the next visit or getLetter call runs the update
    // again.
    if (finished)
        _contentDirty = false;
}

// Returns false only when updateQuads stopped at a letter too wide for a shrinking label. The
// cases with nothing to place count as finished, or the label would be rebuilt on each visit.
bool Label::alignText() {
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }

    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const FontAtlas::Pages& pages = _fontAtlas->getTextures();
    // Starts after the nodes already present: with two nodes and three pages, only page 2 is
    // added. A glyph's textureID serves as index into _batchNodes, so a missing texture ends the
    // loop instead of leaving a gap that would shift later pages.
    for (int page = static_cast<int>(_batchNodes.size()); page < _fontAtlas->getPageCount(); ++page) {
        Texture2D* texture = _fontAtlas->getTexture(page);
        if (!texture)
            break;
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, SpriteBatchNode::DEFAULT_CAPACITY);
        if (!batch)
            break;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        batch->setPosition(Vec2::ZERO);
        // The nodes are not added as children, so the label holds its own reference to each.
        batch->retain();
        _batchNodes.push_back(batch);
    }
    (void)pages;
    if (_batchNodes.empty())
        return true;
    // With one page, all letters land in the same batch, so the text length is enough room.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<ssize_t>(_utf32Text.length()));
    if (_reusedLetter)
        _reusedLetter->setBatchNode(_batchNodes[0]);

    _layout.lengthOfString = 0;
    _layout.textDesiredHeight = 0;
    _layout.linesWidth.clear();

    // The scale has to be current before layoutSettings copies it.
    updateBMFontScale();
    const LabelLayoutSettings settings = layoutSettings();
    {
        LabelTextFormatter formatter(_utf32Text, *_fontAtlas, _horizontalKernings, settings, _layout);
        wrapAndAlign(formatter);
        setContentSize(_layout.contentSize);
        // The height can be tested right after wrapping, whereas a letter that is too wide shows
        // up only when updateQuads walks the letters.
        if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && formatter.isVerticalClamp())
            shrinkLabelToContentSize(&LabelTextFormatter::isVerticalClamp);
    }
    // Shrinking may change the font, so the atlas is checked again before it is used.
    if (!_fontAtlas)
        return true;

    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK)
            shrinkLabelToContentSize(&LabelTextFormatter::isHorizontalClamp);
        return false;
    }
    updateLabelLetters();
    updateColor();
    return true;
}

// Tries font sizes one unit smaller each round until the given test no longer reports a clamp,
// then applies the size found. At size 20 the third round has size 17 and scale 0.85, so a line
// height of 24 becomes 20.4. The trial metrics are written into the atlas itself, so the saved
// ones must be put back at the end.
void Label::shrinkLabelToContentSize(bool (LabelTextFormatter::*test)() const) {
    if (!_fontAtlas)
        return;
    const float fontSize = getRenderingFontSize();
    FontAtlas::LetterDefinitions saved = _fontAtlas->getLetterDefinitions();
    FontAtlas::LetterDefinitions work = saved;
    const float savedLineHeight = _lineHeight;
    int i = 0;
    bool unchanged = true;
    for (;;) {
        const LabelLayoutSettings settings = layoutSettings();
        LabelTextFormatter formatter(_utf32Text, *_fontAtlas, _horizontalKernings, settings, _layout);
        if (!(formatter.*test)())
            break;
        ++i;
        const float size = fontSize - static_cast<float>(i);
        if (size <= 0) {
            unchanged = false;
            break;
        }
        const float scale = size / fontSize;
        _fontAtlas->swapLetterDefinitions(work);
        _fontAtlas->scaleFontLetterDefinition(scale);
        _lineHeight = savedLineHeight * scale;
        const LabelLayoutSettings scaled = layoutSettings();
        LabelTextFormatter again(_utf32Text, *_fontAtlas, _horizontalKernings, scaled, _layout);
        _layout.linesWidth.clear();
        wrapAndAlign(again);
        // Each round scales from the untouched metrics. Otherwise the factors would multiply, and
        // round two would use 0.95 * 0.9 instead of 0.9.
        work = saved;
        unchanged = false;
    }
    // Line height and glyph metrics are restored before the real size change, so the trial scale
    // is not applied on top of it.
    _lineHeight = savedLineHeight;
    _fontAtlas->setLetterDefinitions(saved);
    // If the very first test passed, the size is left alone.
    if (!unchanged && fontSize - static_cast<float>(i) >= 0)
        scaleFontSizeDown(fontSize - static_cast<float>(i));
}

// Rebuilds the quads from the layout and records each letter's quad index. It returns false as
// soon as a letter is too wide for a shrinking label, which leaves the quads partly written; the
// caller then shrinks the font.
bool Label::updateQuads() {
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();
    // Only the letters written below get a quad: a clamped or clipped one
    // keeps none, so its letter sprite (if any) writes nowhere.
    for (LabelLetterInfo& info : _layout.lettersInfo)
        info.atlasIndex = -1;
    detachLetters();
    if (!_reusedLetter)
        return true;

    const float contentWidth = _contentSize.width;
    const LabelLayoutSettings settings = layoutSettings();
    LabelTextFormatter formatter(_utf32Text, *_fontAtlas, _horizontalKernings, settings, _layout);
    FontAtlas::LetterDefinitions& definitions =
        const_cast<FontAtlas::LetterDefinitions&>(_fontAtlas->getLetterDefinitions());
    const int length = std::min<int>(_layout.lengthOfString, static_cast<int>(_layout.lettersInfo.size()));
    for (int ctr = 0; ctr < length; ++ctr) {
        LabelLetterInfo& info = _layout.lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid)
            continue;
        const FontLetterDefinition& def = definitions[info.utf32Char];
        float py = 0;
        _reusedRect = shownGlyphRect(info, def, &py);
        const size_t line = static_cast<size_t>(info.lineIndex);
        const float lineOffsetX = line < _layout.linesOffsetX.size() ? _layout.linesOffsetX[line] : 0;
        if (_labelWidth > 0) {
            // The test uses the middle of the glyph: a letter at 90 with width 20, scale 1 and no
            // line offset is tested at 100.
            const float px = info.positionX + def.width * 0.5f * _bmfontScale + lineOffsetX;
            if (formatter.isHorizontalClamped(px, info.lineIndex)) {
                if (_overflow == Overflow::CLAMP) {
                    // Zero width makes the check below skip the quad, so the letter is hidden
                    // while the others keep their places.
                    _reusedRect.size.width = 0;
                } else if (_overflow == Overflow::SHRINK) {
                    // Shrinking goes on only while the content is wider than the glyph; otherwise
                    // the letter is hidden.
                    if (contentWidth > def.width)
                        return false;
                    _reusedRect.size.width = 0;
                }
            }
        }
        if (_reusedRect.size.height > 0 && _reusedRect.size.width > 0 && def.textureID >= 0 &&
            static_cast<size_t>(def.textureID) < _batchNodes.size()) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + lineOffsetX, py);
            SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(def.textureID)];
            // The quad is appended, so its index is the count before the insert. Letter sprites
            // use it later to find their quad.
            const auto index = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
            info.atlasIndex = index;
            updateLetterSpriteScale(_reusedLetter);
            batch->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    return true;
}

// Cuts a glyph's texture rectangle to the label's height and reports the top edge that is left.
// With the upper limit at 100, a glyph of height 30 whose top is at 110 loses 10: its rectangle
// starts 10 further down, is 20 high and sits at 100. With the lower limit at 0, a glyph of height
// 20 with its top at 12 keeps 12. Without a label height nothing is cut.
Rect Label::shownGlyphRect(const LabelLetterInfo& info, const FontLetterDefinition& def, float* top) const {
    Rect rect(def.U, def.V, def.width, def.height);
    float py = info.positionY + _layout.letterOffsetY;
    if (_labelHeight > 0) {
        if (py > _layout.tailoredTopY) {
            const float clip = py - _layout.tailoredTopY;
            rect.origin.y += clip;
            rect.size.height -= clip;
            py -= clip;
        }
        if (py - def.height * _bmfontScale < _layout.tailoredBottomY)
            rect.size.height = py < _layout.tailoredBottomY ? 0 : py - _layout.tailoredBottomY;
    }
    if (top)
        *top = py;
    return rect;
}

void Label::updateLetterSpriteScale(Sprite* sprite) {
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0)
        sprite->setScale(_bmfontScale);
    else if (std::abs(_bmFontSize) < FLT_EPSILON)
        sprite->setScale(0);
    else
        sprite->setScale(1.0f);
}

// Brings letter sprites handed out earlier in line with the new layout. It needs the quad indices
// from updateQuads, so it must run after it.
void Label::updateLabelLetters() {
    if (_letters.empty() || !_fontAtlas)
        return;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        auto* letter = static_cast<LabelLetter*>(it->second);
        if (index >= _layout.lengthOfString || static_cast<size_t>(index) >= _layout.lettersInfo.size()) {
            // The iterator steps on first, because the erase invalidates the entry it pointed to.
            ++it;
            Node::removeChild(letter, true);
            _letters.erase(index);
            continue;
        }
        const LabelLetterInfo& info = _layout.lettersInfo[static_cast<size_t>(index)];
        FontLetterDefinition def;
        _fontAtlas->getLetterDefinitionForChar(info.utf32Char, def);
        const bool onPage = def.textureID >= 0 && static_cast<size_t>(def.textureID) < _batchNodes.size();
        SpriteBatchNode* batch = onPage ? _batchNodes[static_cast<size_t>(def.textureID)] : nullptr;
        if (batch) {
            letter->setTextureAtlas(batch->getTextureAtlas());
            letter->setTexture(batch->getTexture());
        }
        if (def.width > 0 && def.height > 0 && batch) {
            // A letter the box cuts in part shows only the part drawn.
            const Rect glyph(def.U, def.V, def.width, def.height);
            letter->setGlyphPart(glyph, info.atlasIndex >= 0 ? shownGlyphRect(info, def, nullptr) : glyph);
            if (info.atlasIndex >= 0) {
                letter->setTextureAtlas(batch->getTextureAtlas());
                letter->setAtlasIndex(info.atlasIndex);
                // Its quad follows the letter again at the next draw.
                letter->setDirty(true);
            } else {
                // Without an atlas the sprite has no quad to write to, so a hidden letter cannot
                // overwrite another letter's quad.
                letter->setTextureAtlas(nullptr);
            }
        } else {
            letter->setTextureAtlas(nullptr);
        }
        const size_t line = static_cast<size_t>(info.lineIndex);
        const float lineOffsetX = line < _layout.linesOffsetX.size() ? _layout.linesOffsetX[line] : 0;
        // The layout gives the left and top edge, while the sprite is placed by its centre:
        // position 30, width 16 and line offset 4 give x = 42.
        letter->setPosition(def.width * 0.5f + info.positionX + lineOffsetX,
                            info.positionY - def.height * 0.5f + _layout.letterOffsetY);
        updateLetterSpriteScale(letter);
        ++it;
    }
}

// Makes the sprite for a letter on first request and returns the same one afterwards. Null comes
// back for system-font text, for an index outside the text and for characters without a valid
// place in the layout.
Sprite* Label::getLetter(int letterIndex) {
    if (_currentLabelType == LabelType::STRING_TEXTURE || _systemFontDirty)
        return nullptr;
    // A pending change would make the index refer to the old text, so the layout is brought up to
    // date first.
    if (_contentDirty)
        updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _layout.lengthOfString ||
        static_cast<size_t>(letterIndex) >= _layout.lettersInfo.size() || !_fontAtlas)
        return nullptr;
    const LabelLetterInfo& info = _layout.lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.valid)
        return nullptr;
    auto existing = _letters.find(letterIndex);
    if (existing != _letters.end())
        return existing->second;

    FontLetterDefinition def;
    _fontAtlas->getLetterDefinitionForChar(info.utf32Char, def);
    LabelLetter* letter = nullptr;
    const bool onPage = def.textureID >= 0 && static_cast<size_t>(def.textureID) < _batchNodes.size();
    // A glyph without a size or page, such as a space may be, still gets an empty sprite, so the
    // caller has a node to work with.
    if (def.width <= 0 || def.height <= 0 || !onPage) {
        letter = LabelLetter::create();
    } else {
        SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(def.textureID)];
        letter = LabelLetter::createWithTexture(batch->getTexture(), Rect(def.U, def.V, def.width, def.height));
        if (letter) {
            // A letter the box clamps or clips away has no quad to drive.
            if (info.atlasIndex >= 0) {
                letter->setGlyphPart(Rect(def.U, def.V, def.width, def.height), shownGlyphRect(info, def, nullptr));
                letter->setTextureAtlas(batch->getTextureAtlas());
                letter->setAtlasIndex(info.atlasIndex);
            }
            const size_t line = static_cast<size_t>(info.lineIndex);
            const float lineOffsetX = line < _layout.linesOffsetX.size() ? _layout.linesOffsetX[line] : 0;
            letter->setPosition(info.positionX + def.width * 0.5f + lineOffsetX,
                                info.positionY - def.height * 0.5f + _layout.letterOffsetY);
            letter->setOpacity(_realOpacity);
        }
    }
    if (!letter)
        return nullptr;
    addChild(letter);
    // The map holds a plain pointer and the child list keeps the letter alive, so removing the
    // child must go together with erasing its entry, as in updateLabelLetters.
    _letters[letterIndex] = letter;
    return letter;
}

} // namespace kite2d
