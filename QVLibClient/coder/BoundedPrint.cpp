#include "coder/BoundedPrint.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

int osa_snprintf_s(char* buffer, long bufferSize, long count, const char* format, ...) {
    if (bufferSize <= 0 || count <= 0 || count > bufferSize) {
        errno = EINVAL;
        return -1;
    }
    if (buffer == nullptr || format == nullptr) {
        errno = EFAULT;
        return -1;
    }
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int result = vsnprintf(buffer, static_cast<size_t>(count), format, args);
#pragma GCC diagnostic pop
    va_end(args);
    return result;
}
