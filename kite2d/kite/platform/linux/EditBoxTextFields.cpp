/*
 * Puts a GTK input over the engine's X11 window and turns its signals into the owner's three
 * callbacks. create() builds the window, the style provider and the first input; replaceInput()
 * later swaps the input and carries its text and look across. openKeyboard() merely asks the X
 * server for the focus, and focusIn then starts the typing. Return, Tab, a lost focus and
 * closeKeyboard() all meet in endEditing(), which clears _editing, hides the window and calls
 * didEnd last.
 */
#include "kite/platform/linux/EditBoxTextFields.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <cctype>
#include <set>

#include "kite/base/Log.h"
#include "kite/platform/linux/GtkMainLoop.h"

namespace kite2d {
namespace platform {

namespace {

constexpr gunichar kPasswordDot = 0x25CF; // the dot the engine's label shows too

std::string lowered(const std::string& text) {
    std::string out = text;
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The families fontconfig has, lower-case; read once.
const std::set<std::string>& knownFamilies() {
    // Filled on the first call and kept, so a font installed later stays unknown until the process
    // restarts. Names are lower-cased here and at the lookup, so "dejavu sans" matches "DejaVu
    // Sans".
    static std::set<std::string> families;
    static bool read = false;
    if (!read) {
        read = true;
        PangoFontFamily** list = nullptr;
        int count = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
        for (int i = 0; i < count; ++i)
            families.insert(lowered(pango_font_family_get_name(list[i])));
        // Pango hands over just the array; the families in it belong to the font map and must not
        // be freed.
        g_free(list);
    }
    return families;
}

// A family name safe inside a CSS string.
std::string cssString(const std::string& text) {
    // Unwanted characters are dropped, not escaped: a quote or line break would end the quoted
    // name that applyStyle() writes.
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\\' && c != '\n' && c != '\r' && c != ';' && c != '}')
            out += c;
    return out;
}

// Null until the widget is realized, because it has no GdkWindow before that.
Display* displayOf(GtkWidget* window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    return gdkWindow ? gdk_x11_display_get_xdisplay(gdk_window_get_display(gdkWindow)) : nullptr;
}

} // namespace

// The data pointer of the signal handlers. It must outlive their connections, which is why they
// are disconnected before an input or this state goes away.
struct EditBoxTextFields::State {
    EditBoxTextFields* owner = nullptr;
    GtkWidget* window = nullptr;
    // Null before create() and for a moment inside replaceInput(), between the old input and the
    // new one.
    GtkWidget* input = nullptr; // a GtkEntry or GtkTextView inside window
    GtkCssProvider* css = nullptr;
    unsigned long parent = 0;
    bool settingText = false; // the application's own change: no limit, no report

    bool isEntry() const { return input && GTK_IS_ENTRY(input); }
    // Null for an entry as well as for no input, so callers can use it as a test for the text
    // view. The view owns the buffer; no reference is taken here.
    GtkTextBuffer* buffer() const {
        return input && GTK_IS_TEXT_VIEW(input) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(input)) : nullptr;
    }

    std::string text() const {
        if (!input)
            return {};
        // An entry's text stays GTK's own and is copied, while the text buffer below returns a new
        // string that has to be freed.
        if (isEntry())
            return gtk_entry_get_text(GTK_ENTRY(input));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer(), &start, &end);
        char* text = gtk_text_buffer_get_text(buffer(), &start, &end, TRUE);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }

    // Counts code points, not bytes. An input must exist, which holds inside the signal handlers.
    glong characters() const {
        if (isEntry())
            return gtk_entry_get_text_length(GTK_ENTRY(input));
        return gtk_text_buffer_get_char_count(buffer());
    }

    // Whether typed text (bytes; -1 up to its end) may go in. Deletions of
    // a replaced selection come first, so only the insert counts.
    bool fits(const char* added, gint bytes) const {
        // With a maximum of 5 and "abc" in the field, pasting "def" gives 3 + 3 = 6 and is
        // refused, while "de" gives 5 and goes in. An "é" typed as one code point counts as 1
        // although it takes two bytes.
        const int maximum = owner->_maxLength;
        if (settingText || maximum < 0)
            return true;
        return characters() + g_utf8_strlen(added, bytes) <= maximum;
    }
};

// GTK's signal handlers. Each one calls back last and touches nothing of
// the fields afterwards: the callback may destroy them.
struct EditBoxTextFieldsSignals {
    // Runs before GTK's default handler, the one that really inserts. Stopping the emission keeps
    // that handler from running, so the refused text never reaches the field and no "changed"
    // follows.
    static void entryInsert(GtkEditable* editable, gchar* text, gint bytes, gpointer, gpointer data) {
        if (!static_cast<EditBoxTextFields::State*>(data)->fits(text, bytes))
            g_signal_stop_emission_by_name(editable, "insert-text");
    }

    static void bufferInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint bytes, gpointer data) {
        if (!static_cast<EditBoxTextFields::State*>(data)->fits(text, bytes))
            g_signal_stop_emission_by_name(buffer, "insert-text");
    }

    static void changed(gpointer data) {
        auto* state = static_cast<EditBoxTextFields::State*>(data);
        if (state->settingText)
            return;
        // A copy, because the callback may destroy the owner and with it the std::function being
        // run.
        auto callback = state->owner->didChange;
        if (callback)
            callback(state->text());
    }
    static void entryChanged(GtkEditable*, gpointer data) { changed(data); }
    static void bufferChanged(GtkTextBuffer*, gpointer data) { changed(data); }

    static gboolean focusIn(GtkWidget*, GdkEvent*, gpointer data) {
        EditBoxTextFields* owner = static_cast<EditBoxTextFields::State*>(data)->owner;
        // Focus can be reported again while typing goes on; _editing makes didBegin run once for
        // each session. Returning FALSE lets GTK handle the event too.
        if (!owner->_editing && owner->isShown()) {
            owner->_editing = true;
            auto callback = owner->didBegin;
            if (callback)
                callback();
        }
        return FALSE;
    }

    // GDK also reports focus changes that only follow the pointer (while
    // the X focus is PointerRoot, as it is without a window manager):
    // typing ends only when the X focus really left the field's window.
    static gboolean focusOut(GtkWidget*, GdkEvent*, gpointer data) {
        auto* state = static_cast<EditBoxTextFields::State*>(data);
        if (Display* display = displayOf(state->window)) {
            Window focus = 0;
            int revert = 0;
            // Asks the server for the current focus instead of relying on the event. Since
            // nativeWindow() is 0 without a GdkWindow, the test for 0 keeps "no focus" from
            // matching it.
            XGetInputFocus(display, &focus, &revert);
            if (focus != 0 && focus == state->owner->nativeWindow())
                return FALSE;
        }
        state->owner->endEditing(EditBoxTextFields::END_UNKNOWN);
        return FALSE;
    }

    static void activate(GtkEntry*, gpointer data) {
        static_cast<EditBoxTextFields::State*>(data)->owner->endEditing(EditBoxTextFields::END_RETURN);
    }

    static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
        EditBoxTextFields* owner = static_cast<EditBoxTextFields::State*>(data)->owner;
        // Shift-Tab usually arrives as its own key symbol, ISO_Left_Tab, but may also come as Tab
        // with the Shift bit set, so both forms count.
        const bool backtab =
            event->keyval == GDK_KEY_ISO_Left_Tab ||
            ((event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab) && (event->state & GDK_SHIFT_MASK) != 0);
        const bool tab = !backtab && (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab);
        if (!tab && !backtab)
            return FALSE;
        owner->endEditing(tab ? EditBoxTextFields::END_TAB : EditBoxTextFields::END_BACKTAB);
        // TRUE stops the event here: GTK neither moves the focus itself nor puts a tab character
        // into the multi-line input.
        return TRUE;
    }
};

EditBoxTextFields::EditBoxTextFields() : _state(new State) { _state->owner = this; }

// Handlers are disconnected first, since destroying the widgets can emit signals that would call
// back into a half-destroyed owner. The text buffer is an object of its own, so its handlers need
// a separate call. No didEnd is sent, even in the middle of typing.
EditBoxTextFields::~EditBoxTextFields() {
    State* state = _state.get();
    if (!state->window)
        return;
    if (state->input)
        g_signal_handlers_disconnect_by_data(state->input, state);
    if (GtkTextBuffer* buffer = state->buffer())
        g_signal_handlers_disconnect_by_data(buffer, state);
    gtk_widget_destroy(state->window); // also destroys the input it holds
    if (state->css)
        g_object_unref(state->css);
}

// A second call succeeds without looking at its arguments; the size then changes through
// setFrame() alone. The order matters: replaceInput() needs the window, the provider and the frame
// size, and the reparenting needs a realized window, as there is no X11 id before that.
bool EditBoxTextFields::create(int width, int height, unsigned long parentWindow) {
    if (_state->window)
        return true;
    if (!ensureGtk())
        return false;
    State* state = _state.get();
    state->parent = parentWindow;
    _frame[2] = width > 0 ? width : 1;
    _frame[3] = height > 0 ? height : 1;
    state->css = gtk_css_provider_new();
    // Popup windows bypass the window manager, which would otherwise place and decorate this one.
    state->window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_decorated(GTK_WINDOW(state->window), FALSE);
    // Transparent where the X server has an ARGB visual, so the box's own
    // background shows through.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(state->window)))
        gtk_widget_set_visual(state->window, rgba);
    gtk_widget_set_app_paintable(state->window, TRUE);
    gtk_style_context_add_provider(gtk_widget_get_style_context(state->window), GTK_STYLE_PROVIDER(state->css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_window_resize(GTK_WINDOW(state->window), _frame[2], _frame[3]);
    replaceInput(Kind::MULTI_LINE);
    gtk_widget_realize(state->window);
    if (parentWindow != 0) {
        // Uses GTK's own connection, so the server sees the reparenting after the window's
        // creation. Xlib buffers requests, hence the flush.
        Display* display = displayOf(state->window);
        XReparentWindow(display, gdk_x11_window_get_xid(gtk_widget_get_window(state->window)), parentWindow, 0, 0);
        XFlush(display);
    }
    return true;
}

// Builds the new input completely from the stored settings. The same kind is a no-op except on
// create()'s first call, where _kind already says MULTI_LINE but no input exists.
void EditBoxTextFields::replaceInput(Kind kind) {
    State* state = _state.get();
    if (!state->window || (state->input && kind == _kind))
        return;
    // Both must be read before the old input is destroyed; on the first call the text is simply
    // empty.
    const std::string text = state->text();
    const bool shown = isShown();
    if (state->input) {
        g_signal_handlers_disconnect_by_data(state->input, state);
        if (GtkTextBuffer* buffer = state->buffer())
            g_signal_handlers_disconnect_by_data(buffer, state);
        gtk_widget_destroy(state->input);
        state->input = nullptr;
    }
    _kind = kind;
    GtkWidget* input;
    if (kind == Kind::MULTI_LINE) {
        input = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(input), GTK_WRAP_WORD_CHAR);
        // A text view reports edits through its buffer, while an entry reports them itself. Key
        // and focus signals come from the widget in both cases and are connected further down.
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(input));
        g_signal_connect(buffer, "insert-text", G_CALLBACK(EditBoxTextFieldsSignals::bufferInsert), state);
        g_signal_connect(buffer, "changed", G_CALLBACK(EditBoxTextFieldsSignals::bufferChanged), state);
    } else {
        input = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(input), FALSE);
        gtk_entry_set_width_chars(GTK_ENTRY(input), 1); // the box sets the width
        if (kind == Kind::PASSWORD) {
            gtk_entry_set_visibility(GTK_ENTRY(input), FALSE);
            gtk_entry_set_invisible_char(GTK_ENTRY(input), kPasswordDot);
            gtk_entry_set_input_purpose(GTK_ENTRY(input), GTK_INPUT_PURPOSE_PASSWORD);
        }
        gtk_entry_set_placeholder_text(GTK_ENTRY(input), _placeholder.c_str());
        g_signal_connect(input, "insert-text", G_CALLBACK(EditBoxTextFieldsSignals::entryInsert), state);
        g_signal_connect(input, "changed", G_CALLBACK(EditBoxTextFieldsSignals::entryChanged), state);
        g_signal_connect(input, "activate", G_CALLBACK(EditBoxTextFieldsSignals::activate), state);
    }
    g_signal_connect(input, "key-press-event", G_CALLBACK(EditBoxTextFieldsSignals::keyPress), state);
    g_signal_connect(input, "focus-in-event", G_CALLBACK(EditBoxTextFieldsSignals::focusIn), state);
    g_signal_connect(input, "focus-out-event", G_CALLBACK(EditBoxTextFieldsSignals::focusOut), state);
    // A provider added to one widget's style context does not reach its children, so each new
    // input has to get it as well as the window.
    gtk_style_context_add_provider(gtk_widget_get_style_context(input), GTK_STYLE_PROVIDER(state->css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_set_size_request(input, _frame[2], _frame[3]);
    gtk_container_add(GTK_CONTAINER(state->window), input);
    state->input = input;
    // Goes through setText() so that the carried text is neither measured against the maximum
    // length nor reported as a change.
    setText(text);
    setTextHorizontalAlignment(_alignment);
    // The new widget starts out hidden. In a window already on screen it must be shown by itself;
    // otherwise setVisible() or openKeyboard() does it later.
    applyStyle();
    if (shown)
        gtk_widget_show(input);
}

// Writes the whole style sheet again, and loading it replaces the provider's former rules. An
// empty family or a size of 0 or less writes no rule, which leaves the theme's value in force.
void EditBoxTextFields::applyStyle() {
    State* state = _state.get();
    if (!state->css)
        return;
    std::string font;
    if (!_family.empty())
        font += "font-family: \"" + cssString(_family) + "\"; ";
    if (_pixelSize > 0)
        font += "font-size: " + std::to_string(_pixelSize) + "px; ";
    // CSS wants alpha from 0 to 1, so the stored 0 to 255 is scaled: 51 / 255.0 is 0.2.
    const std::string colour = "rgba(" + std::to_string(_color[0]) + "," + std::to_string(_color[1]) + "," +
                               std::to_string(_color[2]) + "," + std::to_string(_color[3] / 255.0) + ")";
    const std::string css = "window, entry, textview, textview text { background-color: transparent; "
                            "background-image: none; }\n"
                            "entry, textview text { color: " +
                            colour + "; " + font +
                            "}\n"
                            "entry { border: none; box-shadow: none; outline: none; min-height: 0; }\n";
    gtk_css_provider_load_from_data(state->css, css.c_str(), -1, nullptr);
}

void EditBoxTextFields::setInputMode(int mode) {
    if (mode == 0) {
        replaceInput(Kind::MULTI_LINE);
    } else if (_inputFlag != 0 && _kind == Kind::MULTI_LINE) {
        replaceInput(Kind::SINGLE_LINE);
    }
}

// The input is replaced just when the flag crosses between 0 and another value: from 5 to 0 makes
// a password entry, while from 5 to 3 is merely stored.
void EditBoxTextFields::setInputFlag(int flag) {
    if (flag == _inputFlag)
        return;
    if (flag != 0 && _inputFlag == 0)
        replaceInput(Kind::SINGLE_LINE);
    else if (flag == 0 && _inputFlag != 0)
        replaceInput(Kind::PASSWORD);
    _inputFlag = flag;
}

// Applies to later typing; text already longer than the new maximum stays, and fits() then refuses
// further characters until enough are deleted.
void EditBoxTextFields::setMaxLength(int maxLength) { _maxLength = maxLength; }

void EditBoxTextFields::setText(const std::string& text) {
    State* state = _state.get();
    if (!state->input)
        return;
    // GTK emits its insert and change signals inside the calls below, so the flag covers them
    // exactly: fits() lets the text through and changed() stays silent.
    state->settingText = true;
    if (state->isEntry())
        gtk_entry_set_text(GTK_ENTRY(state->input), text.c_str());
    else
        gtk_text_buffer_set_text(state->buffer(), text.c_str(), static_cast<gint>(text.size()));
    state->settingText = false;
}

std::string EditBoxTextFields::text() const { return _state->text(); }

void EditBoxTextFields::setPlaceholder(const std::string& text) {
    // Kept even for the multi-line input, which has no placeholder, so that replaceInput() can
    // give it to a later entry.
    _placeholder = text;
    if (_state->isEntry())
        gtk_entry_set_placeholder_text(GTK_ENTRY(_state->input), text.c_str());
}

void EditBoxTextFields::setTextColor(int red, int green, int blue, int alpha) {
    // Values outside the range are clamped: (300, -5, 128, 255) is stored as (255, 0, 128, 255).
    const int channels[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i)
        _color[i] = channels[i] < 0 ? 0 : channels[i] > 255 ? 255 : channels[i];
    applyStyle();
}

// Works before create() too: the values are stored, applyStyle() returns for lack of a provider,
// and create() applies them with the first input.
void EditBoxTextFields::setFont(const std::string& family, int pixelSize) {
    if (!_state->window && !ensureGtk())
        return;
    if (!family.empty() && knownFamilies().count(lowered(family)) == 0) {
        log("EditBox: font family '%s' is not installed; the system font is used", family.c_str());
        _family.clear();
    } else {
        _family = family;
    }
    _pixelSize = pixelSize;
    applyStyle();
}

// The GTK setting holds family and size together, such as "Sans 10", so Pango parses it and "Sans"
// is returned. The family pointer belongs to the description and must be copied before that is
// freed.
std::string EditBoxTextFields::defaultFontName() const {
    if (!ensureGtk())
        return {};
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
    std::string family;
    if (name) {
        PangoFontDescription* description = pango_font_description_from_string(name);
        if (const char* f = pango_font_description_get_family(description))
            family = f;
        pango_font_description_free(description);
        g_free(name);
    }
    return family;
}

void EditBoxTextFields::setTextHorizontalAlignment(int alignment) {
    // Anything outside 0 to 2 becomes left. An entry takes a fraction, so 0, 1 and 2 turn into 0,
    // 0.5 and 1.
    _alignment = alignment < 0 || alignment > 2 ? 0 : alignment;
    State* state = _state.get();
    if (!state->input)
        return;
    if (state->isEntry()) {
        gtk_entry_set_alignment(GTK_ENTRY(state->input), _alignment * 0.5f);
    } else {
        const GtkJustification justification[] = {GTK_JUSTIFY_LEFT, GTK_JUSTIFY_CENTER, GTK_JUSTIFY_RIGHT};
        gtk_text_view_set_justification(GTK_TEXT_VIEW(state->input), justification[_alignment]);
    }
}

void EditBoxTextFields::setVisible(bool visible) {
    State* state = _state.get();
    if (!state->window)
        return;
    // Shows the children too, since the input is added without being shown.
    if (visible)
        gtk_widget_show_all(state->window);
    else
        gtk_widget_hide(state->window);
}

bool EditBoxTextFields::isShown() const { return _state->window && gtk_widget_get_visible(_state->window); }

void EditBoxTextFields::setFrame(int x, int y, int width, int height) {
    State* state = _state.get();
    // Clamped before the comparison, so that repeated calls with a width of 0 match the stored 1
    // and return early.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    if (!state->window || (_frame[0] == x && _frame[1] == y && _frame[2] == width && _frame[3] == height))
        return;
    _frame[0] = x;
    _frame[1] = y;
    _frame[2] = width;
    _frame[3] = height;
    gtk_window_move(GTK_WINDOW(state->window), x, y);
    // The input's size request is a lower bound for the window. Lowering it first lets the window
    // shrink, say from 200 to 100 pixels.
    gtk_widget_set_size_request(state->input, width, height);
    gtk_window_resize(GTK_WINDOW(state->window), width, height);
}

// Does not set _editing: that waits for focusIn(). True means the request was sent, not that the
// server granted the focus.
bool EditBoxTextFields::openKeyboard() {
    State* state = _state.get();
    if (!state->window)
        return false;
    gtk_widget_show_all(state->window);
    // The caret goes after the text; nothing is selected (typing would
    // replace it all).
    if (state->isEntry()) {
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(state->input));
        gtk_editable_set_position(GTK_EDITABLE(state->input), -1);
    } else {
        gtk_widget_grab_focus(state->input);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(state->buffer(), &end);
        gtk_text_buffer_place_cursor(state->buffer(), &end);
    }
    // On GTK's own connection, after the map it just sent, so the window is
    // viewable when the server takes the focus request; the focus returns
    // to the parent (the game window) when the window is unmapped.
    GdkWindow* gdkWindow = gtk_widget_get_window(state->window);
    // If the window is not viewable, XSetInputFocus raises an X error, which GDK treats as fatal
    // outside a trap.
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(gdk_x11_display_get_xdisplay(gdkDisplay), gdk_x11_window_get_xid(gdkWindow), RevertToParent,
                   CurrentTime);
    XFlush(gdk_x11_display_get_xdisplay(gdkDisplay));
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return true;
}

// An input that was shown but never got the focus is just hidden, with no didEnd.
void EditBoxTextFields::closeKeyboard() {
    if (_editing) {
        endEditing(END_UNKNOWN); // may destroy this
        return;
    }
    setVisible(false);
}

void EditBoxTextFields::endEditing(int action) {
    if (!_editing)
        return;
    // Cleared before hiding, because the hidden window loses the focus and focusOut() may call in
    // again. After Return, that second call finds _editing false, so didEnd comes once, with
    // action 3 and not 0.
    _editing = false;
    const std::string text = _state->text();
    setVisible(false);
    auto callback = didEnd;
    if (callback)
        callback(text, action); // last: it may destroy this
}

unsigned long EditBoxTextFields::nativeWindow() const {
    if (!_state->window)
        return 0;
    GdkWindow* gdkWindow = gtk_widget_get_window(_state->window);
    return gdkWindow ? gdk_x11_window_get_xid(gdkWindow) : 0;
}

} // namespace platform
} // namespace kite2d
