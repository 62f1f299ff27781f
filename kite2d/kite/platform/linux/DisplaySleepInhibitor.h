#pragma once
// Keeping the display awake, in place of the platform's power assertion:
// the X screen-saver extension's suspend (XScreenSaverSuspend), which stops
// both the screen saver and the display's power saving for as long as the
// connection that asked stays open. The base class is the real thing, on a
// connection of its own to $DISPLAY (so the suspension ends with the
// process whatever happens); tests install their own.
//
// Kite (main) thread only.

namespace kite2d {

class DisplaySleepInhibitor {
public:
    virtual ~DisplaySleepInhibitor();
    // Suspends blanking; false (nothing held) without an X display or
    // without the extension.
    virtual bool hold();
    // Lets blanking resume; nothing when not held.
    virtual void release();
};

// The inhibitor Device::setKeepScreenOn uses (not owned; null restores the
// built-in one). Replace it only while nothing is held.
void setDisplaySleepInhibitor(DisplaySleepInhibitor* inhibitor);
DisplaySleepInhibitor& displaySleepInhibitor();

} // namespace kite2d
