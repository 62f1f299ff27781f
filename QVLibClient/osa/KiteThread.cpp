#include "osa/KiteThread.h"

#include <atomic>
#include <pthread.h>

namespace {
// The id is written before the flag is released, so a reader that sees the
// flag also sees the id.
pthread_t g_kiteThread{};
std::atomic<bool> g_kiteMarked{false};
} // namespace

void MarkAsKiteThread() {
    g_kiteMarked.store(false, std::memory_order_relaxed);
    g_kiteThread = pthread_self();
    g_kiteMarked.store(true, std::memory_order_release);
}

bool IsThisKiteThread() {
    if (!g_kiteMarked.load(std::memory_order_acquire))
        return false;
    return pthread_equal(g_kiteThread, pthread_self()) != 0;
}
