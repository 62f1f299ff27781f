// kite2d::IMEDispatcher: hands typed text to the one IMEDelegate that holds
// the keyboard. The desktop window feeds it characters (UTF-8), backspace and
// control keys; delegates list themselves for their whole life and attach or
// detach as they gain and lose focus.
//
// A process-wide singleton, made on the first sharedDispatcher() call and
// destroyed at exit. Kite (main) thread only; nothing is locked.
#pragma once

#include "kite/base/IMEDelegate.h"

#include <cstddef>
#include <list>
#include <string>

namespace kite2d {

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // Ignored when null or already listed; otherwise listed at the front.
    void addDelegate(IMEDelegate* delegate);
    // Ignored when null or not listed. An attached delegate leaves nothing
    // attached, without any call to it.
    void removeDelegate(IMEDelegate* delegate);

    // Makes a listed delegate the attached one. With another one attached,
    // only when that one agrees to detach and this one to attach (the old one
    // is told it was detached, then this one that it was attached). True when
    // the delegate is attached afterwards, including when it already was.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    // False unless the delegate is the attached one and agrees to go; then
    // nothing is attached and it is told so.
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // To the attached delegate; nothing without one. Text is UTF-8, length in
    // bytes; a null or empty text reaches nobody.
    void dispatchInsertText(const char* text, std::size_t len);
    void dispatchDeleteBackward();
    void dispatchControlKey(IMEKeyCode keyCode);
    // The attached delegate's text, or the shared empty string.
    const std::string& getContentText();

    // To every listed delegate, front to back, attached or not.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    IMEDispatcher() = default;
    ~IMEDispatcher() = default;

    bool isListed(IMEDelegate* delegate) const;
    template <typename Notify> void notifyAll(Notify notify);

    std::list<IMEDelegate*> _delegates; // newest first; not owned
    IMEDelegate* _attached = nullptr; // one of _delegates, or null
};

} // namespace kite2d
