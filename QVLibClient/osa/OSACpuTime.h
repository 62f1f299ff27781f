#pragma once
// Process CPU time from the proc file system.

#include <cstdint>

// User + system + children's user + children's system time of this process,
// in clock ticks, truncated to 32 bits. Logs the raw stat line at INFO.
// Returns 0 when "/proc/<pid>/stat" cannot be read or parsed. Any thread.
uint32_t OSA_ReadTotalCPUTime();
