#pragma once
// POSIX helpers of the OS layer's threads and events.

#include <ctime>

// Blocks SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGURG, SIGCONT and SIGCHLD for
// the calling thread (every COSAThread calls it first), so those signals
// reach the main thread and a closed socket never kills a worker.
void osa_linux_disable_signals();

// Absolute deadline `milliseconds` from now on CLOCK_MONOTONIC, nanoseconds
// normalised below one second. Pair it only with waits that use the
// monotonic clock (COSAEvent's condition variable does), so a step of the
// wall clock neither stalls nor cuts short a wait.
void osa_linux_calculate_timespec_timeout(unsigned milliseconds, timespec* deadline);
