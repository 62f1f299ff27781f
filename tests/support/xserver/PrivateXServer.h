#pragma once
// One private X server per test process, so test binaries that open windows,
// read pixels back or drive the pointer with xdotool can run in parallel
// without sharing a display. The server is Xvfb (Mesa llvmpipe for GL),
// started on the first call with a display number it picks itself
// (-displayfd), a 1280x800x24 screen and a fixed DPI, and stopped when the
// process exits. DISPLAY is set for the process (and so for the commands it
// runs, such as xdotool, xprop, xwininfo or import).
//
// Call from any thread before the first window is made; thread-safe.

#include <string>

namespace vltest {

struct XServerOptions {
    int width = 1280;
    int height = 800;
    int depth = 24;
    int dpi = 96;
};

// Starts the server once per process (later calls return the first result).
// Returns false, with the reason in `why`, when Xvfb is missing or did not
// come up within 10 s.
bool EnsureXServer(std::string* why = nullptr, const XServerOptions& options = {});

// The display name, ":N", or empty before EnsureXServer succeeded.
std::string XDisplayName();

// Stops the server (and its window manager) now, for a test of what its
// clients do when it goes; the next EnsureXServer starts a new one.
void StopXServer();

// Starts openbox on the private server (once), for tests that need focus,
// iconify or raise to work. Needs EnsureXServer first. False with a reason
// when openbox is missing or did not take the screen within 10 s.
bool EnsureWindowManager(std::string* why = nullptr);

} // namespace vltest
