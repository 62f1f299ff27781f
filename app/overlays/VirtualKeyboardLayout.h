#pragma once
// The on-screen keyboard's layout: 79 keys on a 1322 x 571 base picture and
// the 15 x 7 grid the controller moves the highlight over. Constant data;
// any thread.

#include <cstddef>

struct VirtualKeyboardKey {
    const char* label; // names the key's nodes
    const char* stem; // picture name of the normal views
    const char* shiftedStem; // of the shifted views
    bool shiftedFromNormal; // the shifted views use the normal folders
    const char* shape; // picture name of the outline
    int code; // the key value sent to the session; 0: not on the grid
    int capsFlag; // 1: caps lock does not apply
    int colourIndex; // into the key colour table
    float x, y; // centre in base-picture pixels, y from the top
};

constexpr int kVirtualKeyboardBaseWidth = 1322;
constexpr int kVirtualKeyboardBaseHeight = 571;
constexpr int kVirtualKeyboardKeyCount = 79;
// Sprite slots per view; the last is never used.
constexpr int kVirtualKeyboardKeySlots = 80;
constexpr int kVirtualKeyboardColumns = 15;
constexpr int kVirtualKeyboardRows = 7;

// Special codes the scene's typing handles itself.
constexpr int kVirtualKeyCapsLock = 141;
constexpr int kVirtualKeyLeftShift = 142;
constexpr int kVirtualKeyRightShift = 143;

extern const VirtualKeyboardKey g_virtualKeyboardKeys[kVirtualKeyboardKeyCount];
// Each cell's key code, row by row; a key spanning several cells stands in
// each of them.
extern const int g_virtualKeyboardGrid[kVirtualKeyboardRows][kVirtualKeyboardColumns];
