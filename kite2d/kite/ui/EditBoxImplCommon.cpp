/*
 * Keeps an edit box's settings and text, and shows that text through engine labels while nobody
 * types and through the platform's native field during typing. The property setters store a value,
 * pass it to a native hook and, where the layout depends on it, place the labels again.
 * openKeyboard swaps the labels for the native field, the editBoxEditing* calls bring typed text
 * back into _text, and onEndEditing swaps back. The labels are rebuilt from _text, so it has to be
 * current before refreshInactiveText runs. initWithSize comes before the font setters, which work
 * on the labels it creates.
 */
#include "kite/ui/EditBoxImplCommon.h"

#include "kite/2d/Label.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/UIHelper.h"

#include <cmath>

namespace kite2d {
namespace ui {

namespace {

// Above every child the box's owner is likely to add.
constexpr int kLabelZOrder = 9999;
constexpr float kLabelInset = 5.0f;
const char* const kPasswordDot = "\xE2\x97\x8F"; // U+25CF BLACK CIRCLE

// Code points of a UTF-8 text: the bytes that do not continue a sequence.
size_t characterCount(const std::string& text) {
    // A UTF-8 continuation byte has the form 10xxxxxx. For "aé", bytes 61 C3 A9, the first two are
    // counted and A9 is skipped, giving 2.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// The horizontal scale of the node on screen, so the native field's font
// matches what the label shows.
float worldScaleX(const Node* node) {
    const Mat4 world = node->getNodeToWorldTransform();
    // The length of the transformed x axis: a rotation leaves it unchanged, and a mirrored node
    // still gives a positive scale.
    return std::sqrt(world.m[0] * world.m[0] + world.m[1] * world.m[1]);
}

int scaledFontSize(int fontSize, const Node* label) {
    if (fontSize < 0)
        return fontSize; // "from the box height", whatever the scale
    // Truncates: size 15 at scale 1.5 is 22.5 and becomes 22.
    return static_cast<int>(static_cast<float>(fontSize) * worldScaleX(label));
}

} // namespace

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : EditBoxImpl(editBox) {}

EditBoxImplCommon::~EditBoxImplCommon() = default; // the labels are the box's children

bool EditBoxImplCommon::initWithSize(const Size& size) {
    // The native control comes first, because initInactiveLabels asks it for the default font name
    // and sends it a font. The content size comes last, once there are labels to place.
    createNativeControl(Rect(0.0f, 0.0f, size.width, size.height));
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size) {
    const char* nativeName = getNativeDefaultFontName();
    const std::string fontName = nativeName ? nativeName : "";

    // Both labels are made before either font is set: setFont needs _label, and setPlaceholderFont
    // ends by placing the pair. They are anchored at the top-left corner, so the positions given
    // later are top edges.
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 1.0f));
    _labelPlaceHolder->setTextColor(Color4B::GRAY);
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    // Two thirds of the box height: a box 30 high gets size 20.
    const int defaultSize = static_cast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName.c_str(), defaultSize);
    setPlaceholderFont(fontName.c_str(), defaultSize);
}

void EditBoxImplCommon::placeInactiveLabels(const Size& size) {
    if (!_label)
        return;
    _label->setDimensions(size.width, size.height);
    if (_editBoxInputMode != EditBox::InputMode::ANY) {
        _label->enableWrap(false);
        _label->setPosition(Vec2(kLabelInset, size.height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        // The placeholder has its own height, so its top edge is shifted to centre it. At 20 high
        // in a box of 40, the top sits at 30 and the bottom at 10.
        const float placeholderHeight = _labelPlaceHolder->getContentSize().height;
        _labelPlaceHolder->setPosition(Vec2(kLabelInset, (size.height + placeholderHeight) / 2.0f));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::CENTER);
    } else {
        _label->enableWrap(true);
        _label->setPosition(Vec2(kLabelInset, size.height - kLabelInset));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _labelPlaceHolder->setPosition(Vec2(kLabelInset, size.height - kLabelInset));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::TOP);
    }
}

void EditBoxImplCommon::setInactiveText(const char* text) {
    if (!_label)
        return;
    const std::string value = text ? text : "";
    if (_editBoxInputFlag == EditBox::InputFlag::PASSWORD) {
        // One dot per character, as the native password field shows it.
        std::string dots;
        for (size_t i = characterCount(value); i > 0; --i)
            dots += kPasswordDot;
        _label->setString(dots);
    } else {
        _label->setString(value);
    }
    const Size labelSize = _label->getContentSize();
    if (_contentSize.width < labelSize.width || _contentSize.height < labelSize.height)
        _label->setDimensions(_contentSize.width, _contentSize.height);
}

void EditBoxImplCommon::refreshInactiveText() {
    if (!_label)
        return;
    setInactiveText(_text.c_str());
    _label->setHorizontalAlignment(_alignment);
    _labelPlaceHolder->setHorizontalAlignment(_alignment);
    // One of the two labels ends up visible: the text, or the placeholder when the text is empty.
    _label->setVisible(!_text.empty());
    _labelPlaceHolder->setVisible(_text.empty());
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize) {
    if (!fontName)
        return;
    // Stored as given, even where the label cannot use it: an empty name leaves the label's font
    // alone, and a size of 0 or less leaves its size alone.
    _fontName = fontName;
    _fontSize = fontSize;
    setNativeFont(fontName, scaledFontSize(fontSize, _label));
    if (!_fontName.empty())
        _label->setSystemFontName(_fontName);
    if (fontSize > 0)
        _label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
    _colText = color;
    setNativeFontColor(color);
    if (_label)
        _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize) {
    if (!fontName)
        return;
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    setNativePlaceholderFont(fontName, scaledFontSize(fontSize, _labelPlaceHolder));
    if (!_placeholderFontName.empty())
        _labelPlaceHolder->setSystemFontName(_placeholderFontName);
    if (fontSize > 0)
        _labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
    // The placeholder is centred by its own height.
    placeInactiveLabels(_contentSize);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
    _colPlaceHolder = color;
    setNativePlaceholderFontColor(color);
    if (_labelPlaceHolder)
        _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode inputMode) {
    // Stored before the labels are placed, as placeInactiveLabels picks the layout from it.
    _editBoxInputMode = inputMode;
    setNativeInputMode(inputMode);
    placeInactiveLabels(_contentSize);
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag inputFlag) {
    _editBoxInputFlag = inputFlag;
    setNativeInputFlag(inputFlag);
}

void EditBoxImplCommon::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(TextHAlignment alignment) {
    _alignment = alignment;
    setNativeTextHorizontalAlignment(alignment);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType returnType) {
    _keyboardReturnType = returnType;
    setNativeReturnType(returnType);
}

void EditBoxImplCommon::setText(const char* text) {
    if (!text)
        return;
    setNativeText(text);
    _text = text;
    refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* text) {
    if (!text)
        return;
    _placeHolder = text;
    // The new string goes in first, since placement centres the placeholder by the height this
    // gives it.
    _labelPlaceHolder->setString(_placeHolder);
    placeInactiveLabels(_contentSize);
    setNativePlaceHolder(text);
}

void EditBoxImplCommon::setVisible(bool visible) {
    // Becoming visible brings back the labels alone; the native field waits for openKeyboard.
    if (visible) {
        refreshInactiveText();
    } else {
        setNativeVisible(false);
        _label->setVisible(false);
        _labelPlaceHolder->setVisible(false);
    }
}

void EditBoxImplCommon::setContentSize(const Size& size) {
    _contentSize = size;
    placeInactiveLabels(size);
}

void EditBoxImplCommon::draw(Renderer*, const Mat4&, uint32_t transformDirty) {
    // The native field does not move with the scene by itself, so it gets a new frame here
    // whenever the box's transform has changed.
    if (transformDirty)
        updateNativeFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
    if (const char* text = getText())
        setInactiveText(text);
}

void EditBoxImplCommon::openKeyboard() {
    // The swap is made before nativeOpenKeyboard, which may fail and call onEndEditing to undo it.
    // In the other order the native field would stay shown with both labels hidden.
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
    setNativeVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard() { nativeCloseKeyboard(); }

void EditBoxImplCommon::onEndEditing() {
    setNativeVisible(false);
    refreshInactiveText();
}

void EditBoxImplCommon::editBoxEditingDidBegin() {
    // The delegate's code may release the box, which has to last until this call returns.
    Held held(_editBox);
    if (_delegate)
        _delegate->editBoxEditingDidBegin(_editBox);
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text) {
    Held held(_editBox);
    // Stored before the delegate runs, so that getText already gives it the new text.
    _text = text;
    if (_delegate)
        _delegate->editBoxTextChanged(_editBox, text);
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text, EditBoxDelegate::EditBoxEndAction action) {
    // The delegate may release the box (and with it this object): both stay
    // alive until the end of this call.
    Held held(_editBox);
    _text = text;
    if (_delegate) {
        _delegate->editBoxEditingDidEndWithAction(_editBox, action);
        // Tested again because the first callback may have cleared the delegate.
        if (_delegate)
            _delegate->editBoxReturn(_editBox);
    }
    // Comes last, so a text the delegate sets in its callbacks is the one the labels show.
    onEndEditing();
}

} // namespace ui
} // namespace kite2d
