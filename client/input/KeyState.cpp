#include "client/input/KeyState.h"

#include "log/QVLog.h"
#include "osa/CritSect.h"

namespace {

// Made before main runs, like the set; never destroyed, so a key report
// from a thread still running at exit finds it alive.
CritSect& KeyStateLock() {
    static CritSect* lock = new CritSect("KeyStateCritSect");
    return *lock;
}
[[maybe_unused]] const CritSect& g_makeLockBeforeMain = KeyStateLock();

KeyStateSet g_keys; // guarded by KeyStateCritSect
KeyChangeCallback g_callback = nullptr; // guarded by KeyStateCritSect
void* g_callbackData = nullptr; // guarded by KeyStateCritSect

void Report(eQVKeyCode key, bool pressed) {
    QVLogTiming(LOG_KEYPRESS_TRACE, pressed ? "Key: press %d" : "Key: release %d", static_cast<int>(key));
    if (!KeyStateSet::InRange(key))
        return;
    CritSectScope scope(&KeyStateLock());
    if (pressed)
        g_keys.set(key);
    else
        g_keys.reset(key);
    // Inside the lock: a callback read here and called after its owner
    // removed it could reach a destroyed object.
    if (g_callback)
        g_callback(g_callbackData);
}

} // namespace

void notifyKeyPressed(eQVKeyCode key) { Report(key, true); }

void notifyKeyReleased(eQVKeyCode key) { Report(key, false); }

void pollEventKeystates(KeyStateSet& out) {
    CritSectScope scope(&KeyStateLock());
    out = g_keys;
}

void ClearEventKeystates() {
    CritSectScope scope(&KeyStateLock());
    if (!g_keys.any())
        return;
    g_keys.clear();
    if (g_callback)
        g_callback(g_callbackData);
}

void setKeyChangeCallback(KeyChangeCallback callback, void* userData) {
    CritSectScope scope(&KeyStateLock());
    g_callback = callback;
    g_callbackData = userData;
}

void removeKeyChangeCallback(void* userData) {
    CritSectScope scope(&KeyStateLock());
    if (g_callbackData != userData)
        return;
    g_callback = nullptr;
    g_callbackData = nullptr;
}
