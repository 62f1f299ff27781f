// The held-input table of the windowing-library additions and the keyboard
// clear that empties it (see kite/platform/GLFWAdditions.h).
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/linux/GLFWWindowRecord.h"

using kite2d::glfwadditions::findRecord;
using kite2d::glfwadditions::glfwReady;
using kite2d::glfwadditions::recordOf;
using kite2d::glfwadditions::WindowRecord;

namespace {

// Guards the table index: GLFW_KEY_UNKNOWN is -1. The arrays have LAST + 1 entries, so LAST itself
// is valid.
bool keyInRange(int key) { return key >= 0 && key <= GLFW_KEY_LAST; }
bool buttonInRange(int button) { return button >= 0 && button <= GLFW_MOUSE_BUTTON_LAST; }

// GLFW calls these inside glfwPollEvents (and from its focus-loss release).
void layerKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    WindowRecord* record = findRecord(window);
    if (record == nullptr)
        return;
    // Keys outside the table, such as unknown ones, skip the bookkeeping and reach the callback
    // unchanged.
    if (keyInRange(key)) {
        bool& held = record->heldKeys[static_cast<size_t>(key)];
        // The clear has already sent a release for such a key; passing this one on would give the
        // callback two releases for one press.
        if (action == GLFW_RELEASE) {
            if (!held)
                return; // released by a clear already
            held = false;
        } else {
            // GLFW still counts a cleared key as down, so the auto-repeat of
            // a key held through the clear arrives as a repeat: for the
            // engine it is a new press.
            if (action == GLFW_REPEAT && !held)
                action = GLFW_PRESS;
            held = true;
        }
    }
    if (record->keyCallback != nullptr)
        record->keyCallback(window, key, scancode, action, mods);
}

void layerMouseButton(GLFWwindow* window, int button, int action, int mods) {
    WindowRecord* record = findRecord(window);
    if (record == nullptr)
        return;
    // As for keys, but without the repeat case, since GLFW reports only press and release for
    // buttons.
    if (buttonInRange(button)) {
        bool& held = record->heldButtons[static_cast<size_t>(button)];
        if (action == GLFW_RELEASE) {
            if (!held)
                return;
            held = false;
        } else if (action == GLFW_PRESS) {
            held = true;
        }
    }
    if (record->mouseButtonCallback != nullptr)
        record->mouseButtonCallback(window, button, action, mods);
}

} // namespace

extern "C" {

GLFWkeyfun vlglfwSetKeyCallback(GLFWwindow* window, GLFWkeyfun callback) {
    if (window == nullptr || !glfwReady())
        return nullptr;
    WindowRecord& record = recordOf(window);
    // GLFW returns the callback it had. If that was not layerKey, events have bypassed the table,
    // so its contents and the stored callback are stale. The first call on a window thus returns
    // null; a second call finds layerKey in place, keeps the held keys and returns the first
    // callback.
    if (glfwSetKeyCallback(window, layerKey) != layerKey) {
        record.heldKeys.fill(false);
        record.keyCallback = nullptr;
    }
    GLFWkeyfun previous = record.keyCallback;
    // A null callback only silences delivery: layerKey stays installed and goes on tracking held
    // keys.
    record.keyCallback = callback;
    return previous;
}

GLFWmousebuttonfun vlglfwSetMouseButtonCallback(GLFWwindow* window, GLFWmousebuttonfun callback) {
    if (window == nullptr || !glfwReady())
        return nullptr;
    WindowRecord& record = recordOf(window);
    // Same test as for keys: the table survives only while the layer's own callback has stayed
    // installed.
    if (glfwSetMouseButtonCallback(window, layerMouseButton) != layerMouseButton) {
        record.heldButtons.fill(false);
        record.mouseButtonCallback = nullptr;
    }
    GLFWmousebuttonfun previous = record.mouseButtonCallback;
    record.mouseButtonCallback = callback;
    return previous;
}

// Reads the layer's table instead of asking GLFW, so a key still physically down reads as released
// after a clear. Keys are tracked only once vlglfwSetKeyCallback has installed the layer.
int vlglfwGetKey(GLFWwindow* window, int key) {
    if (window == nullptr || !glfwReady())
        return GLFW_RELEASE;
    const WindowRecord* record = findRecord(window);
    return record != nullptr && keyInRange(key) && record->heldKeys[static_cast<size_t>(key)] ? GLFW_PRESS
                                                                                              : GLFW_RELEASE;
}

int vlglfwGetMouseButton(GLFWwindow* window, int button) {
    if (window == nullptr || !glfwReady())
        return GLFW_RELEASE;
    const WindowRecord* record = findRecord(window);
    return record != nullptr && buttonInRange(button) && record->heldButtons[static_cast<size_t>(button)]
               ? GLFW_PRESS
               : GLFW_RELEASE;
}

// Sends a release for each held key, then for each held mouse button. Example: W is down and the
// clear reports its release. If W then auto-repeats, layerKey turns the repeat into a press; if it
// is let go first, the real release is dropped.
void vlglfwClearKeyboard(GLFWwindow* window) {
    if (window == nullptr || !glfwReady())
        return;
    for (int key = 0; key <= GLFW_KEY_LAST; key++) {
        // Looked up again for every key: a callback may forget the window.
        WindowRecord* record = findRecord(window);
        if (record == nullptr)
            return;
        bool& held = record->heldKeys[static_cast<size_t>(key)];
        if (!held)
            continue;
        held = false; // before the callback, which may clear again
        // The table keeps no scancode, so it is derived from the key; modifiers are reported as 0.
        if (record->keyCallback != nullptr)
            record->keyCallback(window, key, glfwGetKeyScancode(key), GLFW_RELEASE, 0);
    }
    for (int button = 0; button <= GLFW_MOUSE_BUTTON_LAST; button++) {
        WindowRecord* record = findRecord(window);
        if (record == nullptr)
            return;
        bool& held = record->heldButtons[static_cast<size_t>(button)];
        if (!held)
            continue;
        // Cleared before the callback for the same reason as the keys, so a nested clear does not
        // release the button twice.
        held = false;
        if (record->mouseButtonCallback != nullptr)
            record->mouseButtonCallback(window, button, GLFW_RELEASE, 0);
    }
}

} // extern "C"
