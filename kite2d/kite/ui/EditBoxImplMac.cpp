/*
 * Carries the common edit box's native hooks over to a set of GTK text fields and turns their
 * signals back into edit box events. The constructor wires three callbacks and schedules the pump
 * that lets GTK deliver them; the destructor undoes both. Typing starts in nativeOpenKeyboard,
 * which also begins watching for mouse presses in the game window, and its end is reported through
 * didEnd. createNativeControl has to run before fonts are set, because it records the field height
 * from which the default font size is taken.
 */
#include "kite/ui/EditBoxImplMac.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerMouse.h"
#include "kite/base/Log.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/platform/linux/EditBoxTextFields.h"
#include "kite/platform/linux/GtkMainLoop.h"
#include "kite/ui/HeldRef.h"

#include <cstdint>

namespace kite2d {
namespace ui {

namespace {

// Bound on dispatches per frame, so a burst of input cannot hold the frame.
constexpr int kPumpIterationsPerFrame = 64;
// The same key serves each edit box; the target scheduled with it, the object itself, tells their
// pumps apart.
const char* const kPumpKey = "EditBoxImplMac.pump";

GLView* currentView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// End codes without a case of their own become UNKNOWN, so the delegate still hears that typing
// ended.
EditBoxDelegate::EditBoxEndAction endActionOf(int action) {
    switch (action) {
    case platform::EditBoxTextFields::END_TAB: return EditBoxDelegate::EditBoxEndAction::TAB_TO_NEXT;
    case platform::EditBoxTextFields::END_BACKTAB: return EditBoxDelegate::EditBoxEndAction::TAB_TO_PREVIOUS;
    case platform::EditBoxTextFields::END_RETURN: return EditBoxDelegate::EditBoxEndAction::RETURN;
    default: return EditBoxDelegate::EditBoxEndAction::UNKNOWN;
    }
}

} // namespace

EditBoxImpl* newPlatformEditBoxImpl(EditBox* editBox) { return new EditBoxImplMac(editBox); }

EditBoxImplMac::EditBoxImplMac(EditBox* editBox)
    : EditBoxImplCommon(editBox), _fields(new platform::EditBoxTextFields) {
    _fields->didBegin = [this]() { editBoxEditingDidBegin(); };
    _fields->didChange = [this](const std::string& text) { editBoxEditingChanged(text); };
    // The watcher goes first. Once the delegate has run, this object may be gone, so nothing that
    // uses it may follow the last call.
    _fields->didEnd = [this](const std::string& text, int action) {
        watchClicksElsewhere(false);
        editBoxEditingDidEnd(text, endActionOf(action));
    };
    // GTK's signals arrive through GLib's main context, pumped once per
    // frame; the web view pumps the same context (the pump is not
    // re-entrant, so two pumps in a frame only take turns).
    if (Director* director = Director::getInstance()) {
        if (Scheduler* scheduler = director->getScheduler())
            scheduler->schedule([](float) { platform::pumpGtkEvents(kPumpIterationsPerFrame); }, this, 0.0f, false,
                                kPumpKey);
    }
}

EditBoxImplMac::~EditBoxImplMac() {
    // The click listener, the scheduled pump and the callbacks all refer to this object, so each
    // is taken away before the members go.
    watchClicksElsewhere(false);
    if (Director* director = Director::getInstance()) {
        if (Scheduler* scheduler = director->getScheduler())
            scheduler->unschedule(kPumpKey, this);
    }
    // The fields' callbacks point here: none may run from now on.
    _fields->didBegin = nullptr;
    _fields->didChange = nullptr;
    _fields->didEnd = nullptr;
}

bool EditBoxImplMac::isEditing() { return _fields->isEditing(); }

std::string EditBoxImplMac::nativeFontFamily(const char* fontName) const {
    std::string name = fontName ? fontName : "";
    // The directory is cut before the extension, so a dot in a folder name does not matter:
    // "fonts.v2/Arial.ttf" becomes "Arial.ttf", then "Arial".
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A name that starts with its only dot is kept whole, as cutting there would leave nothing.
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

int EditBoxImplMac::nativeFontSize(int fontSize) const {
    // A field 30 pixels high gives size 20 here. Other sizes are multiplied by the view's
    // horizontal scale and truncated, so 15 at scale 1.5 gives 22.
    if (fontSize == -1)
        return static_cast<int>(_frameHeight * 2.0f / 3.0f);
    GLView* view = currentView();
    const float scale = view ? view->getScaleX() : 1.0f;
    return static_cast<int>(scale * static_cast<float>(fontSize));
}

void EditBoxImplMac::createNativeControl(const Rect& frame) {
    GLView* view = currentView();
    Director* director = Director::getInstance();
    // Falls back to 1 without a usable factor, since the sizes below are divided by it.
    const float contentScale =
        director && director->getContentScaleFactor() > 0 ? director->getContentScaleFactor() : 1.0f;
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    // From points to window pixels: a width of 200 at view scale 1.5 and content scale 2 becomes
    // 150.
    const int width = static_cast<int>(frame.size.width * scaleX / contentScale);
    const int height = static_cast<int>(frame.size.height * scaleY / contentScale);
    _frameHeight = static_cast<float>(height);
    const unsigned long parent =
        view ? static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow())) : 0;
    // A failure is logged and the set-up goes on, so the box still gets its labels.
    if (!_fields->create(width, height, parent))
        log("EditBox: no native text field (no display); the box shows its text only");
    // Kept in a member because getNativeDefaultFontName hands out a pointer into it.
    _defaultFontName = _fields->defaultFontName();
    setNativeVisible(false);
}

void EditBoxImplMac::setNativeFont(const char* fontName, int fontSize) {
    // A size of -1 comes through the common half unscaled, so nativeFontSize can still recognise
    // it.
    _fields->setFont(nativeFontFamily(fontName), nativeFontSize(fontSize));
}

void EditBoxImplMac::setNativeFontColor(const Color4B& color) {
    _fields->setTextColor(color.r, color.g, color.b, color.a);
}

void EditBoxImplMac::setNativeInputMode(EditBox::InputMode inputMode) {
    _fields->setInputMode(static_cast<int>(inputMode));
    // The distance does not matter, as the box is back in place before anything is drawn.
    nudgeEditBox(Vec2(10.0f, 10.0f));
}

void EditBoxImplMac::setNativeInputFlag(EditBox::InputFlag inputFlag) {
    _fields->setInputFlag(static_cast<int>(inputFlag));
}

void EditBoxImplMac::setNativeTextHorizontalAlignment(TextHAlignment alignment) {
    _fields->setTextHorizontalAlignment(static_cast<int>(alignment));
}

void EditBoxImplMac::setNativeText(const char* text) { _fields->setText(text ? text : ""); }

void EditBoxImplMac::setNativePlaceHolder(const char* text) { _fields->setPlaceholder(text ? text : ""); }

void EditBoxImplMac::setNativeVisible(bool visible) { _fields->setVisible(visible); }

void EditBoxImplMac::updateNativeFrame(const Rect& rect) {
    // Window pixels with a top-left origin already, as X11 wants them.
    _fields->setFrame(static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                      static_cast<int>(rect.size.width), static_cast<int>(rect.size.height));
}

const char* EditBoxImplMac::getNativeDefaultFontName() { return _defaultFontName.c_str(); }

void EditBoxImplMac::nativeOpenKeyboard() {
    auto* view = dynamic_cast<GLFWViewImpl*>(currentView());
    GLFWwindow* window = view ? view->getWindow() : nullptr;
    // The game window keeps the keyboard while its first-responder lock is
    // set: then nothing opens and the labels come back.
    if ((window && vlglfwResignFirstResponder(window) != GLFW_TRUE) || !_fields->openKeyboard()) {
        // Undoes the swap openKeyboard has just made. When the lock refuses, the field has not
        // even been asked to open.
        onEndEditing();
        return;
    }
    // Started once the field is open, so a failed attempt leaves no listener behind.
    watchClicksElsewhere(true);
    nudgeEditBox(Vec2(10.0f, 20.0f));
}

void EditBoxImplMac::nativeCloseKeyboard() {
    // Done first, since this object may not survive the next call unless the caller holds the box.
    watchClicksElsewhere(false);
    _fields->closeKeyboard(); // may end typing, and the delegate release the box
}

void EditBoxImplMac::setNativeMaxLength(int maxLength) { _fields->setMaxLength(maxLength); }

void EditBoxImplMac::nudgeEditBox(const Vec2& by) {
    const Vec2 position = _editBox->getPosition();
    _editBox->setPosition(position + by);
    _editBox->setPosition(position);
}

void EditBoxImplMac::watchClicksElsewhere(bool watch) {
    // Repeating a request changes nothing: turning on keeps the existing listener, and turning off
    // without one just returns.
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!watch) {
        if (_clickListener) {
            // Without a dispatcher the listener is still released below, which balances the retain
            // made when the watch began.
            if (dispatcher)
                dispatcher->removeEventListener(_clickListener);
            _clickListener->release();
            _clickListener = nullptr;
        }
        return;
    }
    if (_clickListener || !dispatcher)
        return;
    // The field covers the box, so any press the game window gets is
    // outside it: typing ends there, as when a click elsewhere takes the
    // focus.
    _clickListener = EventListenerMouse::create();
    _clickListener->retain();
    _clickListener->onMouseDown = [this](EventMouse*) {
        // Closing may lead the delegate to release the box, so it is held until the handler is
        // done.
        Held held(_editBox);
        nativeCloseKeyboard();
    };
    dispatcher->addEventListenerWithFixedPriority(_clickListener, -1);
}

} // namespace ui
} // namespace kite2d
