// kite2d::IMEDelegate: the interface of an object that can take typed text
// (the edit box, the web view wrapper). Each delegate is listed with the
// IMEDispatcher from construction to destruction; at most one of them is
// attached at a time and receives the text, backspace and control keys.
//
// Kite (main) thread only.
#pragma once

#include "kite/base/EventKeyboard.h"
#include "kite/math/Rect.h"

#include <cstddef>
#include <string>

namespace kite2d {

// The engine key code of a control key (escape, home, delete, end, the
// arrows, the keypad's home and delete).
using IMEKeyCode = EventKeyboard::KeyCode;

// A soft keyboard's frames and animation time, passed through to delegates as
// it comes; nothing on the desktop raises these notifications.
struct IMEKeyboardNotificationInfo {
    Rect begin; // the keyboard's frame before the change
    Rect end; // its frame after the change
    float duration = 0.0f; // seconds
};

class IMEDelegate {
public:
    // Leaves the dispatcher's list; an attached delegate leaves nothing
    // attached, without a didDetachWithIME call.
    virtual ~IMEDelegate();

    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    // Asks the dispatcher to make this delegate the attached one; true when it
    // is attached afterwards.
    virtual bool attachWithIME();
    // Asks the dispatcher to detach this delegate; true when it was attached
    // and agreed to go.
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    // Joins the dispatcher's list, at the front.
    IMEDelegate();

    // The base answers no to both: a delegate must opt in.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 text, length in bytes (never 0).
    virtual void insertText(const char* text, std::size_t len) {
        (void)text;
        (void)len;
    }
    virtual void deleteBackward() {}
    virtual void controlKey(IMEKeyCode keyCode) { (void)keyCode; }
    // The base has none: the shared empty string.
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

} // namespace kite2d
