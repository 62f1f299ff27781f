#pragma once
// The server's control style (the input setup's 16-bit field at byte 2,
// 0 to 11) says how the game takes its input. The input target derives from
// it which way the gamepad sticks, the pointer and the virtual joystick go:
// these are the sets of styles it asks about, as data. Plain values; any
// thread.

#include <cstdint>
#include <initializer_list>

// A set of control styles: bit s stands for style s. A style the set cannot
// hold (32 or above) is in no set.
class ControlStyleSet {
public:
    constexpr ControlStyleSet(std::initializer_list<unsigned> styles) : m_bits(0) {
        for (unsigned style : styles)
            m_bits |= style < 32 ? 1u << style : 0u;
    }
    constexpr bool Has(unsigned style) const { return style < 32 && ((m_bits >> style) & 1u) != 0; }

private:
    uint32_t m_bits;
};

// Styles whose game takes a digital joystick, or analogue axes when the
// player's map forces analogue.
constexpr ControlStyleSet DIGITAL_CAPABLE_STYLES = {1, 2, 8, 9, 11};
// Gamepad sticks always go as analogue axes (Ajoy)...
constexpr ControlStyleSet ANALOGUE_JOYSTICK_STYLES = {4, 5, 6};
// ...and as a digital joystick (Djoy) as well.
constexpr ControlStyleSet DIGITAL_JOYSTICK_STYLES = {6};
// The gamepad stick moves a mouse cursor (JoyTrack).
constexpr ControlStyleSet JOYSTICK_AS_MOUSE_STYLES = {3, 10, 11};
// The pointer always drives the analogue stick (PA)...
constexpr ControlStyleSet POINTER_AS_STICK_STYLES = {5, 6};
// ...swipes as a digital joystick (PD)...
constexpr ControlStyleSet POINTER_AS_JOYSTICK_STYLES = {6};
// ...and moves the game's mouse (PM).
constexpr ControlStyleSet POINTER_AS_MOUSE_STYLES = {3, 4, 6, 10, 11};
// The input map's virtual joysticks are shown and merged into player 0.
constexpr ControlStyleSet VIRTUAL_JOYSTICK_STYLES = {1, 2, 6, 8, 9, 11};
