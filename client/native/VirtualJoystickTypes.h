#pragma once
// The on-screen virtual joystick's shared types: the digital pad's
// direction and what the overlay draws of a stick. Plain values; any thread.

#include <cstdint>

// A digital pad's direction: centre, then clockwise from up.
enum VJPosition : int32_t {
    VJ_CENTRE = 0,
    VJ_UP = 1,
    VJ_UP_RIGHT = 2,
    VJ_RIGHT = 3,
    VJ_DOWN_RIGHT = 4,
    VJ_DOWN = 5,
    VJ_DOWN_LEFT = 6,
    VJ_LEFT = 7,
    VJ_UP_LEFT = 8,
};

// One stick as the overlay draws it: the touch and the stick's centre in
// screen units, and the phase of its animation (0..999 ms).
struct VJDrawDetails {
    int x = 0, y = 0;
    int centreX = 0, centreY = 0;
    int phase = 0;
};
