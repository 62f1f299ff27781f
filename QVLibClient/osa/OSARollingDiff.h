#pragma once
// Differences of wrapping counters (16-bit frame timestamps, 32-bit clock
// values). Pass the earlier value first: the result says how far `b` is
// ahead of `a`, negative when it is behind. Pure functions, any thread.

#include <cstdint>

// b - a folded into -32767..32767 (so 65535 -> 0 is +1).
int32_t RollingDiff(uint16_t a, uint16_t b);

// b - a modulo 2^32 read as a signed 32-bit value.
int32_t RollingDiff(uint32_t a, uint32_t b);
