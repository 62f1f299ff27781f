// Number helpers the engine leans on: its text-to-number parser and the
// power-of-two rounding used by texture code. Reentrant; any thread.
#pragma once

namespace kite2d {

// The smallest power of two not below x, for 1 <= x <= 2^30; 0 for any x
// outside that range (0, negatives, and values whose answer does not fit).
int ktNextPowerOfTwo(int x);

namespace utils {

// Text to double as the C library's strtod reads it in the "C" locale ('.' is
// the decimal point whatever the process locale says), with the fraction cut
// to its first 7 digits: "1.123456789" gives 1.1234567, "1.23456789e3" gives
// 1234.5678. Leading white space is skipped; text with no number gives 0, and
// so does a null pointer.
double atof(const char* text);

} // namespace utils
} // namespace kite2d
