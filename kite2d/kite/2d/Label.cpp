// Label: creation, reset, fonts and the text and layout setters.
#include "kite/2d/Label.h"

#include "kite/2d/DrawNode.h"
#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontFNT.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/Log.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace kite2d {

namespace {

bool fileExists(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    return files && files->isFileExist(file);
}

// UTF-8 to UTF-32 with every ill-formed sequence (stray continuation bytes,
// cut-short or overlong sequences, surrogates, values past U+10FFFF) read as
// one U+FFFD per maximal bad subpart.
std::u32string decodeUTF8Leniently(const std::string& in) {
    std::u32string out;
    // Every output value uses up at least one input byte, so the byte count is an upper bound and
    // the string need not grow.
    out.reserve(in.size());
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        // Range allowed for the second byte, narrowed below for four lead bytes: E0 and F0 to
        // refuse overlong forms, ED to refuse surrogates, F4 to refuse values past U+10FFFF. Later
        // bytes use the full 80 to BF. For E0 80 80 the second byte is already out of range, so
        // each of the three bytes ends up as its own U+FFFD.
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        // C0 and C1 could only begin overlong forms. They fall to the last branch together with
        // stray continuation bytes and F5 to FF.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;
            else if (b0 == 0xED)
                hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            else if (b0 == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            const auto b = static_cast<unsigned char>(in[j]);
            const unsigned char low = k == 0 ? lo : 0x80;
            const unsigned char high = k == 0 ? hi : 0xBF;
            if (b < low || b > high) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            cp = (cp << 6) | (b & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // j stands on the first byte that was not accepted, which is then read afresh. E2 82 41
        // gives one U+FFFD for the first two bytes, and the 41 still comes out as the letter A.
        i = j;
    }
    return out;
}

} // namespace

// ---- creation

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (!label)
        return nullptr;
    label->autorelease();
    return label;
}

Label* Label::create(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // A font that names an existing file is loaded as TTF; any other string is taken as the name
    // of a system font.
    if (fileExists(font))
        return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    return createWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label && label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    // The label has not been autoreleased on this path, so it is deleted directly; delete accepts
    // the null of a failed allocation.
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label && label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new (std::nothrow) Label(hAlignment);
    // Size 0 selects the font's own size. The font comes before width and text because a failure
    // resets the label and would wipe them.
    if (label && label->setBMFontFilePath(bmfontPath, imageOffset, 0)) {
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    auto* label = new (std::nothrow) Label();
    if (label && label->setCharMap(plistFile)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (label && label->setCharMap(texture, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (label && label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (!label)
        return nullptr;
    // A new label is already of type STRING_TEXTURE, so it is a system font label even when the
    // next two setters return early because the name or size equals the default.
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// The alignments are not used here because the constructor has stored them. An existing file that
// yields no atlas still answers true: setTTFConfig has reset the label, text and dimensions are
// skipped, and the caller gets an empty label.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment /*hAlignment*/, TextVAlignment /*vAlignment*/) {
    if (!fileExists(fontFilePath)) {
        log("Label: font file %s does not exist", fontFilePath.c_str());
        return false;
    }
    TTFConfig config(fontFilePath, fontSize);
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment /*hAlignment*/,
                        int maxLineWidth) {
    if (!fileExists(ttfConfig.fontFilePath)) {
        log("Label: font file %s does not exist", ttfConfig.fontFilePath.c_str());
        return false;
    }
    // Unlike the overload above, a missing atlas is reported as failure, so createWithTTF answers
    // null.
    if (!setTTFConfig(ttfConfig))
        return false;
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // reset() sets the alignments to left and top, so the arguments can only be stored after it.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _customCommand.func = [this]() { onDraw(_drawTransform, false); };

    // The atlas purge: give the atlas up on the first event, take a fresh one
    // on the second (FontAtlas::purgeTexturesAtlas).
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        if (_fontAtlas && _currentLabelType == LabelType::TTF && event->getUserData() == _fontAtlas) {
            // The letters let go of the atlas texture before the atlas itself is given back.
            for (auto& entry : _letters)
                entry.second->setTexture(nullptr);
            releaseBatchNodes();
            FontAtlasCache::releaseFontAtlas(_fontAtlas);
            // The pointer stays (never dereferenced) until the reset event
            // matches it.
        }
    });
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        if (_fontAtlas && _currentLabelType == LabelType::TTF && event->getUserData() == _fontAtlas) {
            // The reference was already given back on the purge event. Without this line,
            // setFontAtlas or reset() would release the same atlas a second time through
            // releaseAtlas.
            _fontAtlas = nullptr;
            setTTFConfig(_fontConfig);
            // The keys are copied first, so the loop does not depend on _letters staying unchanged
            // while getLetter runs.
            std::vector<int> indexes;
            for (auto& entry : _letters)
                indexes.push_back(entry.first);
            for (int index : indexes)
                getLetter(index);
        }
    });
    if (_eventDispatcher) {
        _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
        _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
    }
}

Label::~Label() {
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    if (_fontAtlas) {
        // Children and letters go while the atlas is still held. The map is emptied before
        // releaseBatchNodes, which would otherwise walk over letters that have just been removed.
        Node::removeAllChildrenWithCleanup(true);
        _letters.clear();
        if (_reusedLetter) {
            _reusedLetter->release();
            // Nulled so that the check after this block does not release it again; that check
            // serves labels without an atlas.
            _reusedLetter = nullptr;
        }
        releaseBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    if (_reusedLetter)
        _reusedLetter->release();
    if (_eventDispatcher) {
        // The listeners' lambdas hold a bare pointer to this label, so they must leave the
        // dispatcher before it is gone.
        _eventDispatcher->removeEventListener(_purgeTextureListener);
        _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    if (_textSprite)
        _textSprite->release();
    if (_shadowNode)
        _shadowNode->release();
}

// The letters remain children and stay in _letters; they only lose their atlas and their place in
// it.
void Label::detachLetters() {
    for (auto& entry : _letters) {
        entry.second->setTextureAtlas(nullptr);
        entry.second->setAtlasIndex(Sprite::INDEX_NOT_INITIALIZED);
    }
}

void Label::releaseBatchNodes() {
    // The letters handed out point into the batches' atlases: they drive no
    // quad until the next layout attaches them to the new batches.
    detachLetters();
    if (_reusedLetter)
        _reusedLetter->setBatchNode(nullptr);
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

// Does nothing without an atlas. The batches are released while the atlas is still held, and the
// null pointer makes a repeated call harmless.
void Label::releaseAtlas() {
    if (!_fontAtlas)
        return;
    releaseBatchNodes();
    FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = nullptr;
}

// Drops children, atlas, text and settings, leaving an empty system font label with default
// values. The font setters call it on failure, so a failed font change also loses the text, the
// dimensions and the alignment.
void Label::reset() {
    if (_textSprite) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        _shadowNode->release();
        _shadowNode = nullptr;
    }
    // The underline node goes with the children.
    _underlineNode = nullptr;
    Node::removeAllChildrenWithCleanup(true);
    if (_reusedLetter) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    // Has to be empty before releaseAtlas runs, because detachLetters goes through this map and
    // the children have just been removed.
    _letters.clear();
    _layout.lettersInfo.clear();
    releaseAtlas();

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _layout.numberOfLines = 0;
    _layout.lengthOfString = 0;
    _layout.linesWidth.clear();
    _layout.linesOffsetX.clear();
    _layout.contentSize = Size::ZERO;
    _utf32Text.clear();
    _utf8Text.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _lineHeight = 0;
    _lineSpacing = 0;
    _additionalKerning = 0;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0;
    _labelHeight = 0;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    _bmFontSize = -1;
    _bmFontPath.clear();
    _bmfontScale = 1;
    _overflow = Overflow::NONE;
    _originalFontSize = 0;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    // Takes back the slant that an italic TTF configuration applies.
    setRotationSkewX(0);
}

// ---- fonts

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // Remembers the size that was asked for. Code that only changes the rendered size calls
    // setTTFConfigInternal instead, so this value survives for restoreFontSize and
    // rescaleWithOriginalFontSize.
    _originalFontSize = ttfConfig.fontSize;
    return setTTFConfigInternal(ttfConfig);
}

bool Label::setTTFConfigInternal(const TTFConfig& ttfConfig) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (!atlas) {
        log("Label: no font atlas for %s at %g points; the label is empty", ttfConfig.fontFilePath.c_str(),
            static_cast<double>(ttfConfig.fontSize));
        reset();
        return false;
    }
    // Set before setFontAtlas, which resets the effect and updates the shader itself for the other
    // types. For TTF both are left to the code below, once the outline is known.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline excludes distance field rendering, so the flags that setFontAtlas has just stored
    // are cleared again.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    if (_fontConfig.italics)
        setRotationSkewX(12);
    if (_fontConfig.bold)
        enableBold();
    if (_fontConfig.underline)
        enableUnderline();
    // A strikethrough also goes through enableUnderline; the flag keeps a repeated configuration
    // from doing so again.
    if (_fontConfig.strikethrough && !_strikethroughEnabled) {
        enableUnderline();
        _strikethroughEnabled = true;
    }
    return true;
}

// Takes over the caller's reference to the atlas: it is either kept in _fontAtlas or, when the
// label already holds the same atlas, given back at once.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas)
        _systemFontDirty = false;
    if (atlas == _fontAtlas) {
        // The caller's reference duplicates the one already held.
        if (atlas)
            FontAtlasCache::releaseFontAtlas(atlas);
        // With the same atlas the line height, the shader flags and _contentDirty stay as they
        // are; a caller that needs a new layout must mark the content dirty itself.
        return;
    }
    releaseAtlas();
    _fontAtlas = atlas;
    // Made once and kept across atlas changes until reset() or destruction. Sprite::create hands
    // out an autoreleased object, hence the retain.
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        }
    }
    if (_fontAtlas) {
        // Replaces any height given earlier through setLineHeight.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        log("Label: no bitmap font from %s; the label is empty", bmfontFilePath.c_str());
        reset();
        return false;
    }
    // Three cases: about 0 takes the font's own size divided by the content scale (32 at scale 2
    // gives 16), a positive size is used as given, and a negative one leaves _bmFontSize alone.
    if (std::abs(fontSize) < FLT_EPSILON) {
        auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
        Director* director = Director::getInstance();
        const float scale = director ? director->getContentScaleFactor() : 1.0f;
        if (font)
            _bmFontSize = font->getOriginalFontSize() / scale;
    } else if (fontSize > 0) {
        _bmFontSize = fontSize;
    }
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setBMFontSizeInternal(float fontSize) {
    if (_currentLabelType == LabelType::BMFONT) {
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        // The cache can answer with the atlas already held, in which case setFontAtlas returns
        // early without asking for a layout.
        _contentDirty = true;
    }
}

void Label::setBMFontSize(float fontSize) {
    setBMFontSizeInternal(fontSize);
    _originalFontSize = fontSize;
}

void Label::updateBMFontScale() {
    // The scale stays 1 for other label types and for a font whose size is 0, which would
    // otherwise be a divisor.
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelType::BMFONT || !_fontAtlas)
        return;
    auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
    if (!font || font->getOriginalFontSize() == 0)
        return;
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    // With an original size of 32 and a content scale of 2, a label size of 16 gives 16 * 2 / 32 =
    // 1, and 24 gives 1.5.
    _bmfontScale = _bmFontSize * scale / static_cast<float>(font->getOriginalFontSize());
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        // A failed load empties the label completely, whatever font it had before; the other two
        // overloads do the same.
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& font) {
    if (font == _systemFont)
        return;
    _systemFont = font;
    _currentLabelType = LabelType::STRING_TEXTURE;
    // The change is lazy: an atlas held from an earlier font is not released here, and the flag
    // makes getContentSize call updateContent.
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize)
        return;
    _systemFontSize = fontSize;
    _originalFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
    case LabelType::TTF: return _fontConfig.fontSize;
    case LabelType::STRING_TEXTURE: return _systemFontSize;
    case LabelType::BMFONT: return _bmFontSize;
    // A character map has no font size of its own, so its line height stands in for one.
    case LabelType::CHARMAP: return getLineHeight();
    }
    return 0;
}

void Label::restoreFontSize() {
    switch (_currentLabelType) {
    case LabelType::STRING_TEXTURE: setSystemFontSize(_originalFontSize); break;
    case LabelType::TTF: {
        // Works on a copy so that only the size differs, and calls the internal setter so that
        // _originalFontSize is not touched.
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::BMFONT:
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _originalFontSize);
        _contentDirty = true;
        break;
    case LabelType::CHARMAP: break;
    }
}

void Label::rescaleWithOriginalFontSize() {
    // Differences under one point are ignored: with an original size of 24, a label drawn at 18
    // goes back to 24, while one at 23.5 stays.
    if (_originalFontSize - getRenderingFontSize() >= 1)
        scaleFontSizeDown(_originalFontSize);
}

// Sets the given size whether it is smaller or larger, as rescaleWithOriginalFontSize uses it to
// grow text again. Apart from the zero size case it lays the label out at once, and for a
// character map that layout is all it does.
void Label::scaleFontSizeDown(float fontSize) {
    switch (_currentLabelType) {
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::STRING_TEXTURE: setSystemFontSize(fontSize); break;
    case LabelType::BMFONT:
        if (std::abs(fontSize) < FLT_EPSILON) {
            // Size 0 would scale every letter away: the smallest size, not
            // laid out again here.
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, 0.1f);
            _contentDirty = true;
            return;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        _contentDirty = true;
        break;
    case LabelType::CHARMAP: break;
    }
    updateContent();
}

// ---- text

void Label::setString(const std::string& text) {
    std::u32string utf32 = decodeUTF8Leniently(text);
    std::string utf8;
    // Comparing the text after decoding and encoding means that inputs differing only in their
    // ill-formed bytes count as equal: the letter a followed by FF or by FE both end in one
    // U+FFFD, so the second call changes nothing.
    if (!StringUtils::UTF32ToUTF8(utf32, utf8))
        return;
    if (utf8 == _utf8Text)
        return;
    _utf8Text = std::move(utf8);
    // Both forms are replaced together, so that they always describe the same text.
    _utf32Text = std::move(utf32);
    _contentDirty = true;
}

int Label::getStringLength() {
    // Counts code points, line breaks included, not bytes: a two-byte UTF-8 character counts as
    // one. It needs no layout.
    _layout.lengthOfString = static_cast<int>(_utf32Text.length());
    return _layout.lengthOfString;
}

int Label::getStringNumLines() {
    if (_contentDirty)
        updateContent();
    if (_currentLabelType == LabelType::STRING_TEXTURE) {
        int lines = 0;
        if (!_utf32Text.empty()) {
            lines = 1;
            // The last character is left out, so a closing line break adds no line: a, break, b,
            // break counts as 2.
            for (size_t i = 0; i + 1 < _utf32Text.size(); ++i)
                if (_utf32Text[i] == U'\n')
                    ++lines;
        }
        _layout.numberOfLines = lines;
    }
    return _layout.numberOfLines;
}

void Label::setTextColor(const Color4B& color) {
    // The comparison must come before the new colour is stored. Only a system font label is laid
    // out again for a colour change.
    if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color)
        _contentDirty = true;
    _textColor = color;
    _textColorF = Color4F(color);
}

// ---- layout parameters

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // Ignored once setDimensions has given the label a width, because that width is then the line
    // limit.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setDimensions(float width, float height) {
    // In this mode the height follows from the text, so a height passed in is dropped before the
    // comparison.
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0;
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions.width = width;
        _labelDimensions.height = height;
        // The line limit follows the width, so a width of 0 also removes a limit set earlier
        // through setMaxLineWidth.
        _maxLineWidth = width;
        _contentDirty = true;
        // Fitting starts again from the original size, so that text shrunk for a smaller box can
        // grow in a larger one. The size is 0 while none has been recorded, and then there is
        // nothing to restore.
        if (_overflow == Overflow::SHRINK && _originalFontSize > 0)
            restoreFontSize();
    }
}

void Label::enableWrap(bool enable) {
    // RESIZE_HEIGHT depends on wrapping, which setOverflow turns on, so it cannot be switched off
    // in that mode.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT)
        return;
    _enableWrap = enable;
    _contentDirty = true;
    rescaleWithOriginalFontSize();
}

void Label::setOverflow(Overflow overflow) {
    if (_overflow == overflow)
        return;
    // The font size functions leave a character map's size alone, so it cannot be shrunk and the
    // old mode stays.
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK)
        return;
    if (overflow == Overflow::RESIZE_HEIGHT) {
        // _overflow still holds the old mode at this point, so the zero height is passed
        // explicitly. When that changes the dimensions of a label leaving SHRINK, setDimensions
        // restores the font size as well.
        setDimensions(_labelDimensions.width, 0);
        if (!_enableWrap) {
            _enableWrap = true;
            _contentDirty = true;
            rescaleWithOriginalFontSize();
        }
    }
    _overflow = overflow;
    _contentDirty = true;
    rescaleWithOriginalFontSize();
}

void Label::setLineHeight(float height) {
    if (_lineHeight != height) {
        _lineHeight = height;
        _contentDirty = true;
    }
}

// A label drawn through a text sprite reports 0. Otherwise the bitmap font scale applies: a height
// of 20 at scale 1.5 gives 30.
float Label::getLineHeight() const { return _textSprite ? 0.0f : _lineHeight * _bmfontScale; }

void Label::setLineSpacing(float height) {
    if (_lineSpacing != height) {
        _lineSpacing = height;
        _contentDirty = true;
    }
}

void Label::setAdditionalKerning(float space) {
    // System font labels ignore the value without storing it.
    if (_currentLabelType != LabelType::STRING_TEXTURE && _additionalKerning != space) {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

// ---- children, colour, order

void Label::removeChild(Node* child, bool cleanup) {
    if (child && child == _underlineNode)
        _underlineNode = nullptr;
    Node::removeChild(child, cleanup);
    // The child may already be destroyed here, so it is looked up by address alone. Without the
    // erase, a later colour or opacity update would reach a removed letter.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    _underlineNode = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
    // The letters were among the children just removed, so the map must not go on naming them.
    _letters.clear();
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // Runs first because the calls below pass on the _displayedColor it works out.
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
    // The lines take the new colour when they are drawn again.
    if (_underlineNode)
        _contentDirty = true;
    for (auto& entry : _letters)
        entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters)
        entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite)
        _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode)
        _shadowNode->setCameraMask(mask, applyChildren);
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode)
            _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

const Size& Label::getContentSize() const {
    // Layout is put off until the size is needed, so this const getter may lay out the whole
    // label. The reference it returns is to the member, which later layouts change.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Called for its side effect: pending changes are laid out before Node computes the box.
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const {
    // The text is appended after formatting, so its length and any percent signs in it do not
    // matter to the format call.
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

} // namespace kite2d
