/*
 * Keeps one Label and the widget's size in step. The setters for text, font, area and outline end
 * in updateSize, which hands the label's size to Widget and raises _labelRendererAdaptDirty;
 * adaptRenderers later turns that flag into the label's scale and position. The scales found there
 * are stored, and the press handlers start from them. setFontName settles _type, which then steers
 * font size and glow calls, so init and cloning both set the font name first.
 */
#include "kite/ui/Text.h"

#include "kite/base/ObjectFactory.h"
#include "kite/platform/FileUtils.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {
constexpr int kLabelZ = -1;
constexpr int kLabelTag = -1;

Ref* createText() { return Text::create(); }
// Pairs the name "Text" with createText, so an object made through it is autoreleased or null just
// as with Text::create.
const ObjectFactory::TInfo kTextType("Text", &createText);

// The label keeps colours as floats 0 to 1; bytes are each times 255,
// truncated.
Color4B toBytes(const Color4F& c) {
    // Nothing is clamped, so components must lie within 0 to 1: 0.5 gives 127 and 1 gives 255.
    return Color4B(static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255),
                   static_cast<uint8_t>(c.a * 255));
}

// An empty name or a missing FileUtils counts as no file, which sends setFontName to its system
// font branch.
bool fileExists(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr && !name.empty() && files->isFileExist(name);
}
} // namespace

Text::Text() = default;

Text::~Text() = default;

Text* Text::create() {
    auto* text = new (std::nothrow) Text();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    // Reached when init fails or the allocation gave null; deleting null does nothing.
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* text = new (std::nothrow) Text();
    if (text && text->init(textContent, fontName, fontSize)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

std::string Text::getDescription() const { return "Label"; }

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init())
        return false;
    // The setters dereference _labelRenderer, so Widget::init has to succeed first. The name
    // precedes the size because setFontSize picks the TrueType config or the system size by _type.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, kLabelZ, kLabelTag);
}

void Text::setString(const std::string& text) {
    if (text == _labelRenderer->getString())
        return;
    _labelRenderer->setString(text);
    updateSize();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

int Text::getStringLength() const { return _labelRenderer->getStringLength(); }

void Text::setFontSize(float size) {
    if (_type == Type::TTF) {
        // The config is read, changed in one field and written back, so the font path already in
        // it is kept.
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    } else {
        _labelRenderer->setSystemFontSize(size);
    }
    _fontSize = size;
    updateSize();
}

void Text::setFontName(const std::string& name) {
    if (fileExists(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        // Carries over a size set under a system font: after setFontSize(24), a switch to a
        // TrueType file starts at 24.
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // Tests the previous type, so it must run before _type is assigned below; the refresh is
        // needed only when leaving a TrueType font.
        if (_type == Type::TTF)
            _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    updateSize();
}

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // The custom size is recorded only for a fixed-size widget; with ignore size on, just the
    // label's dimensions change.
    if (!_ignoreSize)
        _customSize = size;
    updateSize();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    // The label takes both alignments in one call, so the current vertical one is passed back
    // unchanged.
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

// ---- effects

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
    // Remembered so that getShadowBlurRadius, and through it a clone, can give the radius back.
    _shadowBlurRadius = blurRadius;
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    updateSize();
}

void Text::enableGlow(const Color4B& glowColor) {
    // With a system font the call is dropped without a trace, so the TrueType font has to be set
    // before the glow.
    if (_type == Type::TTF)
        _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect() {
    _labelRenderer->disableEffect();
    updateSize();
}

void Text::disableEffect(LabelEffect effect) {
    _labelRenderer->disableEffect(effect);
    // Mirrors enableOutline, the one effect here whose switching on also updates the size.
    if (effect == LabelEffect::OUTLINE)
        updateSize();
}

bool Text::isShadowEnabled() const { return _labelRenderer->isShadowEnabled(); }

Size Text::getShadowOffset() const { return _labelRenderer->getShadowOffset(); }

float Text::getShadowBlurRadius() const { return static_cast<float>(_shadowBlurRadius); }

Color4B Text::getShadowColor() const { return toBytes(_labelRenderer->getShadowColor()); }

int Text::getOutlineSize() const { return static_cast<int>(_labelRenderer->getOutlineSize()); }

LabelEffect Text::getLabelEffectType() const { return _labelRenderer->getLabelEffectType(); }

Color4B Text::getEffectColor() const { return toBytes(_labelRenderer->getEffectColor()); }

// ---- size

void Text::updateSize() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        // Zero dimensions lift the fixed box so the label can be measured at its natural size; the
        // content size is then put back, the same box labelScaleChangedWithSize gives it.
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

Sprite* Text::getLetter(int index) { return _labelRenderer->getLetter(index); }

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

// Several changes between two calls cost a single pass, since they all raise the same flag.
void Text::adaptRenderers() {
    if (!_labelRendererAdaptDirty)
        return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize() {
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        // Guards the divisions below against an empty label. The stored normal scales and the
        // position keep their earlier values.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        // Stretches the measured label over the content size, each axis on its own: content 200 by
        // 60 with a label of 200 by 40 gives scales 1 and 1.5.
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// ---- touch scale

void Text::onPressStateChangedToNormal() {
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!_touchScaleChangeEnabled)
        return;
    // The offset is added to the stored scale, not multiplied: 1 becomes 1.5 and 2 becomes 2.5.
    // Starting from the stored value keeps repeated presses from adding up.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

// ---- cloning

Widget* Text::createCloneInstance() { return create(); }

void Text::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    if (model == nullptr)
        return;
    // Replays the model through the setters. The font name comes first, because the size and the
    // glow further down depend on the _type it sets.
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    setTextColor(model->getTextColor());
    setString(model->getString());
    setTouchScaleChangeEnabled(model->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(model->getTextHorizontalAlignment());
    setTextVerticalAlignment(model->getTextVerticalAlignment());
    setTextAreaSize(model->_labelRenderer->getDimensions());
    setContentSize(model->getContentSize());

    const LabelEffect effect = model->getLabelEffectType();
    if (effect == LabelEffect::OUTLINE)
        enableOutline(model->getEffectColor(), model->getOutlineSize());
    else if (effect == LabelEffect::GLOW)
        enableGlow(model->getEffectColor());
    // Tested apart from the effect type, so an outlined or glowing text keeps its shadow too.
    if (model->isShadowEnabled())
        enableShadow(model->getShadowColor(), model->getShadowOffset(), static_cast<int>(model->getShadowBlurRadius()));
}

} // namespace ui
} // namespace kite2d
