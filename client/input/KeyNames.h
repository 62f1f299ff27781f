#pragma once
// The key-name table of the input-map language: every eQVKeyCode under the
// name the maps use ("ESCAPE" and "ESC" both name code 1). Row 0 is NONE;
// the other 108 rows stand in reverse alphabetical order, so that where one
// name begins with another the longer comes first (F15..F10 before F1,
// ESCAPE before ESC, RSHIFT and RIGHT before R): the first row whose name
// the text begins with is the longest name that matches.
// Read-only data and pure functions; any thread.

#include "engine/QVKeyCode.h"

#include <cstddef>
#include <cstdint>

struct KeyNameRow {
    uint32_t code; // an eQVKeyCode; 0xFFFFFFFF in the closing row
    const wchar_t* name; // upper case; null in the closing row
};

// 109 rows and the closing sentinel row.
constexpr size_t KEY_NAME_ROWS = 109;
extern const KeyNameRow g_keyNameTable[KEY_NAME_ROWS + 1];

// The first row whose name `text` begins with, ASCII letters compared in
// either case; its name's length in *length. -1 (and *length 0) when none
// does. `text` is NUL-terminated and read no further than its NUL.
int32_t MatchKeyName(const wchar_t* text, size_t* length);

// The code's first name in the table ("ESCAPE" for 1); null for a code that
// is not a key.
const wchar_t* KeyCodeName(int32_t code);

// ASCII-only case folding of one wide character: 'A'-'Z' become 'a'-'z',
// every other value (Unicode letters included) is left as it is.
constexpr wchar_t FoldAsciiCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }
