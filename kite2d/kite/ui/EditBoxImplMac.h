#pragma once
// The desktop's platform part of the edit box: the native hooks of
// EditBoxImplCommon over the GTK text fields of
// kite/platform/linux/EditBoxTextFields.h, laid over the box in the GLFW
// window while the user types. The built-in edit-box factory makes one of
// these for every edit box.
//
// Kite thread only. GLib is pumped from a Director scheduler callback every
// frame, so GTK's signals (and with them the delegate's calls) arrive on
// the kite thread. The first-responder lock of the game window
// (kite/platform/GLFWAdditions.h) is honoured: while it is set, a click on
// the box opens nothing (the labels stay).

#include "kite/ui/EditBoxImplCommon.h"

#include <memory>
#include <string>

namespace kite2d {

class EventListenerMouse;

namespace platform {
class EditBoxTextFields;
}

namespace ui {

class EditBoxImplMac : public EditBoxImplCommon {
public:
    explicit EditBoxImplMac(EditBox* editBox);
    ~EditBoxImplMac() override;

    bool isEditing() override;

    // Font name (or font file path) and size as the native field gets them:
    // the last path component without its extension, and the size in window
    // pixels (-1: two thirds of the field's height).
    std::string nativeFontFamily(const char* fontName) const;
    int nativeFontSize(int fontSize) const;

    platform::EditBoxTextFields* fields() const { return _fields.get(); }

protected:
    void createNativeControl(const Rect& frame) override;
    void setNativeFont(const char* fontName, int fontSize) override;
    void setNativeFontColor(const Color4B& color) override;
    void setNativePlaceholderFont(const char*, int) override {}
    void setNativePlaceholderFontColor(const Color4B&) override {}
    void setNativeInputMode(EditBox::InputMode inputMode) override;
    void setNativeInputFlag(EditBox::InputFlag inputFlag) override;
    void setNativeReturnType(EditBox::KeyboardReturnType) override {}
    void setNativeTextHorizontalAlignment(TextHAlignment alignment) override;
    void setNativeText(const char* text) override;
    void setNativePlaceHolder(const char* text) override;
    void setNativeVisible(bool visible) override;
    void updateNativeFrame(const Rect& rect) override;
    const char* getNativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;
    void setNativeMaxLength(int maxLength) override;

private:
    // Moves the box and back, so its transform is dirty and the next frame
    // places the native field again.
    void nudgeEditBox(const Vec2& by);
    void watchClicksElsewhere(bool watch);

    std::unique_ptr<platform::EditBoxTextFields> _fields;
    std::string _defaultFontName;
    float _frameHeight = 0.0f; // the field's height in window pixels
    EventListenerMouse* _clickListener = nullptr; // retained while typing
};

} // namespace ui
} // namespace kite2d
