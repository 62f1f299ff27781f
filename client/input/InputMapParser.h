#pragma once
// The input-map language: a short text written by the service for each game
// that says how the keyboard, gamepads, touch screen and mouse drive the
// game's controls. Blocks, each with an optional "version <op> N ?" and
// "pN:" prefix, in any order and number:
//   vj { damping = 4.5; ... }          virtual-joystick settings
//   swipe { tapandhold = true; ... }   pointer settings
//   map { k.A -> j1.b1 + k.A; auto A-Z; cycle k.PAGEUP, k.PAGEDOWN -> [...]; }
//   vkeymap { k.A -> k.A; }            virtual-keyboard mapping (keys only)
// Keywords and key names ignore ASCII case; white space and /* comments */
// may stand between any two tokens.
//
// Pure: no state beyond the map passed in; any thread (the input target
// parses on its owner's thread). Errors are logged and returned as text;
// nothing is thrown.

#include "client/input/InputMap.h"

#include <string>

// The language version this parser implements, for "version" prefixes.
constexpr int INPUT_MAP_PARSER_VERSION = 2;

// Parses `text` for `player` (0..3; "pN:" prefixes select N - 1) into `map`.
// The game mappings start again from the identity mappings, the
// virtual-keyboard mappings and the delay and cycle lists from empty; the
// settings of a block the text lacks keep their values from an earlier
// parse (the constructor's defaults at first).
//
// recover false (strict): the first error stops parsing; returns false with
// the error text, which ends in " at position N" (1-based), in `error`. The
// map keeps what was applied before the error.
// recover true: a faulty directive is dropped (parsing resumes at the next
// ';' or '}') and its block still applies; returns true with `error` empty.
// The text ends at its first NUL.
bool ParseInputSpecs(const std::wstring& text, InputMap& map, std::wstring& error, bool recover, int player);
