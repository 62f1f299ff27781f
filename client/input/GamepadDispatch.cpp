// CVNInputTarget: the gamepad pipeline. The server's control style decides
// whether sticks and d-pad reach the game as analogue axes, as a digital
// joystick or as a mouse cursor; buttons are submitted in every style.
// Runs on the polling thread (or under the polling lock's write side).
#include "client/input/InputTarget.h"

#include "client/input/ControlStyles.h"
#include "client/input/InputItem.h"
#include "log/QVLog.h"

#include <cmath>

using namespace inputitem;

namespace VorteluneConnection {

namespace {

// The four direction bits of a joystick word, without any button.
constexpr uint32_t kDirections = QV_JOYSTICK_UP | QV_JOYSTICK_DOWN | QV_JOYSTICK_LEFT | QV_JOYSTICK_RIGHT;
// Directions and buttons 1-8 (bits 4-11 of the engine's joystick word).
constexpr uint32_t kDigitalMask = 0xFFF;
// The button bits alone, for styles in which directions do not go to the server as switches.
constexpr uint32_t kButtonsMask = 0xFF0;

} // namespace

// Turns a style into the routes the sticks take. Style 1 is digital, or analogue when the map
// forces it; style 6 is both whatever the map says; style 3 only moves the cursor; style 11 moves
// the cursor and is digital or analogue besides. Style 0 is in none of the sets, so all three stay
// false.
CVNInputTarget::StyleCaps CVNInputTarget::CapabilitiesOf(unsigned style, bool forceAnalogue) {
    StyleCaps caps;
    const bool digitalCapable = DIGITAL_CAPABLE_STYLES.Has(style);
    caps.analogue = ANALOGUE_JOYSTICK_STYLES.Has(style) || (digitalCapable && forceAnalogue);
    caps.digital = DIGITAL_JOYSTICK_STYLES.Has(style) || (digitalCapable && !forceAnalogue);
    caps.joyTrack = JOYSTICK_AS_MOUSE_STYLES.Has(style);
    return caps;
}

void CVNInputTarget::DecomposeGamepadStick(int x, int y, int deadzone, bool diagonals, bool& left, bool& right,
                                           bool& up, bool& down) {
    left = right = up = down = false;
    if (std::hypot(static_cast<double>(x), static_cast<double>(y)) <= deadzone)
        return;
    // 0 right, 0.5 up, 1 left, 1.5 down.
    double c = std::atan2(static_cast<double>(y), static_cast<double>(x)) / M_PI;
    // atan2 gives -1 to 1 after the division, so the lower half is moved up by a full turn:
    // straight down goes from -0.5 to 1.5.
    if (c < 0)
        c += 2.0;
    // Eight sectors, each 0.25 wide and centred on its direction. Right straddles the point where
    // the angle wraps, so it is tested at both ends.
    if (diagonals) {
        if (c < 0.125)
            right = true;
        else if (c < 0.375)
            up = right = true;
        else if (c < 0.625)
            up = true;
        else if (c < 0.875)
            up = left = true;
        else if (c < 1.125)
            left = true;
        else if (c < 1.375)
            left = down = true;
        else if (c < 1.625)
            down = true;
        else if (c < 1.875)
            down = right = true;
        else
            right = true;
    } else {
        // Four sectors, each 0.5 wide, so exactly one direction is set.
        if (c < 0.25)
            right = true;
        else if (c < 0.75)
            up = true;
        else if (c < 1.25)
            left = true;
        else if (c < 1.75)
            down = true;
        else
            right = true;
    }
}

// Packs the directions into joystick word bits, ready to be merged with the d-pad's. Opposite
// directions are never set together.
uint32_t CVNInputTarget::ConvertGamepadStickToDPad(int x, int y, int deadzone, bool diagonals) {
    bool left, right, up, down;
    DecomposeGamepadStick(x, y, deadzone, diagonals, left, right, up, down);
    uint32_t bits = 0;
    if (up)
        bits |= QV_JOYSTICK_UP;
    if (down)
        bits |= QV_JOYSTICK_DOWN;
    if (left)
        bits |= QV_JOYSTICK_LEFT;
    if (right)
        bits |= QV_JOYSTICK_RIGHT;
    return bits;
}

// Works on one axis, so its dead zone is a band and not the circle used for directions. The scale
// stretches only the part beyond the dead zone, and the result starts at the dead zone's edge, not
// at zero. For example value 20000, dead zone 8000 and scale 1.5 give 12000 * 1.5 + 8000 = 26000,
// which is about 0.79.
float CVNInputTarget::ConvertVLInputToQVAnalogue(int value, int deadzone, float scale) {
    if (-deadzone < value && value < deadzone)
        return 0.0f;
    float r =
        (static_cast<float>(std::abs(value)) - static_cast<float>(deadzone)) * scale + static_cast<float>(deadzone);
    // Caps large scales, and also -32768, whose magnitude is one more than 32767.
    if (r > 32767.0f)
        r = 32767.0f;
    if (value < 0)
        r = -r;
    return r / 32767.0f;
}

float CVNInputTarget::ConvertVLInputToQVTrigger(int value) {
    ScaleAbsoluteRange(value, 0, 255);
    return static_cast<float>(value) / 32767.0f;
}

int CVNInputTarget::ConvertQVFloatToAnalogue(float value) {
    // NaN fails both comparisons below, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(value))
        return 0;
    if (value > 1.0f)
        return 32767;
    if (value < -1.0f)
        return -32768;
    // Truncates toward zero: 0.5 becomes 16383. Exactly -1 becomes -32767; -32768 comes only from
    // values below -1.
    return static_cast<int>(value * 32767.0f);
}

// Sends one source event for each bit set in bits, which the caller has already reduced to the
// switches that changed. Bits 0 to 3 follow the order of kDirectionSignals and bits 4 to 11 are
// buttons 0 to 7, so 0x110 sends buttons 0 and 4.
void CVNInputTarget::DispatchDigitalJoystick(int player, int joystick, uint32_t bits, bool pressed) {
    static const uint32_t kDirectionSignals[4] = {JOY_UP, JOY_DOWN, JOY_LEFT, JOY_RIGHT};
    for (int d = 0; d < 4; ++d) {
        if (!(bits & (1u << d)))
            continue;
        QVLogTiming(LOG_CONTROL_TRACE, "Dispatching player %d joystick switch %d state %d", player,
                    static_cast<int>(kDirectionSignals[d]), pressed ? 1 : 0);
        DispatchSource(player, Joystick(joystick, kDirectionSignals[d]), pressed ? 1.0f : 0.0f, true);
    }
    for (uint32_t button = 0; button < 8; ++button) {
        if (!(bits & (16u << button)))
            continue;
        QVLogTiming(LOG_CONTROL_TRACE, "Dispatching player %d joystick switch %d state %d", player,
                    static_cast<int>(button), pressed ? 1 : 0);
        DispatchSource(player, Joystick(joystick, button), pressed ? 1.0f : 0.0f, true);
    }
}

void CVNInputTarget::DispatchPseudoButton(int player, bool& state, uint32_t button, bool pressed) {
    // The remembered state filters repeats: a switch held over many polls is dispatched once when
    // pressed and once when let go.
    if (state == pressed)
        return;
    state = pressed;
    DispatchSource(player, Joystick(0, button), pressed ? 1.0f : 0.0f, true);
}

// Treats a stick as four buttons. Both states and buttons must be in the order left, right, up,
// down. The player index is used unchecked, so the caller must have tested it.
void CVNInputTarget::DispatchGamepadStickAsPseudoButtons(int player, int x, int y, int deadzone, bool diagonals,
                                                         bool* states, const uint32_t* buttons) {
    bool dir[4];
    DecomposeGamepadStick(x, y, deadzone, diagonals, dir[0], dir[1], dir[2], dir[3]);
    const uint32_t fire = m_players[player]->fireMask.load();
    for (int i = 0; i < 4; ++i) {
        // Bit n-1 of the fire mask stands for button n. It is merged with the stick, so a stick at
        // rest does not release a button still held on screen.
        const bool pressed = dir[i] || (fire & (1u << (buttons[i] - 1))) != 0;
        DispatchPseudoButton(player, states[i], buttons[i], pressed);
    }
}

// Handles one poll of one pad. The raw switches are gathered into two words, their changes go
// through the player's map, and the mapped words are then compared with what was last submitted.
// The steps depend on this order: the mapped words must be read again after step 6 to include this
// poll's changes.
void CVNInputTarget::DispatchGamepadState(int player, const VLINPUT_GAMEPAD& g) {
    if (player < 0 || player >= kPlayers)
        return;
    PlayerInfo& info = *m_players[player];
    const InputMap& map = info.map;
    const unsigned style = GetControlStyle();
    const StyleCaps caps = CapabilitiesOf(style, map.forceanalogue);
    if (caps.analogue || caps.digital)
        QVLogLine(TRACE, "inputSetup.iControlStyle %d Ajoy: %c, Djoy: %c, JoyTrack: %c, forceAnalogue %d",
                  static_cast<int>(style), caps.analogue ? 'Y' : 'n', caps.digital ? 'Y' : 'n',
                  caps.joyTrack ? 'Y' : 'n', map.forceanalogue ? 1 : 0);
    const uint32_t fire = info.fireMask.load();

    // 1. The d-pad and the buttons as joystick 1; START and BACK are the
    // poll's.
    uint32_t word[2];
    // Bits 0-3 stay the d-pad, wButtons bits 12-15 move to 4-7, bits 8-9 stay, and bits 6-7 move
    // to 10-11. So 0x1000 becomes 0x010 and 0x0040 becomes 0x400. Bits 4 and 5 are left out.
    word[0] = (g.wButtons & 0xFu) | (((g.wButtons >> 12) & 0xFu) << 4) | (((g.wButtons >> 8) & 0x3u) << 8) |
              (((g.wButtons >> 6) & 0x3u) << 10);
    word[1] = 0;

    // 2. Sticks and triggers as switches, unless they go as analogue axes.
    if (!caps.analogue) {
        // With a separated pad the sticks get buttons of their own and the d-pad keeps the
        // directions to itself. Otherwise the left stick joins the d-pad in word 0 and the right
        // stick fills word 1, except in cursor styles, where the stick must not press directions
        // too.
        if (map.separatedpad) {
            static const uint32_t kLeftButtons[4] = {JOY_LSTICK_LEFT, JOY_LSTICK_LEFT + 1, JOY_LSTICK_LEFT + 2,
                                                     JOY_LSTICK_LEFT + 3};
            static const uint32_t kRightButtons[4] = {JOY_RSTICK_LEFT, JOY_RSTICK_LEFT + 1, JOY_RSTICK_LEFT + 2,
                                                      JOY_RSTICK_LEFT + 3};
            // stickButtons holds the left stick's four states first, then the right stick's from
            // index 4.
            DispatchGamepadStickAsPseudoButtons(player, g.sThumbLX, g.sThumbLY, kLeftStickDeadzone, map.diagonals,
                                                &info.stickButtons[0], kLeftButtons);
            DispatchGamepadStickAsPseudoButtons(player, g.sThumbRX, g.sThumbRY, kRightStickDeadzone, map.diagonals,
                                                &info.stickButtons[4], kRightButtons);
        } else if (!caps.joyTrack) {
            word[0] |= ConvertGamepadStickToDPad(g.sThumbLX, g.sThumbLY, kLeftStickDeadzone, map.diagonals);
            word[1] = ConvertGamepadStickToDPad(g.sThumbRX, g.sThumbRY, kRightStickDeadzone, map.diagonals);
        }
        if (map.separatetriggers) {
            const bool left = g.bLeftTrigger > kTriggerThreshold || (fire & (1u << (JOY_TRIGGER_LEFT - 1))) != 0;
            const bool right = g.bRightTrigger > kTriggerThreshold || (fire & (1u << (JOY_TRIGGER_RIGHT - 1))) != 0;
            DispatchPseudoButton(player, info.triggerButtons[0], JOY_TRIGGER_LEFT, left);
            DispatchPseudoButton(player, info.triggerButtons[1], JOY_TRIGGER_RIGHT, right);
        } else {
            // Without separate triggers, each one shares the bit of a shoulder button, so either
            // control holds the same switch.
            if (g.bLeftTrigger > kTriggerThreshold)
                word[0] |= 0x100;
            if (g.bRightTrigger > kTriggerThreshold)
                word[0] |= 0x200;
        }
    }

    // 3. On-screen fire buttons 1-8 hold buttons a, b, x, y, the shoulders
    // and the stick presses.
    const bool horizontal = (word[0] & (QV_JOYSTICK_LEFT | QV_JOYSTICK_RIGHT)) != 0;
    word[0] |= (fire & 0xFFu) << 4;
    // The d-pad and the stick can together give a diagonal that neither was allowed alone.
    // Horizontal wins: left with up, 0x5, becomes 0x4.
    if (horizontal && !map.diagonals)
        word[0] &= ~static_cast<uint32_t>(QV_JOYSTICK_UP | QV_JOYSTICK_DOWN);
    // With sticky keys the last direction stays held when none is pressed. It carries itself on
    // from poll to poll through previousWords until another direction replaces it.
    if (map.stickykeys && !(word[0] & kDirections))
        word[0] |= info.previousWords[0] & kDirections;

    // 4. Analogue values.
    const uint32_t mapped0 = info.mappedWords[0].load();
    // Cursor styles need the stick values as well, because step 5 moves the cursor by them.
    if (caps.analogue || caps.joyTrack) {
        const float xs = map.analoguexscale;
        const float ys = map.analogueyscale;
        float v[6];
        v[0] = ConvertVLInputToQVAnalogue(g.sThumbLX, kLeftStickDeadzone, xs);
        if (map.flipanaloguex)
            v[0] = -v[0];
        v[1] = ConvertVLInputToQVAnalogue(g.sThumbLY, kLeftStickDeadzone, ys);
        if (map.flipanaloguey)
            v[1] = -v[1];
        v[2] = ConvertVLInputToQVAnalogue(g.sThumbRX, kRightStickDeadzone, xs);
        v[3] = ConvertVLInputToQVAnalogue(g.sThumbRY, kRightStickDeadzone, ys);
        v[4] = ConvertVLInputToQVTrigger(g.bLeftTrigger) * xs;
        v[5] = ConvertVLInputToQVTrigger(g.bRightTrigger) * ys;
        // Only when directions have no other way to the game; a digital or cursor style already
        // uses them. mapped0 was read before step 6, so a direction pressed in this poll takes
        // effect here on the next one.
        if (!caps.digital && !caps.joyTrack) {
            // A held digital direction drives the left stick fully.
            const float fullX = (xs * 24918.0f + static_cast<float>(kLeftStickDeadzone)) / 32767.0f;
            const float fullY = (ys * 24918.0f + static_cast<float>(kLeftStickDeadzone)) / 32767.0f;
            // Replaces the stick's value instead of adding to it. Left is tested before right, and
            // up before down, so the first wins if both are held. The flip is applied again
            // because v[0] and v[1] were flipped before being overwritten.
            if (mapped0 & QV_JOYSTICK_LEFT)
                v[0] = map.flipanaloguex ? fullX : -fullX;
            else if (mapped0 & QV_JOYSTICK_RIGHT)
                v[0] = map.flipanaloguex ? -fullX : fullX;
            if (mapped0 & QV_JOYSTICK_UP)
                v[1] = map.flipanaloguey ? -fullY : fullY;
            else if (mapped0 & QV_JOYSTICK_DOWN)
                v[1] = map.flipanaloguey ? fullY : -fullY;
        }
        if (caps.analogue) {
            // As sources, so the map may send an axis elsewhere (the
            // identity map sends each to its own axis at scale 1).
            for (uint32_t axis = 0; axis < AXIS_COUNT; ++axis)
                DispatchSource(player, Analogue(axis, SCALE_ONE), v[axis], false);
        } else {
            // Past the map: only the left stick is stored, for step 5 to read.
            CritSectScope scope(&info.analogueLock);
            info.analogue[0] = v[0];
            info.analogue[1] = v[1];
        }
    }

    // 5. The stick moves a mouse cursor, the mapped directions nudge it.
    if (caps.joyTrack) {
        const uint32_t width = m_frameWidth.load();
        const uint32_t height = m_frameHeight.load();
        // Half a pixel as a fraction of the picture, the unit of the cursor position: a width of
        // 1280 gives about 0.00039. A size of zero gets a fixed step, which avoids dividing by
        // zero.
        const float fx = width ? 0.5f / static_cast<float>(width) : 0.005f;
        const float fy = height ? 0.5f / static_cast<float>(height) : 0.005f;
        float left = 0, right = 0, up = 0, down = 0;
        // In a digital style the directions reach the game as switches, so they do not move the
        // cursor as well.
        if (!caps.digital) {
            left = (mapped0 & QV_JOYSTICK_LEFT) ? fx : 0.0f;
            right = (mapped0 & QV_JOYSTICK_RIGHT) ? fx : 0.0f;
            up = (mapped0 & QV_JOYSTICK_UP) ? fy : 0.0f;
            down = (mapped0 & QV_JOYSTICK_DOWN) ? fy : 0.0f;
        }
        float ax, ay;
        {
            // Copied out so that analogueLock is released before mouseLock is taken; the two are
            // not held together here.
            CritSectScope scope(&info.analogueLock);
            ax = info.analogue[0];
            ay = info.analogue[1];
        }
        float x, y;
        {
            CritSectScope scope(&info.mouseLock);
            // Cubing keeps the sign and gives fine control near the centre: half deflection moves
            // an eighth of a full step. A held direction adds half a step. In the next line the
            // stick's y is subtracted, because up is positive on the stick while the cursor's y
            // grows downwards.
            info.cursorX += fx * ax * ax * ax + (right - left) * 0.5f;
            info.cursorY += (down - up) * 0.5f - fy * ay * ay * ay;
            // The cursor stays on the picture: pushed past an edge it would
            // take as long to come back.
            info.cursorX = std::fmin(1.0f, std::fmax(0.0f, info.cursorX));
            info.cursorY = std::fmin(1.0f, std::fmax(0.0f, info.cursorY));
            x = info.cursorX;
            y = info.cursorY;
        }
        // Word bits 4 and 5, the first two buttons after mapping, become mouse button bits 0 and
        // 1.
        const uint32_t buttons = ((mapped0 >> 4) & 1u) | (((mapped0 >> 5) & 1u) << 1);
        *info.cursorTrack = TouchTrack();
        ProcessMouseInput(player, false, buttons, true, 1, x, y, info.cursorTrack);
    }

    // 6. Changes of the digital words go through the map.
    for (int j = 0; j < 2; ++j) {
        const uint32_t previous = info.previousWords[j];
        // Splits the change into presses and releases. With previous 0x11 and word 0x12, set is
        // 0x02 and cleared is 0x01; the press is dispatched before the release.
        const uint32_t set = word[j] & ~previous;
        const uint32_t cleared = previous & ~word[j];
        if (set)
            DispatchDigitalJoystick(player, j, set, true);
        if (cleared)
            DispatchDigitalJoystick(player, j, cleared, false);
        info.previousWords[j] = word[j];
    }

    // 7. Analogue axes, only when they changed.
    if (caps.analogue) {
        float values[6];
        {
            // Read back from info and not from v, since the map may have sent an axis elsewhere.
            // The copy lets the submits below run without the lock.
            CritSectScope scope(&info.analogueLock);
            for (int a = 0; a < 6; ++a)
                values[a] = info.analogue[a];
        }
        for (int k = 0; k < 3; ++k) {
            // The values go in pairs: left stick, right stick, triggers. A change in either half
            // sends both, and comparing the converted integers drops changes too small to alter
            // them.
            const int x = ConvertQVFloatToAnalogue(values[2 * k]);
            const int y = ConvertQVFloatToAnalogue(values[2 * k + 1]);
            if (x == info.lastAnalogue[2 * k] && y == info.lastAnalogue[2 * k + 1])
                continue;
            LockedSubmitAnalogue(player, k, x, y);
            info.lastAnalogue[2 * k] = x;
            info.lastAnalogue[2 * k + 1] = y;
        }
    }

    // 8. Directions go as switches only with a digital joystick; otherwise
    // the buttons also drive the mouse buttons.
    uint32_t mask;
    if (caps.digital) {
        mask = kDigitalMask;
    } else {
        mask = kButtonsMask;
        // Compared with what the map gave last time, not with the buttons
        // last sent: those may be the real mouse's, which a gamepad that did
        // nothing must not release.
        const uint32_t mouseButtons = info.mappedWords[0].load() & ~kDirections;
        // A change on the pad takes the mouse buttons back from the real mouse. With no change
        // they are passed on again only while the real mouse does not own them.
        if (mouseButtons != info.lastMappedMouseButtons) {
            info.lastMappedMouseButtons = mouseButtons;
            info.realMouse.store(false);
            ProcessMouseButtons(player, mouseButtons);
        } else if (!info.realMouse.load()) {
            ProcessMouseButtons(player, mouseButtons);
        }
    }

    // 9. The mapped words to the server, changes only.
    for (int j = 0; j < 2; ++j) {
        const uint32_t now = info.mappedWords[j].load();
        const uint32_t last = info.lastSubmittedWords[j];
        // Only bits inside the mask are compared, so directions are not submitted as switches in a
        // style that is not digital.
        const uint32_t set = mask & now & ~last;
        const uint32_t cleared = mask & last & ~now;
        if (set)
            LockedSubmitJoystick(player, j, set, true);
        if (cleared)
            LockedSubmitJoystick(player, j, cleared, false);
        // Bits outside the mask keep their last submitted value, so a later style with a wider
        // mask still finds the difference. With last 0x011, now 0x020 and mask 0xFF0, 0x020 is
        // pressed, 0x010 released and 0x021 stored.
        info.lastSubmittedWords[j] = (last & ~mask) | (now & mask);
    }

    // 10.
    SendProcessedMouseData(player);
}

} // namespace VorteluneConnection
