/*
 * Asks the installed source for the scan code of a letter's key and translates five known X
 * keycodes back into QWERTY letters. Threads share the source pointer through one atomic.
 */
#include "client/input/QwertyKeys.h"

#include <GLFW/glfw3.h>

#include <atomic>

namespace vortelune {
namespace {

class GlfwScanCodes : public ScanCodeSource {
public:
    // The window library allows this call from any thread.
    int GetKeyScancode(int glfwKey) override { return glfwGetKeyScancode(glfwKey); }
};

std::atomic<ScanCodeSource*> g_source{nullptr};

// eQVKeyCode letters run A..Z from 36, GLFW's key tokens from 65.
constexpr int kLetterToGlfwKey = GLFW_KEY_A - QVK_A;
static_assert(QVK_Z - QVK_A == 25 && GLFW_KEY_Z - GLFW_KEY_A == 25, "both alphabets are contiguous");

} // namespace

ScanCodeSource& WindowLibraryScanCodes() {
    static GlfwScanCodes source;
    return source;
}

void SetScanCodeSource(ScanCodeSource* source) { g_source.store(source, std::memory_order_release); }

eQVKeyCode MapKeyToQWERTY(eQVKeyCode code) {
    if (code != QVK_A && code != QVK_Q && code != QVK_W && code != QVK_Y && code != QVK_Z)
        return code;
    // The acquire pairs with the release in SetScanCodeSource, so what the installing thread wrote
    // to the source beforehand is visible here.
    ScanCodeSource* source = g_source.load(std::memory_order_acquire);
    if (!source)
        source = &WindowLibraryScanCodes();
    // On a French layout QVK_A (36) becomes token 65, whose key has X keycode 24, so the result is
    // QVK_Q.
    switch (source->GetKeyScancode(code + kLetterToGlfwKey)) {
    case X_KEYCODE_A: return QVK_A;
    case X_KEYCODE_Z: return QVK_Z;
    case X_KEYCODE_Q: return QVK_Q;
    case X_KEYCODE_W: return QVK_W;
    case X_KEYCODE_Y: return QVK_Y;
    default: return code;
    }
}

} // namespace vortelune
