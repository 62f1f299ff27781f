/*
 * Masks a fixed set of signals for the calling thread, and turns a relative wait into an absolute
 * monotonic deadline.
 */
#include "osa/OSALinux.h"

#include <csignal>
#include <pthread.h>

void osa_linux_disable_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGALRM);
    sigaddset(&set, SIGURG);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void osa_linux_calculate_timespec_timeout(unsigned milliseconds, timespec* deadline) {
    if (!deadline)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Summed in 64 bits before the carry: 1500 ms added at 0.7 s past a second gives 1200000000
    // ns, so tv_sec grows by 1 + 1 and tv_nsec becomes 200000000.
    long long nsec = static_cast<long long>(now.tv_nsec) + static_cast<long long>(milliseconds % 1000u) * 1000000LL;
    deadline->tv_sec =
        now.tv_sec + static_cast<time_t>(milliseconds / 1000u) + static_cast<time_t>(nsec / 1000000000LL);
    deadline->tv_nsec = static_cast<long>(nsec % 1000000000LL);
}
