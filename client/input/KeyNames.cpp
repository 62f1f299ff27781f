#include "client/input/KeyNames.h"

namespace {

// For the compile-time checks of the order the lookup relies on.
constexpr int CompareNames(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

} // namespace

constexpr KeyNameRow g_keyNameTable[KEY_NAME_ROWS + 1] = {
    {QVK_NONE, L"NONE"},
    {QVK_Z, L"Z"},
    {QVK_Y, L"Y"},
    {QVK_X, L"X"},
    {QVK_W, L"W"},
    {QVK_V, L"V"},
    {QVK_UP, L"UP"},
    {QVK_U, L"U"},
    {QVK_TAB, L"TAB"},
    {QVK_T, L"T"},
    {QVK_SPACE, L"SPACE"},
    {QVK_SLASH, L"SLASH"},
    {QVK_SEMICOLON, L"SEMICOLON"},
    {QVK_SCROLLLOCK, L"SCROLLLOCK"},
    {QVK_S, L"S"},
    {QVK_RSHIFT, L"RSHIFT"},
    {QVK_RIGHTALT, L"RIGHTALT"},
    {QVK_RIGHT, L"RIGHT"},
    {QVK_RCONTROL, L"RCONTROL"},
    {QVK_RBRACKET, L"RBRACKET"},
    {QVK_R, L"R"},
    {QVK_QUOTE, L"QUOTE"},
    {QVK_Q, L"Q"},
    {QVK_PRTSCR, L"PRTSCR"},
    {QVK_PLUS, L"PLUS"},
    {QVK_PERIOD, L"PERIOD"},
    {QVK_PAUSE, L"PAUSE"},
    {QVK_PAGEUP, L"PAGEUP"},
    {QVK_PAGEDOWN, L"PAGEDOWN"},
    {QVK_P, L"P"},
    {QVK_O, L"O"},
    {QVK_NUMPADPLUS, L"NUMPADPLUS"},
    {QVK_NUMPADPERIOD, L"NUMPADPERIOD"},
    {QVK_NUMPADMUL, L"NUMPADMUL"},
    {QVK_NUMPADMINUS, L"NUMPADMINUS"},
    {QVK_NUMPADENTER, L"NUMPADENTER"},
    {QVK_NUMPADDIV, L"NUMPADDIV"},
    {QVK_NUMPAD9, L"NUMPAD9"},
    {QVK_NUMPAD8, L"NUMPAD8"},
    {QVK_NUMPAD7, L"NUMPAD7"},
    {QVK_NUMPAD6, L"NUMPAD6"},
    {QVK_NUMPAD5, L"NUMPAD5"},
    {QVK_NUMPAD4, L"NUMPAD4"},
    {QVK_NUMPAD3, L"NUMPAD3"},
    {QVK_NUMPAD2, L"NUMPAD2"},
    {QVK_NUMPAD1, L"NUMPAD1"},
    {QVK_NUMPAD0, L"NUMPAD0"},
    {QVK_NUMLOCK, L"NUMLOCK"},
    {QVK_N, L"N"},
    {QVK_MINUS, L"MINUS"},
    {QVK_M, L"M"},
    {QVK_LSHIFT, L"LSHIFT"},
    {QVK_LEFTALT, L"LEFTALT"},
    {QVK_LEFT, L"LEFT"},
    {QVK_LCONTROL, L"LCONTROL"},
    {QVK_LBRACKET, L"LBRACKET"},
    {QVK_L, L"L"},
    {QVK_K, L"K"},
    {QVK_J, L"J"},
    {QVK_INSERT, L"INSERT"},
    {QVK_I, L"I"},
    {QVK_HOME, L"HOME"},
    {QVK_HASH, L"HASH"},
    {QVK_H, L"H"},
    {QVK_G, L"G"},
    {QVK_F9, L"F9"},
    {QVK_F8, L"F8"},
    {QVK_F7, L"F7"},
    {QVK_F6, L"F6"},
    {QVK_F5, L"F5"},
    {QVK_F4, L"F4"},
    {QVK_F3, L"F3"},
    {QVK_F2, L"F2"},
    {QVK_F15, L"F15"},
    {QVK_F14, L"F14"},
    {QVK_F13, L"F13"},
    {QVK_F12, L"F12"},
    {QVK_F11, L"F11"},
    {QVK_F10, L"F10"},
    {QVK_F1, L"F1"},
    {QVK_F, L"F"},
    {QVK_ESCAPE, L"ESCAPE"},
    {QVK_ESCAPE, L"ESC"},
    {QVK_EQUALS, L"EQUALS"},
    {QVK_ENTER, L"ENTER"},
    {QVK_END, L"END"},
    {QVK_E, L"E"},
    {QVK_DOWN, L"DOWN"},
    {QVK_DELETE, L"DELETE"},
    {QVK_D, L"D"},
    {QVK_COMMA, L"COMMA"},
    {QVK_CAPSLOCK, L"CAPSLOCK"},
    {QVK_C, L"C"},
    {QVK_BREAK, L"BREAK"},
    {QVK_BACKSPACE, L"BACKSPACE"},
    {QVK_BACKSLASH, L"BACKSLASH"},
    {QVK_BACKQUOTE, L"BACKQUOTE"},
    {QVK_B, L"B"},
    {QVK_A, L"A"},
    {QVK_9, L"9"},
    {QVK_8, L"8"},
    {QVK_7, L"7"},
    {QVK_6, L"6"},
    {QVK_5, L"5"},
    {QVK_4, L"4"},
    {QVK_3, L"3"},
    {QVK_2, L"2"},
    {QVK_1, L"1"},
    {QVK_0, L"0"},
    {0xFFFFFFFFu, nullptr},
};

namespace {

static_assert(g_keyNameTable[KEY_NAME_ROWS].name == nullptr && g_keyNameTable[KEY_NAME_ROWS - 1].name != nullptr,
              "109 named rows, then the closing row");

constexpr bool RowsInReverseOrder() {
    for (size_t i = 2; i < KEY_NAME_ROWS; ++i)
        if (CompareNames(g_keyNameTable[i - 1].name, g_keyNameTable[i].name) <= 0)
            return false;
    return g_keyNameTable[0].code == QVK_NONE;
}
static_assert(RowsInReverseOrder(), "key names after NONE must stand in strictly reverse alphabetical order");

constexpr bool EveryCodeNamed() {
    for (int32_t code = 0; code < QV_KEY_CODE_COUNT; ++code) {
        bool found = false;
        for (size_t i = 0; i < KEY_NAME_ROWS; ++i)
            found = found || g_keyNameTable[i].code == static_cast<uint32_t>(code);
        if (!found)
            return false;
    }
    return true;
}
static_assert(EveryCodeNamed(), "every key code needs a name");

} // namespace

int32_t MatchKeyName(const wchar_t* text, size_t* length) {
    for (const KeyNameRow* row = g_keyNameTable; row->name; ++row) {
        size_t n = 0;
        while (row->name[n] && text[n] && FoldAsciiCase(text[n]) == FoldAsciiCase(row->name[n]))
            ++n;
        if (!row->name[n]) {
            *length = n;
            return static_cast<int32_t>(row->code);
        }
    }
    *length = 0;
    return -1;
}

const wchar_t* KeyCodeName(int32_t code) {
    if (code < 0 || code >= QV_KEY_CODE_COUNT)
        return nullptr;
    // ESCAPE stands before ESC, so the first row found is the long name.
    for (const KeyNameRow* row = g_keyNameTable; row->name; ++row)
        if (row->code == static_cast<uint32_t>(code))
            return row->name;
    return nullptr;
}
