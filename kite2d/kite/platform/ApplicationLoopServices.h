#pragma once
// What Application::run takes from outside the engine on every pass: the
// clock it paces with, the sleep, and the game controllers' poll. The base
// class is the real thing (a monotonic clock, nanosleep, the controller
// layer's poll); tests install their own with setApplicationLoopServices to
// run the loop on a fake clock.
//
// Kite (main) thread only.

#include <cstdint>

namespace kite2d {

class ApplicationLoopServices {
public:
    virtual ~ApplicationLoopServices() = default;

    // Milliseconds of a monotonic clock (CLOCK_MONOTONIC): wall-clock steps
    // must neither stall the loop nor make it spin.
    virtual int64_t nowMilliseconds();
    // Sleeps that long; nothing for 0 or less.
    virtual void sleepMicroseconds(int64_t microseconds);
    // Controller::pollJoysticks: reads each present gamepad once.
    virtual void pollJoysticks();
};

// The services the loop uses from its next pass on (not owned; null restores
// the built-in ones).
void setApplicationLoopServices(ApplicationLoopServices* services);
ApplicationLoopServices& applicationLoopServices();

} // namespace kite2d
