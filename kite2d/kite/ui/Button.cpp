/*
 * Draws a push button with three stacked image renderers, for the normal, pressed and disabled
 * looks, and shows the one that fits the current state. Loading an image fills its renderer, then
 * records its size and whether it loaded, and marks the renderer dirty; adaptRenderers later
 * stretches the dirty ones to the content size. The loaded flags steer the looks: without a
 * pressed image the normal one is zoomed, and without a disabled image it is greyed. Nine-slice
 * mode, unified sizing and the ignore-size flag together decide where the content size comes from.
 * The renderers must exist before any image is loaded, as the loading methods use them unchecked.
 */
#include "kite/ui/Button.h"

#include "kite/2d/ActionScale.h"
#include "kite/2d/Label.h"
#include "kite/base/ObjectFactory.h"
#include "kite/ui/Scale9Sprite.h"
#include "kite/ui/UIHelper.h"

#include <algorithm>
#include <new>

namespace kite2d {
namespace ui {

namespace {
// Negative, so the images are drawn behind protected children that have a higher z, such as 0.
constexpr int kRendererZ = -2;
// All three renderers share this tag, so a lookup by tag cannot tell them apart; use the member
// pointers.
constexpr int kRendererTag = -1;

// Button::create is overloaded and returns Button*, so its address does not fit a pointer to a
// function returning Ref*. This wrapper has the exact signature.
Ref* createButton() { return Button::create(); }
const ObjectFactory::TInfo kButtonType("Button", &createButton);
} // namespace

Button::Button() { setTouchEnabled(true); }

Button::~Button() = default;

// Returns null when allocation or init fails. On success the button is autoreleased, so a caller
// that wants to keep it must retain it or add it to a parent.
Button* Button::create() {
    auto* button = new (std::nothrow) Button();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    // Reached with a null pointer too, when the allocation failed; deleting null does nothing.
    delete button;
    return nullptr;
}

// Images that cannot be loaded do not make this return null: init checks only Widget::init, and
// the loaded flags record the rest.
Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* button = new (std::nothrow) Button();
    if (button && button->init(normalImage, selectedImage, disableImage, texType)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

std::string Button::getDescription() const { return "Button"; }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
    if (!Widget::init())
        return false;
    // Must come after Widget::init, since loading writes straight into the three renderers.
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    // The starting mode has to agree with the starting value of _scale9Enabled, because
    // setScale9Enabled returns early when the flag does not change and would not correct a
    // mismatch.
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(renderer, kRendererZ, kRendererTag);
    }
}

// ---- images

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    // An empty selected or disabled name is a normal case: it leaves that flag false, and the
    // button falls back to zooming or greying its normal image.
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

namespace {
// Loads the image into the renderer; false for an empty name or an image
// that cannot be had (the renderer then keeps what it showed).
bool loadInto(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType texType) {
    if (name.empty()) {
        renderer->resetRender();
        return false;
    }
    // PLIST means the name is that of a sprite frame; any other type is treated as a file path.
    if (texType == Widget::TextureResType::PLIST)
        return renderer->initWithSpriteFrameName(name);
    return renderer->initWithFile(name);
}
} // namespace

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    _normalFileName = normal;
    _normalTexType = texType;
    // Loading comes first because the size taken below is read back from the renderer.
    const bool loaded = loadInto(_buttonNormalRenderer, normal, texType);
    // A button sized by its normal image until a size is asked for.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _buttonNormalRenderer->getContentSize();
    setupNormalTexture(loaded);
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    _clickedFileName = selected;
    _pressedTexType = texType;
    setupPressedTexture(loadInto(_buttonClickedRenderer, selected, texType));
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    _disabledFileName = disabled;
    _disabledTexType = texType;
    setupDisabledTexture(loadInto(_buttonDisabledRenderer, disabled, texType));
}

// Variant for a ready-made frame. A null frame marks the normal image as not loaded.
void Button::loadTextureNormal(SpriteFrame* frame) {
    _buttonNormalRenderer->initWithSpriteFrame(frame);
    setupNormalTexture(frame != nullptr);
}

void Button::loadTexturePressed(SpriteFrame* frame) {
    _buttonClickedRenderer->initWithSpriteFrame(frame);
    setupPressedTexture(frame != nullptr);
}

void Button::loadTextureDisabled(SpriteFrame* frame) {
    _buttonDisabledRenderer->initWithSpriteFrame(frame);
    setupDisabledTexture(frame != nullptr);
}

// The only one of the three setup methods that touches the button's content size; the pressed and
// disabled images are later stretched to whatever size results. With unified sizing the larger of
// title and image counts, except in nine-slice mode, where the custom size rules and is left alone
// here.
void Button::setupNormalTexture(bool textureLoaded) {
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    if (_unifySize) {
        if (!_scale9Enabled)
            updateContentSizeWithTextureSize(getNormalSize());
    } else {
        updateContentSizeWithTextureSize(_normalTextureSize);
    }
    _normalTextureLoaded = textureLoaded;
    // Only marks the work; the renderer gets its new size and position on the next adaptRenderers.
    _normalTextureAdaptDirty = true;
}

// The flag set here chooses the press effect: true swaps the images, false zooms the normal one.
void Button::setupPressedTexture(bool textureLoaded) {
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _pressedTextureLoaded = textureLoaded;
    _pressedTextureAdaptDirty = true;
}

// The flag set here decides whether disabling shows this image or greys the normal one.
void Button::setupDisabledTexture(bool textureLoaded) {
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _disabledTextureLoaded = textureLoaded;
    _disabledTextureAdaptDirty = true;
}

// Clears the dirty flag as well, so adaptRenderers leaves the emptied renderer alone. The button's
// content size is not recomputed here.
void Button::resetNormalRender() {
    _normalFileName.clear();
    _normalTexType = TextureResType::LOCAL;
    _normalTextureSize = Size::ZERO;
    _normalTextureLoaded = false;
    _normalTextureAdaptDirty = false;
    _buttonNormalRenderer->resetRender();
}

// After this a press takes the single-image path and zooms the normal renderer.
void Button::resetPressedRender() {
    _clickedFileName.clear();
    _pressedTexType = TextureResType::LOCAL;
    _pressedTextureSize = Size::ZERO;
    _pressedTextureLoaded = false;
    _pressedTextureAdaptDirty = false;
    _buttonClickedRenderer->resetRender();
}

// After this a disabled button is shown by greying the normal image, if that is loaded.
void Button::resetDisabledRender() {
    _disabledFileName.clear();
    _disabledTexType = TextureResType::LOCAL;
    _disabledTextureSize = Size::ZERO;
    _disabledTextureLoaded = false;
    _disabledTextureAdaptDirty = false;
    _buttonDisabledRenderer->resetRender();
}

// ---- nine-slice

void Button::setScale9Enabled(bool enabled) {
    // More than a shortcut: a second enabling would read _ignoreSize after it had been forced to
    // false and lose the value saved for later.
    if (_scale9Enabled == enabled)
        return;
    // Set before the calls below, because ignoreContentAdaptWithSize and the cap inset setters all
    // read it.
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer})
        renderer->setRenderingType(type);
    if (_scale9Enabled) {
        // A sliced button never adapts to its image size.
        const bool ignoreBefore = _ignoreSize;
        // This call overwrites _prevIgnoreSize with false, so the old value is put back after it.
        // With _ignoreSize true at the start, ignoreBefore is true, the call clears both, and the
        // next line restores true for when slicing is turned off again.
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // Accepted even when the saved value is true, since _scale9Enabled is already false here.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // The setters pass insets to the renderers only while slicing is on, so values stored earlier
    // are handed over now.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // Cleared so that the setBright call starts from no current style and not from the one set
    // before the mode changed.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// Each renderer limits the rectangle to its own image, so one call can store three different
// insets when the image sizes differ.
void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

// The limit is the image size known at the time of the call, so set insets after loading the
// image. Outside nine-slice mode the value is only stored, and setScale9Enabled applies it later.
void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled)
        _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled)
        _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled)
        _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

// ---- looks

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    if (_pressedTextureLoaded) {
        if (_pressedActionEnabled) {
            // Actions are stopped before the scale is set; a ScaleTo still running from the press
            // would otherwise go on changing it.
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonNormalRenderer->setScale(1.0f);
            _buttonClickedRenderer->setScale(1.0f);
            zoomTitle(1.0f, _unifySize);
        }
    } else {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(1.0f);
        zoomTitle(1.0f, false);
    }
}

void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    // _zoomScale is the growth, not the final scale: 0.1 gives 1.1, and 0 means no zoom.
    const float zoomed = 1.0f + _zoomScale;
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // The visible pressed image grows over ZOOM_ACTION_TIME_STEP seconds, while the hidden
            // normal image jumps to the same scale at once.
            _buttonClickedRenderer->runAction(ScaleTo::create(ZOOM_ACTION_TIME_STEP, zoomed, zoomed));
            _buttonNormalRenderer->setScale(zoomed, zoomed);
            zoomTitle(zoomed, true);
        }
    } else {
        // A single-image button grows while pressed, with or without the
        // pressed action.
        _buttonNormalRenderer->setVisible(true);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        // Stops any running scale action so that the direct scale below is not overwritten.
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(zoomed, zoomed);
        zoomTitle(zoomed, false);
    }
}

void Button::onPressStateChangedToDisabled() {
    if (!_disabledTextureLoaded) {
        // Greying needs a normal image; with neither image loaded there is nothing to show as
        // disabled.
        if (_normalTextureLoaded)
            _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    } else {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    }
    _buttonClickedRenderer->setVisible(false);
    // Drops the zoom a press may have left, for a button disabled while held down.
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

// ---- size

Size Button::getNormalSize() const {
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    const Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    // Width and height are compared separately: a title of 80 x 20 and an image of 60 x 40 give 80
    // x 40, a size neither of them has. A missing title or renderer counts as zero.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize)
        return getNormalSize();
    // A button with text but no normal image takes the size of its title.
    if (_titleRenderer && !_titleRenderer->getString().empty() && !_normalTextureLoaded)
        return _titleRenderer->getContentSize();
    return _normalTextureSize;
}

// The disabled state wins over the bright style. The result is null while the style is neither
// NORMAL nor HIGHLIGHT, so callers must check it.
Node* Button::getVirtualRenderer() {
    if (!_bright)
        return _buttonDisabledRenderer;
    switch (_brightStyle) {
    case BrightStyle::NORMAL: return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT: return _buttonClickedRenderer;
    default: return nullptr;
    }
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // With unified sizing the argument is dropped: neither _ignoreSize nor _prevIgnoreSize
    // changes, and the size is simply worked out again.
    if (_unifySize) {
        updateContentSize();
        return;
    }
    // Refuses just one combination, turning the flag on while slicing. An accepted value is also
    // remembered, so that leaving nine-slice mode restores the latest choice.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Button::updateContentSize() {
    if (_unifySize) {
        // Calls the ProtectedNode version directly, bypassing any override further down, so
        // onSizeChanged has to be called by hand for the title and renderers to follow.
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        onSizeChanged();
        return;
    }
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    centreTitle();
    // All three are marked, hidden ones included, so that a later change of state shows an image
    // that already fits.
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers() {
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // Holds the dirty flag by reference, so clearing it through fits changes the button's own
    // member. A plain bool would leave the member set and repeat the work on each call.
    struct Fit {
        bool& dirty;
        Scale9Sprite* renderer;
    };
    const Fit fits[] = {{_normalTextureAdaptDirty, _buttonNormalRenderer},
                        {_pressedTextureAdaptDirty, _buttonClickedRenderer},
                        {_disabledTextureAdaptDirty, _buttonDisabledRenderer}};
    for (const Fit& fit : fits)
        if (fit.dirty) {
            // Each renderer gets the full content size and sits at its middle: for 100 x 40 that
            // is (50, 20).
            fit.renderer->setPreferredSize(_contentSize);
            fit.renderer->setPosition(centre);
            fit.dirty = false;
        }
}

// ---- cloning

Widget* Button::createCloneInstance() { return create(); }

void Button::copySpecialProperties(Widget* widget) {
    // A widget of another type yields null, and nothing is copied.
    auto* model = dynamic_cast<Button*>(widget);
    if (model == nullptr)
        return;
    // Copied before setScale9Enabled, which reads it when the call turns slicing off.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);

    // The renderer is copied before setupNormalTexture runs, because that method reads the content
    // size back from it. The pressed and disabled images follow the same order.
    model->_buttonNormalRenderer->copyTo(_buttonNormalRenderer);
    _normalFileName = model->_normalFileName;
    _normalTextureSize = model->_normalTextureSize;
    _normalTexType = model->_normalTexType;
    _normalTextureLoaded = model->_normalTextureLoaded;
    setupNormalTexture(!_normalFileName.empty());

    model->_buttonClickedRenderer->copyTo(_buttonClickedRenderer);
    _clickedFileName = model->_clickedFileName;
    _pressedTextureSize = model->_pressedTextureSize;
    _pressedTexType = model->_pressedTexType;
    _pressedTextureLoaded = model->_pressedTextureLoaded;
    setupPressedTexture(!_clickedFileName.empty());

    model->_buttonDisabledRenderer->copyTo(_buttonDisabledRenderer);
    _disabledFileName = model->_disabledFileName;
    _disabledTextureSize = model->_disabledTextureSize;
    _disabledTexType = model->_disabledTexType;
    _disabledTextureLoaded = model->_disabledTextureLoaded;
    setupDisabledTexture(!_disabledFileName.empty());

    // Comes after the three setup calls, since the setters limit the insets to the texture sizes
    // recorded there.
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    // A model without a title leaves this button's title as it is.
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    // These two are only read when the press state changes, so they can be copied last.
    _pressedActionEnabled = model->_pressedActionEnabled;
    _zoomScale = model->_zoomScale;
}

} // namespace ui
} // namespace kite2d
