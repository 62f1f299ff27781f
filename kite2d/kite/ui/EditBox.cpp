/*
 * Joins an edit box to its platform part, which holds the text, fonts and input settings and does
 * the typing. The init function makes that part first and then sets size and position, so both
 * reach it through the overridden setters. From then on settings are passed straight through, a
 * finished touch opens the keyboard, and a timer started on entering the scene keeps the part's
 * position current until the box leaves. The part may be null, so it is checked before use; the
 * background sprite works without it.
 */
#include "kite/ui/EditBox.h"

#include "kite/base/Log.h"
#include "kite/math/AffineTransform.h"
#include "kite/ui/EditBoxImpl.h"
#include "kite/ui/Scale9Sprite.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {
// The box's bottom edge counts this much lower against a soft keyboard, so
// the text does not sit right on its top.
constexpr float kKeyboardMargin = 4.0f;
// onEnter schedules and onExit unschedules under this one key; the two must match or the timer
// would outlive the box's time in the scene.
const char* const kUpdatePositionKey = "EditBox.updatePosition";
constexpr float kUpdatePositionInterval = 0.1f; // seconds
const char* const kEmpty = "";
} // namespace

EditBox::EditBox() = default;

// Only the platform part is deleted here. The background sprite belongs to the protected-child
// list, and deleting it as well would free it twice.
EditBox::~EditBox() { delete _editBoxImpl; }

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalImage, texType)) {
        box->autorelease();
        return box;
    }
    // Reached when allocation or init failed. The box has not been autoreleased yet, so it is
    // deleted directly; deleting null does nothing.
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureResType texType) {
    Scale9Sprite* background = nullptr;
    if (!normalImage.empty())
        background = texType == TextureResType::LOCAL ? Scale9Sprite::create(normalImage)
                                                      : Scale9Sprite::createWithSpriteFrameName(normalImage);
    // An empty image name also ends here, so it is logged and gets the empty sprite just like a
    // picture that failed to load.
    if (!background) {
        log("EditBox: no background picture '%s'; the box has none", normalImage.c_str());
        background = Scale9Sprite::create();
    }
    return initWithSizeAndBackgroundSprite(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init())
        return false;
    // Made before the size and position are set below, because those setters pass their values on
    // only when the part exists. A null part does not fail the init.
    _editBoxImpl = newEditBoxImpl(this);
    if (_editBoxImpl) {
        _editBoxImpl->initWithSize(size);
        _editBoxImpl->setInputMode(InputMode::ANY);
    }
    // A null sprite is accepted and leaves the box without a background; adaptRenderers checks for
    // that again.
    _backgroundSprite = normalSprite;
    if (_backgroundSprite) {
        _backgroundSprite->setContentSize(size);
        _backgroundSprite->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
        addProtectedChild(_backgroundSprite);
    }
    // These calls go through the box's own overrides, so the widget and the platform part start
    // with the same size and position.
    setContentSize(size);
    setPosition(Vec2(0.0f, 0.0f));
    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

void EditBox::touchDownAction(Ref* /*sender*/, TouchEventType controlEvent) {
    // Waiting for the end of the touch means that pressing or moving on the box does not open the
    // keyboard yet.
    if (controlEvent == TouchEventType::ENDED && _editBoxImpl)
        _editBoxImpl->openKeyboard();
}

void EditBox::setDelegate(EditBoxDelegate* delegate) {
    // Kept here as well as in the part, so getDelegate answers correctly even when there is no
    // part.
    _delegate = delegate;
    if (_editBoxImpl)
        _editBoxImpl->setDelegate(delegate);
}

// ---- settings

void EditBox::setText(const char* text) {
    if (text && _editBoxImpl)
        _editBoxImpl->setText(text);
}

const char* EditBox::getText() const { return _editBoxImpl ? _editBoxImpl->getText() : kEmpty; }

void EditBox::setFont(const char* fontName, int fontSize) {
    if (fontName && _editBoxImpl)
        _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontName(const char* fontName) {
    // The part takes name and size only together, so the present size is read back and handed in
    // again with the new name.
    if (fontName && _editBoxImpl)
        _editBoxImpl->setFont(fontName, _editBoxImpl->getFontSize());
}

void EditBox::setFontSize(int fontSize) {
    // The part gets back the name pointer it has just given out, so its setFont must accept its
    // own string as the argument.
    if (_editBoxImpl)
        _editBoxImpl->setFont(_editBoxImpl->getFontName(), fontSize);
}

const char* EditBox::getFontName() const { return _editBoxImpl ? _editBoxImpl->getFontName() : kEmpty; }

int EditBox::getFontSize() const { return _editBoxImpl ? _editBoxImpl->getFontSize() : -1; }

void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }

void EditBox::setFontColor(const Color4B& color) {
    if (_editBoxImpl)
        _editBoxImpl->setFontColor(color);
}

// Returns a reference, so the fallback has to be a lasting object such as this constant, not a
// colour built on the spot.
const Color4B& EditBox::getFontColor() const { return _editBoxImpl ? _editBoxImpl->getFontColor() : Color4B::WHITE; }

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    if (fontName && _editBoxImpl)
        _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    if (fontName && _editBoxImpl)
        _editBoxImpl->setPlaceholderFont(fontName, _editBoxImpl->getPlaceholderFontSize());
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFont(_editBoxImpl->getPlaceholderFontName(), fontSize);
}

const char* EditBox::getPlaceholderFontName() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontName() : kEmpty;
}

int EditBox::getPlaceholderFontSize() const { return _editBoxImpl ? _editBoxImpl->getPlaceholderFontSize() : -1; }

void EditBox::setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFontColor(color);
}

const Color4B& EditBox::getPlaceholderFontColor() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontColor() : Color4B::GRAY;
}

void EditBox::setPlaceHolder(const char* text) {
    if (text && _editBoxImpl)
        _editBoxImpl->setPlaceHolder(text);
}

const char* EditBox::getPlaceHolder() const { return _editBoxImpl ? _editBoxImpl->getPlaceHolder() : kEmpty; }

void EditBox::setInputMode(InputMode inputMode) {
    if (_editBoxImpl)
        _editBoxImpl->setInputMode(inputMode);
}

EditBox::InputMode EditBox::getInputMode() const {
    return _editBoxImpl ? _editBoxImpl->getInputMode() : InputMode::SINGLE_LINE;
}

void EditBox::setInputFlag(InputFlag inputFlag) {
    if (_editBoxImpl)
        _editBoxImpl->setInputFlag(inputFlag);
}

EditBox::InputFlag EditBox::getInputFlag() const {
    return _editBoxImpl ? _editBoxImpl->getInputFlag() : InputFlag::LOWERCASE_ALL_CHARACTERS;
}

void EditBox::setMaxLength(int maxLength) {
    if (_editBoxImpl)
        _editBoxImpl->setMaxLength(maxLength);
}

int EditBox::getMaxLength() { return _editBoxImpl ? _editBoxImpl->getMaxLength() : -1; }

void EditBox::setReturnType(KeyboardReturnType returnType) {
    if (_editBoxImpl)
        _editBoxImpl->setReturnType(returnType);
}

EditBox::KeyboardReturnType EditBox::getReturnType() const {
    return _editBoxImpl ? _editBoxImpl->getReturnType() : KeyboardReturnType::DEFAULT;
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment) {
    if (_editBoxImpl)
        _editBoxImpl->setTextHorizontalAlignment(alignment);
}

TextHAlignment EditBox::getTextHorizontalAlignment() const {
    return _editBoxImpl ? _editBoxImpl->getTextHorizontalAlignment() : TextHAlignment::LEFT;
}

// ---- the node

void EditBox::setPosition(const Vec2& position) {
    // The widget is updated first, so a part that looks at its box during the call below finds the
    // new value. The next three setters keep the same order.
    Widget::setPosition(position);
    if (_editBoxImpl)
        _editBoxImpl->setPosition(position);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (_editBoxImpl)
        _editBoxImpl->setVisible(visible);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_editBoxImpl)
        _editBoxImpl->setContentSize(size);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl)
        _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::onSizeChanged() {
    Widget::onSizeChanged();
    // Only marks the background; adaptRenderers does the fitting, so several size changes in a row
    // cost one fit.
    _backgroundAdaptDirty = true;
}

void EditBox::adaptRenderers() {
    if (!_backgroundAdaptDirty)
        return;
    _backgroundAdaptDirty = false;
    if (_backgroundSprite) {
        // Stretches the background over the whole box and puts it in the middle: a box of 300 by
        // 40 gives the position (150, 20).
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    }
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    // The mask leaves only the transform bit, so the part gets a nonzero value just when that flag
    // is set, whatever else the flags hold.
    if (_editBoxImpl)
        _editBoxImpl->draw(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl)
        _editBoxImpl->onEnter();
    // The callback holds a plain pointer to the box without retaining it, which is why onExit has
    // to remove it.
    schedule(
        [this](float dt) {
            if (_editBoxImpl)
                _editBoxImpl->updatePosition(dt);
        },
        kUpdatePositionInterval, kUpdatePositionKey);
}

void EditBox::onExit() {
    Widget::onExit();
    unschedule(kUpdatePositionKey);
    // Closing the keyboard can end typing and so call the delegate, which may remove the box. It
    // therefore comes last, after the timer is gone.
    if (_editBoxImpl)
        _editBoxImpl->closeKeyboard();
}

// ---- a soft keyboard (none on the desktop; kept for the IME's notices)

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // The keyboard's rectangle is compared in world coordinates, so the box is converted from its
    // own space first.
    Rect box = RectApplyAffineTransform(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
                                        getNodeToWorldAffineTransform());
    // Lowering the origin and adding the same amount to the height moves the bottom edge down and
    // leaves the top where it was.
    box.origin.y -= kKeyboardMargin;
    box.size.height += kKeyboardMargin;
    if (box.intersectsRect(info.end)) {
        // The distance from the box's lowered bottom to the keyboard's top. With the bottom at 100
        // and the keyboard reaching up to 250, the margin makes it 96 and the move is 250 - 96 =
        // 154 points.
        _adjustHeight = info.end.getMaxY() - box.getMinY();
        if (_editBoxImpl)
            _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
    }
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo&) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    if (_editBoxImpl)
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

} // namespace ui
} // namespace kite2d
