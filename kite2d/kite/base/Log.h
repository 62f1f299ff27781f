#pragma once
// kite2d::log: the engine's one printf-style log entry. Lines go to the
// system logger (QVLogLine) at level NONE as "Kite: <text>", never to
// standard output; the text is passed as an argument, so a '%' in it is not
// formatted again. At most 16,383 characters of the formatted text are kept
// (the logger then keeps its own 4,095).
//
// With the destinations this system registers (WARNING and above) nothing
// passes, so the gate is checked first and a dropped line costs no
// formatting. Any thread; no result, never fails towards the caller.

#include "log/QVLog.h"

namespace kite2d {

// The longest formatted text handed on, in characters.
constexpr size_t kMaxLogLength = 16 * 1024 - 1;

void log(const char* format, ...) QVLOG_PRINTF(1, 2);

} // namespace kite2d
