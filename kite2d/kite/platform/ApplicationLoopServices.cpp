/*
 * Supplies the main loop's clock and sleep from the system and holds the pointer that decides
 * which services object is in use. The pointer is looked at on every applicationLoopServices call,
 * so a replacement counts from the next lookup.
 */
#include "kite/platform/ApplicationLoopServices.h"

#include <cerrno>
#include <ctime>

namespace kite2d {

namespace {
ApplicationLoopServices g_builtInLoopServices;
// Null selects the built-in object; an installed one must stay alive until it is replaced, since
// only its address is kept.
ApplicationLoopServices* g_loopServices = nullptr;
} // namespace

int64_t ApplicationLoopServices::nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ApplicationLoopServices::sleepMicroseconds(int64_t microseconds) {
    if (microseconds <= 0)
        return;
    // 1,500,000 microseconds become 1 s and 500,000,000 ns; nanosleep rejects a nanosecond part of
    // a full second or more, hence the split.
    timespec request{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
    timespec remaining{};
    // A signal cuts the sleep short; finish it.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void setApplicationLoopServices(ApplicationLoopServices* services) { g_loopServices = services; }

ApplicationLoopServices& applicationLoopServices() {
    return g_loopServices != nullptr ? *g_loopServices : g_builtInLoopServices;
}

} // namespace kite2d
