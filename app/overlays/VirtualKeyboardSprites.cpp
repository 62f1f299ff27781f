/*
 * Holds the pictures of the on-screen keyboard, its highlighted cell and the search for keys by
 * pointer or direction. The constructor maps grid cells to key indices and hangs one sprite per
 * key and view under a base sprite, so that scaling or sliding the base moves the whole keyboard.
 * Whether a key is disabled is stored only as the black tint of its normal sprite, which
 * highlight, movement and picture updates all consult. CheckJoystickNavigation paces the steps and
 * Move chooses the next cell; neither touches the outlines, so ShowHighlightOutline has to run
 * afterwards for a move to be seen.
 */
#include "app/overlays/VirtualKeyboardSprites.h"

#include "client/native/NativeVN.h"
#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"
#include "log/QVLog.h"

#include <cstdlib>
#include <string>

namespace {

using kite2d::Color3B;

constexpr int C = kVirtualKeyboardColumns, R = kVirtualKeyboardRows;
constexpr int kKeyZOrder = 10;

// Indexed by a key's colour index.
constexpr Color3B kKeyColours[] = {Color3B(0, 0, 0),   Color3B(255, 255, 255), Color3B(0, 0, 255),
                                   Color3B(255, 0, 0), Color3B(0, 255, 0),     Color3B(255, 255, 0)};
// Entry 0 doubles as the mark of a disabled key, so a key given colour index 0 reads as disabled
// even after EnableKey.
constexpr int kColourCount = sizeof(kKeyColours) / sizeof(kKeyColours[0]);

bool ValidKey(int keyIndex) { return keyIndex >= 0 && keyIndex < kVirtualKeyboardKeyCount; }

// The outline is named by the key's shape, so keys of one shape share a picture file. Keys with
// shiftedFromNormal reuse the normal stem as well as the normal folders.
std::string PictureName(const VirtualKeyboardKey& key, VirtualKeyboardSprites::View view) {
    switch (view) {
    case VirtualKeyboardSprites::NORMAL: return std::string("keyboard/active_n_i/") + key.stem + ".png";
    case VirtualKeyboardSprites::NORMAL_PRESSED: return std::string("keyboard/active_n_p/") + key.stem + ".png";
    case VirtualKeyboardSprites::SHIFTED:
        return key.shiftedFromNormal ? std::string("keyboard/active_n_i/") + key.stem + ".png"
                                     : std::string("keyboard/active_s_i/") + key.shiftedStem + ".png";
    case VirtualKeyboardSprites::SHIFTED_PRESSED:
        return key.shiftedFromNormal ? std::string("keyboard/active_n_p/") + key.stem + ".png"
                                     : std::string("keyboard/active_s_p/") + key.shiftedStem + ".png";
    case VirtualKeyboardSprites::OUTLINE: return std::string("keyboard/outline_blue/") + key.shape + ".png";
    case VirtualKeyboardSprites::VIEWS: break;
    }
    return std::string();
}

} // namespace

VirtualKeyboardSprites::VirtualKeyboardSprites(OSATimeProvider* clock) : m_clock(clock ? clock : &m_ownClock) {
    for (int cell = 0; cell < R * C; ++cell) {
        const int code = g_virtualKeyboardGrid[cell / C][cell % C];
        // Cells hold key indices, not codes; -1 marks a cell whose code no key has. When several
        // keys share a code the first one is taken.
        m_grid[cell] = -1;
        for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
            if (g_virtualKeyboardKeys[k].code == code) {
                m_grid[cell] = k;
                break;
            }
    }
    m_base = kite2d::Sprite::create("keyboard/Keyboard_base.png");
    if (!m_base) {
        QVLogLine(ERROR, "Virtual keyboard: no base picture - no keyboard");
        return;
    }
    m_base->retain();
    m_base->setAnchorPoint(kite2d::Vec2(0.5f, 0.5f));
    m_base->setColor(Color3B(255, 255, 255));
    // The key table counts y from the top and the sprites from the bottom. With a picture 571
    // high, a key at y 100 is placed at 471. KeyIndexAt flips by the same texture height, so
    // drawing and hit test agree.
    const float h = m_base->getTexture() ? static_cast<float>(m_base->getTexture()->getPixelsHigh()) : 0.0f;
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k) {
        const VirtualKeyboardKey& key = g_virtualKeyboardKeys[k];
        for (int v = 0; v < VIEWS; ++v) {
            kite2d::Sprite* sprite = kite2d::Sprite::create(PictureName(key, static_cast<View>(v)));
            // The slot is left without a sprite. If the normal view is the one that failed, the
            // key counts as disabled and cannot be hit by a pointer.
            if (!sprite)
                continue; // logged by the engine; the key shows less
            sprite->retain();
            sprite->setAnchorPoint(kite2d::Vec2(0.5f, 0.5f));
            sprite->setPosition(kite2d::Vec2(key.x, h - key.y));
            sprite->setOpacity(255);
            sprite->setVisible(v == NORMAL);
            m_base->addChild(sprite, kKeyZOrder, std::string("key_") + key.label + "_button");
            m_sprites[v][k] = sprite;
        }
    }
}

// Every stored sprite was retained by the constructor, so each is detached from the base and
// released before the base itself is let go.
VirtualKeyboardSprites::~VirtualKeyboardSprites() {
    for (auto& view : m_sprites)
        for (kite2d::Sprite*& sprite : view) {
            if (!sprite)
                continue;
            if (m_base)
                m_base->removeChild(sprite, true);
            sprite->release();
            sprite = nullptr;
        }
    if (m_base)
        m_base->release();
}

kite2d::Sprite* VirtualKeyboardSprites::GetKeySprite(int keyIndex, View view) const {
    if (!ValidKey(keyIndex) || view < 0 || view >= VIEWS)
        return nullptr;
    return m_sprites[view][keyIndex];
}

const VirtualKeyboardKey* VirtualKeyboardSprites::GetKey(int keyIndex) {
    return ValidKey(keyIndex) ? &g_virtualKeyboardKeys[keyIndex] : nullptr;
}

// Tints every view, so that the colour stays the same when the visible view changes. An index out
// of range finds no sprite and does nothing.
void VirtualKeyboardSprites::SetKeyColour(int keyIndex, const Color3B& colour) {
    for (int v = 0; v < VIEWS; ++v)
        if (kite2d::Sprite* sprite = GetKeySprite(keyIndex, static_cast<View>(v)))
            sprite->setColor(colour);
}

void VirtualKeyboardSprites::EnableKey(int keyIndex) {
    const VirtualKeyboardKey* key = GetKey(keyIndex);
    if (!key)
        return;
    const int c = key->colourIndex;
    // A colour index outside the table falls back to entry 1, white.
    SetKeyColour(keyIndex, kKeyColours[c >= 0 && c < kColourCount ? c : 1]);
}

void VirtualKeyboardSprites::DisableKey(int keyIndex) { SetKeyColour(keyIndex, kKeyColours[0]); }

bool VirtualKeyboardSprites::IsKeyDisabled(int keyIndex) const {
    const kite2d::Sprite* normal = GetKeySprite(keyIndex, NORMAL);
    return !normal || normal->getColor() == kKeyColours[0];
}

// Returns -1 when the highlighted cell has no key.
int VirtualKeyboardSprites::GetHighlightedKey() const { return m_grid[m_row * C + m_column]; }

void VirtualKeyboardSprites::SetHighlightedCell(int column, int row) {
    if (column < 0 || column >= C || row < 0 || row >= R)
        return;
    m_column = column;
    m_row = row;
}

// Scans from the top-left cell, row by row, and takes the first enabled key without looking at the
// current highlight. If there is none, the highlight stays and an error is logged.
void VirtualKeyboardSprites::EnsureValidHighlightedKey() {
    for (int cell = 0; cell < R * C; ++cell) {
        const int k = m_grid[cell];
        if (k >= 0 && !IsKeyDisabled(k)) {
            m_column = cell % C;
            m_row = cell / C;
            return;
        }
    }
    QVLogLine(ERROR, "EnsureValidHighlightedKey: Went through all keys, and none were valid. Don't put the keyboard "
                     "in if there are no keys!");
}

void VirtualKeyboardSprites::ShowHighlightOutline() {
    const int highlighted = GetHighlightedKey();
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
        if (kite2d::Sprite* outline = m_sprites[OUTLINE][k])
            outline->setVisible(k == highlighted);
}

void VirtualKeyboardSprites::Recalculate(const kite2d::Size& size) {
    if (!m_base)
        return;
    const float w = size.width, h = size.height;
    m_base->setScaleX(w / kVirtualKeyboardBaseWidth * KEYBOARD_WIDTH_SCALE);
    // Makes a picture of the base height fill half the window. Its centre runs from h / 4 below
    // the bottom edge at slidePosition 0, where it is just out of view, to h / 4 above it at 1.
    // For h 1080 that is a keyboard 540 high with its centre between -270 and 270.
    m_base->setScaleY(h / (2.0f * kVirtualKeyboardBaseHeight));
    m_base->setPosition(kite2d::Vec2(w / 2, slidePosition * h / 2 - h / 4));
}

// Returns the first key whose normal picture covers the point, or -1. Disabled keys are found too,
// so a caller that must not press them has to ask IsKeyDisabled.
int VirtualKeyboardSprites::KeyIndexAt(const kite2d::Vec2& point) const {
    if (!m_base || !m_base->getTexture())
        return -1;
    // Undoes the base's scale and slide, so the test runs in the pixels of the key table.
    const kite2d::Vec2 local = m_base->convertToNodeSpace(point);
    const float h = static_cast<float>(m_base->getTexture()->getPixelsHigh());
    const float px = local.x, py = h - local.y; // from the picture's top
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k) {
        const kite2d::Sprite* normal = m_sprites[NORMAL][k];
        if (!normal || !normal->getTexture())
            continue;
        const int halfW = normal->getTexture()->getPixelsWide() / 2;
        const int halfH = normal->getTexture()->getPixelsHigh() / 2;
        const VirtualKeyboardKey& key = g_virtualKeyboardKeys[k];
        // The bounds are strict: a point exactly on a key's edge does not hit that key.
        if (px > key.x - halfW && px < key.x + halfW && py > key.y - halfH && py < key.y + halfH)
            return k;
    }
    return -1;
}

void VirtualKeyboardSprites::UpdateKeyPictures() {
    const auto show = [this](int k, View view, bool visible) {
        if (kite2d::Sprite* sprite = m_sprites[view][k])
            sprite->setVisible(visible);
    };
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k) {
        // A disabled key keeps whichever view it showed last.
        if (IsKeyDisabled(k))
            continue;
        const VirtualKeyboardKey& key = g_virtualKeyboardKeys[k];
        if (key.code == kVirtualKeyCapsLock || key.code == kVirtualKeyLeftShift || key.code == kVirtualKeyRightShift) {
            // Both shift keys follow the single latch, so they light up together. These keys use
            // only their normal views.
            const bool on = key.code == kVirtualKeyCapsLock ? capsLockOn : shiftLatched;
            show(k, NORMAL_PRESSED, on);
            show(k, NORMAL, !on);
            continue;
        }
        const bool pressed = key.code == pressedKeyCode;
        // With caps lock on, keys whose capsFlag is 1 keep the normal face and the others turn to
        // the shifted one. The four calls below then leave exactly one of the four views visible.
        const bool unshifted = (!capsLockOn && !shiftLatched) || (capsLockOn && key.capsFlag == 1);
        show(k, unshifted ? NORMAL : SHIFTED, !pressed);
        show(k, unshifted ? NORMAL_PRESSED : SHIFTED_PRESSED, pressed);
        show(k, unshifted ? SHIFTED : NORMAL, false);
        show(k, unshifted ? SHIFTED_PRESSED : NORMAL_PRESSED, false);
    }
}

// Without a session no key is enabled, so Move finds no target. The index is not checked here and
// must be a valid key.
bool VirtualKeyboardSprites::Enabled(const VorteluneConnection::NativeVN* native, int keyIndex) const {
    return native && native->GetEnabledVirtualKeyboardKey(static_cast<uint32_t>(g_virtualKeyboardKeys[keyIndex].code));
}

// Lays copies of the grid around the current one so that the highlight wraps at the edges. Up and
// down prefer the smallest column distance and only then the nearest row; left and right do the
// reverse. From column 0, row 0, up looks at row 6 of the tile above, one step away in the same
// column, and takes it if its key is usable. `direction` must be a single bit, and the caller
// keeps the session valid for the whole call.
void VirtualKeyboardSprites::Move(const VorteluneConnection::NativeVN* native, uint32_t direction) {
    const int current = GetHighlightedKey();
    // A highlight on a cell without a key matches no key's code.
    const int currentCode = current >= 0 ? g_virtualKeyboardKeys[current].code : -1;
    const int cc = m_column + C, cr = m_row + R; // the current cell in the middle tile
    bool found = false;
    int bestColumn = 0, bestRow = 0;
    int bestDx = 1000000, bestDy = 1000000, bestTotal = 1000000;
    for (int tileRow = 0; tileRow < 3; ++tileRow)
        for (int tileColumn = 0; tileColumn < 3; ++tileColumn) {
            // Diagonal tiles would only offer cells that wrap both ways at once.
            if (tileRow != 1 && tileColumn != 1)
                continue; // corner tiles
            for (int row = 0; row < R; ++row)
                for (int column = 0; column < C; ++column) {
                    const int k = m_grid[row * C + column];
                    // Cells with the current key's code are passed over; otherwise a step from a
                    // wide key could land on another cell of the same key and seem to do nothing.
                    if (k < 0 || g_virtualKeyboardKeys[k].code == currentCode || IsKeyDisabled(k) ||
                        !Enabled(native, k))
                        continue;
                    const int vc = column + tileColumn * C, vr = row + tileRow * R;
                    const int dx = std::abs(vc - cc), dy = std::abs(vr - cr), total = dx + dy;
                    // Only a strictly better cell replaces the best one, so of two equal cells the
                    // one scanned first wins: the left one for up and down, the upper one for left
                    // and right.
                    bool better = false;
                    switch (direction) {
                    case kUp: better = vr < cr && (dx < bestDx || (dx == bestDx && total < bestTotal)); break;
                    case kDown: better = vr > cr && (dx < bestDx || (dx == bestDx && total < bestTotal)); break;
                    case kLeft: better = vc < cc && (dy < bestDy || (dy == bestDy && total < bestTotal)); break;
                    case kRight: better = vc > cc && (dy < bestDy || (dy == bestDy && total < bestTotal)); break;
                    default: break;
                    }
                    if (better) {
                        found = true;
                        bestColumn = vc;
                        bestRow = vr;
                        bestDx = dx;
                        bestDy = dy;
                        bestTotal = total;
                    }
                }
        }
    if (found) {
        // Folds the tiled position back into the grid: row 14, the first of the tile below,
        // becomes row 0. With no candidate the highlight stays put.
        m_column = bestColumn % C;
        m_row = bestRow % R;
    }
}

void VirtualKeyboardSprites::CheckJoystickNavigation(const VorteluneConnection::NativeVN* native) {
    const uint32_t now = m_clock->GetTimeMS();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32.
    if (static_cast<uint32_t>(now - m_lastNavigationTime) <= kNavigationIntervalMs)
        return;
    // Stamped even when no direction is held, so a new press can wait for the rest of the interval
    // before its first step. A held direction repeats once the interval has passed.
    m_lastNavigationTime = now;
    // One step per interval, in this order of preference: with up and left both held, only up is
    // taken.
    for (uint32_t bit : {kUp, kDown, kLeft, kRight})
        if (inputBits & bit) {
            Move(native, bit);
            return;
        }
}
