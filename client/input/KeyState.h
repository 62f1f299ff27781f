#pragma once
// The host keyboard's held keys, one set for the whole program. The scene's
// key handlers report presses and releases (kite thread); the input target's
// polling thread ("InputPollingThread") copies the whole set once per pass.
// A change callback lets the polling thread wake at once.
//
// All functions may be called from any thread; they hold the lock
// "KeyStateCritSect" only for the bit operation or the copy. The callback
// runs on the reporting thread inside the lock, so once it has been
// removed it is never called again (its user data may then go): it must
// not call back into this file (the input target's callback only signals
// its thread's event).
// Key codes outside 0..127 are ignored.

#include "client/input/LargeBitset.h"
#include "engine/QVKeyCode.h"

using KeyStateSet = vortelune::LargeBitset<eQVKeyCode, 128>;
using KeyChangeCallback = void (*)(void* userData);

void notifyKeyPressed(eQVKeyCode key);
void notifyKeyReleased(eQVKeyCode key);
// Copies the whole set into `out`.
void pollEventKeystates(KeyStateSet& out);
// Releases every held key; calls the callback (inside the lock) only when
// some key was held.
void ClearEventKeystates();
// Stores both together (null removes the callback).
void setKeyChangeCallback(KeyChangeCallback callback, void* userData);
// Removes the callback only when it was installed with `userData`, so an
// owner that stops never removes another owner's callback.
void removeKeyChangeCallback(void* userData);
