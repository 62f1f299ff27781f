#include "kite/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace kite2d {

void log(const char* format, ...) {
    if (!QVLogIsWorthLogging(NONE))
        return;
    // About 16 KB of the caller's stack, only when the line will be written.
    char buffer[kMaxLogLength + 2];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, kMaxLogLength + 1, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    QVLogLine(NONE, "Kite: %s", buffer);
}

} // namespace kite2d
