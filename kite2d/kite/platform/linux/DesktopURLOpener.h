#pragma once
// Opening an address with the desktop's default handler, in place of the
// platform workspace: xdg-open started through posix_spawnp with the address
// as its one argument (no shell sees it).
//
// Kite (main) thread.

#include <string>

namespace kite2d {

// True for an address that may be handed over: an http or https address
// with a host part ("scheme://" and more), or a mailto address with a
// recipient; the scheme in any case; no control characters (blanks pass:
// the address is one argument, never split).
// Local files, desktop entries and other schemes are refused: the address
// can come from the web page, and xdg-open would open or launch them.
bool isDesktopOpenableURL(const std::string& url);

// Starts xdg-open (found on PATH) with the address and returns without
// waiting for it; finished openers are reaped on later calls. False, with a
// logged line, for a refused address or when xdg-open cannot be started.
bool openURLWithDesktop(const std::string& url);

} // namespace kite2d
