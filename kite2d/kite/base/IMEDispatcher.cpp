#include "kite/base/IMEDispatcher.h"

#include "kite/base/SharedValues.h"

#include <algorithm>
#include <vector>

namespace kite2d {

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

const std::string& IMEDelegate::getContentText() { return STD_STRING_EMPTY; }

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // A function-local static: a delegate made during static initialisation
    // makes the dispatcher first, so it is destroyed after that delegate.
    static IMEDispatcher instance;
    return &instance;
}

bool IMEDispatcher::isListed(IMEDelegate* delegate) const {
    return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || isListed(delegate)) {
        return;
    }
    _delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate) {
        return;
    }
    auto it = std::find(_delegates.begin(), _delegates.end(), delegate);
    if (it == _delegates.end()) {
        return;
    }
    if (_attached == delegate) {
        _attached = nullptr;
    }
    _delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !isListed(delegate)) {
        return false;
    }
    if (_attached) {
        if (_attached == delegate) {
            return true;
        }
        IMEDelegate* old = _attached;
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        _attached = nullptr;
        old->didDetachWithIME();
        _attached = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME()) {
        return false;
    }
    _attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _attached != delegate || !delegate->canDetachWithIME()) {
        return false;
    }
    _attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t len) {
    if (!text || len == 0 || !_attached) {
        return;
    }
    _attached->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_attached) {
        _attached->deleteBackward();
    }
}

void IMEDispatcher::dispatchControlKey(IMEKeyCode keyCode) {
    if (_attached) {
        _attached->controlKey(keyCode);
    }
}

const std::string& IMEDispatcher::getContentText() {
    return _attached ? _attached->getContentText() : STD_STRING_EMPTY;
}

// Over a snapshot of the list, skipping delegates that a notification before
// them removed, so a delegate may be destroyed from inside its notification.
template <typename Notify> void IMEDispatcher::notifyAll(Notify notify) {
    std::vector<IMEDelegate*> snapshot(_delegates.begin(), _delegates.end());
    for (IMEDelegate* d : snapshot) {
        if (isListed(d)) {
            notify(d);
        }
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

} // namespace kite2d
