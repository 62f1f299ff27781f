#pragma once
// VirtualKeyboardSprites: the on-screen PC keyboard's picture and its
// navigation model. One base picture with five sprites per key (normal,
// normal pressed, shifted, shifted pressed, highlight outline), the 15 x 7
// grid the controller moves the highlight over, key colouring to show which
// keys the game takes (black: disabled), and the choice of the next key for
// a direction. The scene shows it, slides it, writes its input bits and
// sends the key presses; the fields it shares with the scene are public.
//
// Kite thread only. The scene calls CheckJoystickNavigation and Move under
// its "Native" lock, since they ask the session which keys are enabled.
// A missing picture leaves its sprite out; such keys, the unused last slot
// and grid cells without a key are skipped by every operation.

#include "app/overlays/VirtualKeyboardLayout.h"
#include "kite/base/Color.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "osa/OSATimeProvider.h"

#include <cstdint>

namespace kite2d {
class Sprite;
}

namespace VorteluneConnection {
class NativeVN;
}

class VirtualKeyboardSprites {
public:
    enum View { NORMAL, NORMAL_PRESSED, SHIFTED, SHIFTED_PRESSED, OUTLINE, VIEWS };
    // Direction bits of the controller, and its press bit.
    static constexpr uint32_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kPress = 0x10;
    // Moves closer together than this many ms count as one.
    static constexpr uint32_t kNavigationIntervalMs = 50;

    static constexpr float KEYBOARD_WIDTH_SCALE = 0.85f; // of the screen width
    static constexpr float KEYBOARD_ONSCREEN = 1.0f;
    static constexpr float KEYBOARD_OFFSCREEN = 0.0f;

    // Builds the base and the key sprites (the pictures under "keyboard/").
    // clock: navigation times (not owned, outlives the object); null means
    // the accurate millisecond clock.
    explicit VirtualKeyboardSprites(OSATimeProvider* clock = nullptr);
    // Removes every key sprite from the base, releases them and the base.
    ~VirtualKeyboardSprites();
    VirtualKeyboardSprites(const VirtualKeyboardSprites&) = delete;
    VirtualKeyboardSprites& operator=(const VirtualKeyboardSprites&) = delete;

    // Null when the base picture could not be loaded (then no key exists).
    kite2d::Sprite* GetBase() const { return m_base; }
    // A key's sprite of one view; null for a missing picture, an index
    // outside 0..78 or a view outside VIEWS.
    kite2d::Sprite* GetKeySprite(int keyIndex, View view) const;
    // The layout record of a key; null outside 0..78.
    static const VirtualKeyboardKey* GetKey(int keyIndex);

    // All five sprites of the key.
    void SetKeyColour(int keyIndex, const kite2d::Color3B& colour);
    // From the colour table by the key's colour index / black.
    void EnableKey(int keyIndex);
    void DisableKey(int keyIndex);
    // Black, or no normal picture, or no such key.
    bool IsKeyDisabled(int keyIndex) const;

    // The key index in the highlighted cell (-1 when the cell has none).
    int GetHighlightedKey() const;
    // Puts the highlight on a cell; a cell outside the grid is refused.
    void SetHighlightedCell(int column, int row);
    int GetHighlightColumn() const { return m_column; }
    int GetHighlightRow() const { return m_row; }
    // Moves the highlight to the first cell, row by row, whose key is not
    // disabled; logs and leaves it when none is.
    void EnsureValidHighlightedKey();
    // Shows the outline of the highlighted key only.
    void ShowHighlightOutline();

    // The first key (index 0..78) whose normal picture's rectangle (its
    // centre plus or minus half its pixel size, halves truncated, edges
    // excluded) holds `point`, a world point (window pixels, origin bottom
    // left) taken into the base where it is now, also while it slides; -1
    // for none. Disabled keys are answered too: pressing them is refused
    // by the caller.
    int KeyIndexAt(const kite2d::Vec2& point) const;
    // Shows each enabled key's picture for the caps lock, the shift latch
    // and the pressed key code: the caps lock and shift keys pressed while
    // on; any other key unshifted while neither is on, or while caps lock
    // is on and does not apply to it (caps flag 1), else shifted; pressed
    // while its code is the pressed one.
    void UpdateKeyPictures();

    // Scales the base to KEYBOARD_WIDTH_SCALE of the width and half the
    // height of `size` and places it by the slide position: below the
    // screen at 0, resting on the bottom edge at 1.
    void Recalculate(const kite2d::Size& size);

    // Moves the highlight one step in a direction bit, wrapping around the
    // edges, to the nearest key the session enables (none: it stays).
    void Move(const VorteluneConnection::NativeVN* native, uint32_t direction);
    // At most once per kNavigationIntervalMs: Move by the first direction
    // bit of this frame's bits (up, down, left, right).
    void CheckJoystickNavigation(const VorteluneConnection::NativeVN* native);

    // Shared with the scene.
    float slidePosition = KEYBOARD_OFFSCREEN; // 0 hidden .. 1 shown
    float slideTarget = KEYBOARD_OFFSCREEN;
    uint32_t inputBits = 0; // this frame's controller bits
    uint32_t lastInputBits = 0;
    bool capsLockOn = false;
    bool shiftLatched = false;
    int pressedKeyCode = -1; // -1: none

private:
    bool Enabled(const VorteluneConnection::NativeVN* native, int keyIndex) const;

    OSATimeProvider* m_clock;
    OSAAccurateTimeProvider m_ownClock;
    kite2d::Sprite* m_base = nullptr; // retained
    kite2d::Sprite* m_sprites[VIEWS][kVirtualKeyboardKeySlots] = {}; // retained, children of the base
    int m_grid[kVirtualKeyboardRows * kVirtualKeyboardColumns]; // key index, -1 for none
    uint32_t m_lastNavigationTime = 0;
    int m_column = 0, m_row = 0;
};
