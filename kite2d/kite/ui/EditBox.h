#pragma once
// The engine's text-entry widget. While nobody types, two engine labels show
// the text (or the gray placeholder) over a nine-slice background; a click
// on the box opens the platform's native text field at the same place, and
// when typing ends (Return, Tab, Shift-Tab, a click elsewhere) the labels
// show the result again. Settings live in the platform part
// (kite/ui/EditBoxImpl.h); events go to an EditBoxDelegate.
//
// Kite thread only. The delegate is not owned and must outlive the box or
// be unset; the box is held while it calls the delegate.

#include "kite/base/Color.h"
#include "kite/base/IMEDelegate.h"
#include "kite/renderer/FontDefinition.h"
#include "kite/ui/Widget.h"

#include <string>

namespace kite2d {
namespace ui {

class EditBoxDelegate;
class EditBoxImpl;
class Scale9Sprite;

class EditBox : public Widget, public IMEDelegate {
public:
    // Stored; the desktop field has one look for all of them.
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4, NEXT = 5 };
    // ANY is text on several lines; the others are one line (alike here).
    enum class InputMode {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6
    };
    // PASSWORD hides the text; the others behave alike here.
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
        LOWERCASE_ALL_CHARACTERS = 5
    };

    // size in points; the background is a nine-slice sprite of the image
    // file (LOCAL) or of the named sprite frame (PLIST); a missing picture
    // is logged and the box has an empty background. Autoreleased; null
    // when the widget cannot be initialised.
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    // The same with a given background (retained as a protected child).
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite);

    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureResType texType = TextureResType::LOCAL);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    ~EditBox() override;

    // Not owned; also handed to the platform part.
    void setDelegate(EditBoxDelegate* delegate);
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // Without a platform part the setters do nothing and the getters answer
    // the values in brackets. Null texts and names are ignored.
    void setText(const char* text);
    const char* getText() const; // ("")
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName); // keeps the size
    void setFontSize(int fontSize); // keeps the name
    const char* getFontName() const; // ("")
    int getFontSize() const; // (-1)
    void setFontColor(const Color3B& color); // alpha 255
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const; // (white)
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    const char* getPlaceholderFontName() const; // ("")
    int getPlaceholderFontSize() const; // (-1)
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const; // (gray)
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const; // ("")
    void setInputMode(InputMode inputMode);
    InputMode getInputMode() const; // (SINGLE_LINE)
    void setInputFlag(InputFlag inputFlag);
    InputFlag getInputFlag() const; // (LOWERCASE_ALL_CHARACTERS)
    // Characters; below 0 no limit, 0 refuses all typing.
    void setMaxLength(int maxLength);
    int getMaxLength(); // (-1)
    void setReturnType(KeyboardReturnType returnType);
    KeyboardReturnType getReturnType() const; // (DEFAULT)
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const; // (LEFT)

    // The widget's own work, then the platform part's.
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    // Also ends typing (the keyboard closes).
    void onExit() override;
    std::string getDescription() const override { return "EditBox"; }

    // A touch ending on the box opens the keyboard.
    void touchDownAction(Ref* sender, TouchEventType controlEvent);

    // The platform part (owned); null when none could be made.
    EditBoxImpl* getImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }

protected:
    EditBox();

    void adaptRenderers() override;
    void onSizeChanged() override;

    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

    EditBoxImpl* _editBoxImpl = nullptr; // owned
    EditBoxDelegate* _delegate = nullptr; // not owned
    Scale9Sprite* _backgroundSprite = nullptr; // a protected child
    float _adjustHeight = 0.0f; // points, between keyboard show and hide
    bool _backgroundAdaptDirty = true;
};

} // namespace ui
} // namespace kite2d
