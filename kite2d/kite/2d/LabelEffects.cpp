// Label: effects (outline, shadow, glow, bold, italics, underline,
// strikethrough), the shadow pass, and the system-font text sprites.
#include "kite/2d/FontAtlas.h"
#include "kite/2d/Label.h"
#include "kite/2d/DrawNode.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

#include <cmath>
#include <new>

namespace kite2d {

namespace {

// Switches label effects on and off, draws the shadow pass and builds the sprites for system-font
// text. An effect change mostly records state and then either marks the content dirty, so the next
// update rebuilds the text, or picks the program again at once. Outline and glow share one effect
// slot and one colour, while shadow, bold and the line effects have their own flags or node and
// can be combined with them. Bold is built on the shadow and strikethrough on the underline node,
// so switching off the former also removes the latter.
Color4F toColor4F(const Color4B& c) { return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// Exact comparison is enough for colours made by toColor4F, because equal bytes always give equal
// floats.
bool sameColor(const Color4F& a, const Color4F& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

} // namespace

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    // A size of zero or less is ignored unless an outline is active.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = toColor4F(outlineColor);
        // For TTF the outline size belongs to the font configuration, so a new size goes through
        // setTTFConfig. A new colour alone needs no font change, since onDraw sends _effectColorF
        // with each draw.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (!sameColor(_effectColorF, toColor4F(outlineColor)) || _outlineSize != outlineSize) {
        // Reached only when the colour or size differs, so repeating a call with the same values
        // causes no rebuild.
        _effectColorF = toColor4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF)
        return;
    // The glow program works on a distance field font, so the font is switched over if needed, and
    // its outline size is cleared in the same change.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Must be set before updateShaderProgram, which chooses the program from it.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    // Makes the next visit work out the shadow transform again even if the label itself has not
    // moved.
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    const Color4F color = toColor4F(shadowColor);

    // The shadow sprite can be made at once only while the text sprite is up to date. If a rebuild
    // is pending, updateContent makes both sprites from the values stored above.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = _getFontDefinition();
        if (_shadowNode) {
            // The colour is part of the shadow's texture, so a new colour needs a new sprite,
            // while a new offset just moves the present one. The comparison has to happen before
            // _shadowColor4F is overwritten.
            if (!sameColor(color, _shadowColor4F)) {
                _shadowNode->release();
                _shadowNode = nullptr;
                _shadowColor4F = color;
                createShadowSpriteForSystemFont(definition);
            } else {
                _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
            }
        } else {
            _shadowColor4F = color;
            createShadowSpriteForSystemFont(definition);
        }
    }
    _shadowColor4F = color;

    // A shadow moves these labels from quad commands to the custom draw, so they get the program
    // with a matrix that updateShaderProgram also picks for a plain shadowed label.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        if (GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
                GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, firstPageTexture()))
            setGLProgramState(state);
    }
}

// Italics come from skewing the whole node by 12 degrees, so no italic font is needed, but a skew
// set on the node before is replaced.
void Label::enableItalics() { setRotationSkewX(12); }

void Label::enableBold() {
    // A second call would otherwise widen the kerning again.
    if (_boldEnabled)
        return;
    // A shadow a fraction of a pixel to the right, drawn in the text colour.
    enableShadow(Color4B::WHITE, Size(0.9f, 0), 0);
    // The shifted copy makes each letter wider, so letters are spaced one unit further apart,
    // which needs a new layout. A text sprite has no letters to space.
    if (_currentLabelType != LabelType::STRING_TEXTURE) {
        _additionalKerning += 1;
        _contentDirty = true;
    }
    // From here on onDraw uses the text colour for the shadow pass instead of the white given
    // above.
    _boldEnabled = true;
}

void Label::enableUnderline() {
    if (_underlineNode)
        return;
    _underlineNode = DrawNode::create(2);
    if (!_underlineNode)
        return;
    // The high z order puts the lines after the label in the visit, so they are drawn over the
    // text.
    addChild(_underlineNode, 100000);
    // The node is still empty; updateUnderline fills it during the content update.
    _contentDirty = true;
}

void Label::enableStrikethrough() {
    if (_strikethroughEnabled)
        return;
    // Strikethrough uses the underline's node with the lines moved up, so a label shows one or the
    // other, not both.
    enableUnderline();
    _strikethroughEnabled = true;
    // An existing underline moves up too.
    _contentDirty = true;
}

void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_currentLabelType == LabelType::TTF) {
                TTFConfig config = _fontConfig;
                // The outline is part of the TTF configuration and has to be removed there too,
                // not just in the effect slot.
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            if (_shadowNode) {
                _shadowNode->release();
                _shadowNode = nullptr;
            }
            // The program choice depends on the shadow flag, so it is made again once the flag is
            // cleared.
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS: setRotationSkewX(0); break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1;
            _contentDirty = true;
            // Bold is drawn by the shadow pass, so the shadow goes with it, even one that was set
            // by a separate call.
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE:
        if (_underlineNode) {
            Node* lines = _underlineNode;
            // Cleared before the removal, so the member never points at a child that is already
            // gone.
            _underlineNode = nullptr;
            removeChild(lines, true);
        }
        break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        // The lines live in the underline node, so that node is removed as well, even if the
        // underline was enabled first.
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        disableEffect(LabelEffect::ITALICS);
        disableEffect(LabelEffect::BOLD);
        disableEffect(LabelEffect::UNDERLINE);
        disableEffect(LabelEffect::STRIKETHROUGH);
        break;
    case LabelEffect::NORMAL: break;
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
    _outlineSize = 0;
    // The shadow is black with the opacity as its alpha, so 0.5 becomes 128. A definition without
    // a shadow leaves one that is already enabled as it is.
    if (textDefinition._shadow._shadowEnabled)
        enableShadow(Color4B(0, 0, 0, toByte(textDefinition._shadow._shadowOpacity)),
                     textDefinition._shadow._shadowOffset, static_cast<int>(textDefinition._shadow._shadowBlur));
}

// Gathers the label's settings into the form that Texture2D::initWithString takes. The size is cut
// to a whole number, so 20.7 becomes 20.
FontDefinition Label::_getFontDefinition() const {
    FontDefinition definition;
    definition._fontName = _systemFont;
    definition._fontSize = static_cast<int>(_systemFontSize);
    definition._alignment = _hAlignment;
    definition._vertAlignment = _vAlignment;
    definition._dimensions.width = _labelWidth;
    definition._dimensions.height = _labelHeight;
    definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fontAlpha = _textColor.a;
    // The shadow is a sprite of its own, made by createShadowSpriteForSystemFont, so it must not
    // be drawn into the text's texture too.
    definition._shadow._shadowEnabled = false;
    definition._enableWrap = _enableWrap;
    definition._overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor =
            Color3B(toByte(_effectColorF.r), toByte(_effectColorF.g), toByte(_effectColorF.b));
        definition._stroke._strokeAlpha = toByte(_effectColorF.a);
    }
    // System-font text is drawn without stroke.
    definition._stroke._strokeEnabled = false;
    return definition;
}

// Renders the whole text into one texture and shows it as a sprite. On failure _textSprite stays
// null, which the other methods read as having no system-font picture; updateContent has cleared
// it beforehand.
void Label::createSpriteForSystemFont(const FontDefinition& fontDef) {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture)
        return;
    if (!texture->initWithString(_utf8Text.c_str(), fontDef)) {
        // Nothing to show (no text service, or text it cannot draw).
        texture->release();
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // The sprite holds its own reference, so the local one is given up whether or not the sprite
    // was made.
    texture->release();
    if (!_textSprite) {
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    // The sprite is not added as a child, so this reference keeps it alive until updateContent
    // releases it. For the same reason colour and opacity are passed on by hand.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef) {
    if (!_textSprite)
        return;
    // White opaque text with a white opaque shadow, as enableBold asks for, needs no second
    // texture.
    if (!fontDef._stroke._strokeEnabled && fontDef._fontFillColor == _shadowColor3B &&
        fontDef._fontAlpha == _shadowOpacity) {
        // The same picture: share the text sprite's texture.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDef = fontDef;
        shadowDef._fontFillColor = _shadowColor3B;
        shadowDef._fontAlpha = _shadowOpacity;
        shadowDef._stroke._strokeColor = _shadowColor3B;
        shadowDef._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new (std::nothrow) Texture2D();
        if (!texture)
            return;
        if (texture->initWithString(_utf8Text.c_str(), shadowDef))
            _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode)
        return;
    if (_blendFuncDirty)
        _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The shadow is visited with the label's own transform, so its offset is simply its position.
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

void Label::updateUnderline() {
    if (!_underlineNode)
        return;
    // Old lines are dropped first, so they do not pile up and an emptied text shows none.
    _underlineNode->clear();
    if (_layout.numberOfLines > 0 && _fontAtlas) {
        // Three lines in a height of 60 give h = 20 and a thickness of 3.3. The lines then lie at
        // y = 40, 20 and 0 from top to bottom, or at 50, 30 and 10 for strikethrough.
        const float h = _layout.textDesiredHeight / _layout.numberOfLines;
        _underlineNode->setLineWidth(h / 6);
        const Color4F colour(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f, 1);
        for (int i = 0; i < _layout.numberOfLines; ++i) {
            const auto line = static_cast<size_t>(i);
            // A line without a recorded offset or width falls back to 0 instead of reading past
            // the end.
            const float offsetX = line < _layout.linesOffsetX.size() ? _layout.linesOffsetX[line] : 0;
            const float width = line < _layout.linesWidth.size() ? _layout.linesWidth[line] : 0;
            float y = (_layout.numberOfLines - 1 - i) * h;
            if (_strikethroughEnabled)
                y += h / 2;
            _underlineNode->drawLine(Vec2(offsetX, y), Vec2(offsetX + width, y), colour);
        }
    } else if (_textSprite) {
        // The text sprite carries no line data, so a single line spans its full width.
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(size.height / 6);
        const float y = _strikethroughEnabled ? size.height / 2 : 0;
        const Color3B& c = _textSprite->getDisplayedColor();
        _underlineNode->drawLine(Vec2(0, y), Vec2(size.width, y), Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1));
    }
}

// Draws the quads once with the shadow's matrix and colour. It runs inside onDraw, after the
// program is in use, and leaves its uniforms set, so onDraw has to set its own afterwards.
void Label::onDrawShadow(GLProgram* program, const Color4F& shadowColor) {
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            // Type 2 marks the shadow, next to 1 for the outline and 0 for the fill in onDraw.
            program->setUniformLocationWith1i(_uniformEffectType, 2);
            program->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                              shadowColor.a);
        } else {
            program->setUniformLocationWith4f(_uniformTextColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                              shadowColor.a);
            // Glow and glyph get the same colour, so the shadow is one even silhouette.
            if (_currLabelEffect == LabelEffect::GLOW)
                program->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                  shadowColor.a);
        }
        program->setUniformsForBuiltins(_shadowTransform);
        for (auto& entry : _letters)
            entry.second->updateTransform();
        for (SpriteBatchNode* batch : _batchNodes)
            batch->getTextureAtlas()->drawQuads();
        return;
    }
    // These labels carry their colour in the quads instead of a uniform, so the label is
    // recoloured for this pass and then put back.
    const Color3B savedColor = _realColor;
    const uint8_t savedOpacity = _displayedOpacity;
    _displayedOpacity = static_cast<uint8_t>(shadowColor.a * 255);
    setColor(Color3B(toByte(shadowColor.r), toByte(shadowColor.g), toByte(shadowColor.b)));
    program->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters)
        entry.second->updateTransform();
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->drawQuads();
    // Opacity comes before setColor here as well as above, so a colour update made by that call
    // picks up the matching value. The text itself is drawn next and needs its own colour back.
    _displayedOpacity = savedOpacity;
    setColor(savedColor);
}

} // namespace kite2d
