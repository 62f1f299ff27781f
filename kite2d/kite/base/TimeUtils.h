// Wall-clock readings (gettimeofday): not monotonic, they jump with the system
// clock. Reentrant; any thread.
#pragma once

#include <cstdint>

namespace kite2d {
namespace utils {

// Seconds since the Unix epoch, microsecond resolution.
double gettime();

// Milliseconds since the Unix epoch (microseconds truncated).
std::int64_t getTimeInMilliseconds();

} // namespace utils
} // namespace kite2d
