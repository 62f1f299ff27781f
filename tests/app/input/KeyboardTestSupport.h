#pragma once
// The on-screen keyboard's tests: input maps whose virtual keyboard takes
// chosen keys, and keys found by label. Header-only.

#include "app/overlays/VirtualKeyboardLayout.h"
#include "client/input/InputTarget.h"
#include "client/input/KeyNames.h"

#include <cstring>
#include <string>
#include <vector>

namespace keyboardtest {

// An input map whose virtual keyboard takes the given key codes (every key
// of the keyboard when empty), each as itself; shift sticky unless asked.
inline std::wstring KeyboardMap(std::vector<int> codes = {}, bool stickyShift = true) {
    if (codes.empty())
        for (const VirtualKeyboardKey& k : g_virtualKeyboardKeys)
            if (k.code != 0)
                codes.push_back(k.code);
    std::wstring map = L"vkeymap { ";
    if (!stickyShift)
        map += L"shifttoggles = off; ";
    for (int code : codes) {
        const wchar_t* name =
            KeyCodeName(VorteluneConnection::CVNInputTarget::TranslateKeyCode(static_cast<uint32_t>(code), 0));
        if (name)
            map += std::wstring(L"k.") + name + L" -> k." + name + L"; ";
    }
    return map + L"}";
}

// The first key with that label; -1 when none has it.
inline int KeyNamed(const char* label) {
    for (int i = 0; i < kVirtualKeyboardKeyCount; ++i)
        if (std::strcmp(g_virtualKeyboardKeys[i].label, label) == 0)
            return i;
    return -1;
}

} // namespace keyboardtest
