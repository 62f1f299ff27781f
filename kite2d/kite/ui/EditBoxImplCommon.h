#pragma once
// The platform-independent half of the edit box's platform part: keeps the
// settings, shows the text or the placeholder with two engine labels while
// nobody types, and drives the native text field through the hooks below,
// which a platform implements (EditBoxImplMac on the desktop). The native
// side reports typing through the three editBoxEditing* calls.
//
// Kite thread only; the native side calls in on the kite thread too (GTK's
// signals arrive while the frame pumps GLib).

#include "kite/ui/EditBoxDelegate.h"
#include "kite/ui/EditBoxImpl.h"

#include <string>

namespace kite2d {

class Label;

namespace ui {

class EditBoxImplCommon : public EditBoxImpl {
public:
    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(TextHAlignment alignment) override;
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    bool isEditing() override = 0;
    void setText(const char* text) override;
    const char* getText() const override { return _text.c_str(); }
    void setPlaceHolder(const char* text) override;
    const char* getPlaceHolder() const override { return _placeHolder.c_str(); }
    const char* getFontName() const override { return _fontName.c_str(); }
    int getFontSize() const override { return _fontSize; }
    const Color4B& getFontColor() const override { return _colText; }
    const char* getPlaceholderFontName() const override { return _placeholderFontName.c_str(); }
    int getPlaceholderFontSize() const override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const override { return _colPlaceHolder; }
    EditBox::InputMode getInputMode() const override { return _editBoxInputMode; }
    EditBox::InputFlag getInputFlag() const override { return _editBoxInputFlag; }
    EditBox::KeyboardReturnType getReturnType() const override { return _keyboardReturnType; }
    TextHAlignment getTextHorizontalAlignment() const override { return _alignment; }
    void doAnimationWhenKeyboardMove(float, float) override {}
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2&) override {}
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2&) override {}
    void updatePosition(float) override {}
    void draw(Renderer* renderer, const Mat4& transform, uint32_t transformDirty) override;
    void onEnter() override;
    virtual void refreshInactiveText();
    // Typing is over: the native field goes, the labels come back.
    virtual void onEndEditing();

    // ---- from the native side
    void editBoxEditingDidBegin();
    void editBoxEditingChanged(const std::string& text);
    // Stores the text, then the delegate's editBoxEditingDidEndWithAction
    // and editBoxReturn (whatever the action), then onEndEditing.
    void editBoxEditingDidEnd(const std::string& text,
                              EditBoxDelegate::EditBoxEndAction action = EditBoxDelegate::EditBoxEndAction::UNKNOWN);

    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }

protected:
    // ---- the native hooks; rectangles in points (createNativeControl) or
    // window pixels with a top-left origin (updateNativeFrame)
    virtual void createNativeControl(const Rect& frame) = 0;
    virtual void setNativeFont(const char* fontName, int fontSize) = 0;
    virtual void setNativeFontColor(const Color4B& color) = 0;
    virtual void setNativePlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void setNativeInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setNativeInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setNativeReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual void setNativeTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setNativeText(const char* text) = 0;
    virtual void setNativePlaceHolder(const char* text) = 0;
    virtual void setNativeVisible(bool visible) = 0;
    virtual void updateNativeFrame(const Rect& rect) = 0;
    virtual const char* getNativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    virtual void setNativeMaxLength(int /*maxLength*/) {}

    void initInactiveLabels(const Size& size);
    void placeInactiveLabels(const Size& size);
    void setInactiveText(const char* text);

    Label* _label = nullptr; // a child of the box
    Label* _labelPlaceHolder = nullptr; // a child of the box
    EditBox::InputMode _editBoxInputMode = EditBox::InputMode::SINGLE_LINE;
    EditBox::InputFlag _editBoxInputFlag = EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    EditBox::KeyboardReturnType _keyboardReturnType = EditBox::KeyboardReturnType::DEFAULT;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText = Color4B::WHITE;
    Color4B _colPlaceHolder = Color4B::GRAY;
    int _maxLength = -1;
    Size _contentSize;
};

} // namespace ui
} // namespace kite2d
