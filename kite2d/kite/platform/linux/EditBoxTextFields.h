#pragma once
// The edit box's native text input on Linux: one GTK text input at a time
// (a single-line GtkEntry, a password GtkEntry or a multi-line GtkTextView)
// in a GTK popup window reparented into the engine's GLFW X11 window, laid
// over the edit box only while the user types. Stands in for the desktop
// build's text-field objects; the engine side is kite/ui/EditBoxImplMac.h.
//
// Kite (main) thread only. GTK's signals arrive while the GLib main context
// is pumped (pumpGtkEvents, once per frame), so the callbacks run on the
// kite thread, inside that pump. A callback may destroy this object: the
// signal handlers touch nothing of it after calling back.
//
// Typing begins when the input takes the keyboard focus and ends with
// Return (single-line inputs; a multi-line one takes it as a new line), Tab,
// Shift-Tab or the focus leaving (a click elsewhere, closeKeyboard). The
// maximum length counts characters (code points); below 0 there is none and
// 0 refuses all typing; a change that would pass it is refused whole. Text
// set by the application is never cut. The text is never logged.

#include <functional>
#include <memory>
#include <string>

namespace kite2d {
namespace platform {

class EditBoxTextFields {
public:
    enum class Kind { SINGLE_LINE, PASSWORD, MULTI_LINE };
    // The edit box's numbering: 0 unknown (focus lost), 1 Tab, 2 Shift-Tab,
    // 3 Return.
    enum EndAction { END_UNKNOWN = 0, END_TAB = 1, END_BACKTAB = 2, END_RETURN = 3 };

    std::function<void()> didBegin;
    std::function<void(const std::string& text)> didChange;
    std::function<void(const std::string& text, int endAction)> didEnd;

    EditBoxTextFields();
    ~EditBoxTextFields();
    EditBoxTextFields(const EditBoxTextFields&) = delete;
    EditBoxTextFields& operator=(const EditBoxTextFields&) = delete;

    // Makes the window (hidden) with a multi-line input of width x height
    // pixels, inside the X11 window `parentWindow` (0: a top-level window).
    // False without a display; every other call then does nothing.
    bool create(int width, int height, unsigned long parentWindow);

    // Input mode 0 is several lines, any other one line; the password flag
    // (0) wins over one-line modes. A change of kind moves text, colour,
    // font, alignment and maximum length to the new input.
    void setInputMode(int mode);
    void setInputFlag(int flag);
    Kind kind() const { return _kind; }

    void setMaxLength(int maxLength);
    int maxLength() const { return _maxLength; }
    void setText(const std::string& text);
    std::string text() const;
    // Shown by the single-line inputs while they are empty and unfocused.
    void setPlaceholder(const std::string& text);
    // Colour channels 0 to 255.
    void setTextColor(int red, int green, int blue, int alpha);
    // A font family ("" or one fontconfig does not know: the system font)
    // and a size in pixels (above 0).
    void setFont(const std::string& family, int pixelSize);
    // The family in force ("" for the system font) and its size.
    const std::string& fontFamily() const { return _family; }
    int fontPixelSize() const { return _pixelSize; }
    // The system font's family name.
    std::string defaultFontName() const;
    // 0 left, 1 centre, 2 right.
    void setTextHorizontalAlignment(int alignment);
    int textHorizontalAlignment() const { return _alignment; }

    void setVisible(bool visible);
    bool isShown() const;
    // In window pixels, top-left origin; set only when it differs.
    void setFrame(int x, int y, int width, int height);

    // Shows the input and moves the X keyboard focus into it (the caller
    // checked the game window may give it up); typing begins when GTK
    // reports the focus. False without a window.
    bool openKeyboard();
    // Ends typing (end action 0) when it is going on, then hides the input.
    void closeKeyboard();
    bool isEditing() const { return _editing; }

    // The X11 window id of the GTK window (0 before create).
    unsigned long nativeWindow() const;

    struct State;

private:
    friend struct EditBoxTextFieldsSignals;

    void replaceInput(Kind kind);
    void applyStyle();
    void endEditing(int action);

    std::unique_ptr<State> _state;
    Kind _kind = Kind::MULTI_LINE;
    int _inputFlag = 5;
    int _maxLength = -1;
    std::string _family;
    int _pixelSize = 0;
    int _color[4] = {255, 255, 255, 255};
    int _alignment = 0;
    std::string _placeholder;
    bool _editing = false;
    int _frame[4] = {0, 0, 0, 0};
};

} // namespace platform
} // namespace kite2d
