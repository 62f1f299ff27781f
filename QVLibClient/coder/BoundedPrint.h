// Bounded formatted print used for every formatted text of the coder and the
// engine. Callers pass the buffer's size and one less as count (256, 255).
// No state; any thread.
#pragma once

// Prints at most count bytes including the terminator and returns what
// vsnprintf returns. -1 with errno EINVAL when bufferSize or count is not
// positive or count exceeds bufferSize; -1 with errno EFAULT for a null
// buffer or format. Nothing is written on failure.
int osa_snprintf_s(char* buffer, long bufferSize, long count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
