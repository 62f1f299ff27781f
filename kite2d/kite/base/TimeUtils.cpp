/*
 * Reads gettimeofday as fractional seconds or as whole milliseconds.
 */
#include "kite/base/TimeUtils.h"

#include <sys/time.h>

namespace kite2d {
namespace utils {

double gettime() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

std::int64_t getTimeInMilliseconds() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    // Widened before multiplying, so the product is 64-bit; 2 s and 1999 us give 2001.
    return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

} // namespace utils
} // namespace kite2d
