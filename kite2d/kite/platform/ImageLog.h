#pragma once
// Internal to Image: the one WARNING line that says why an image was not
// decoded ("Image: not decoded: <reason>"). Any thread.

#include "log/QVLog.h"

#include <cstdarg>
#include <cstdio>

namespace kite2d {
namespace imagelog {

inline void refused(const char* format, ...) QVLOG_PRINTF(1, 2);

inline void refused(const char* format, ...) {
    if (!QVLogIsWorthLogging(WARNING)) {
        return;
    }
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    QVLogLine(WARNING, "Image: not decoded: %s", reason);
}

} // namespace imagelog
} // namespace kite2d
