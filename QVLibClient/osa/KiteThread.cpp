#include "osa/KiteThread.h"

#include <atomic>
#include <pthread.h>

namespace {
// Both atomic: a later mark (a new scene) may rewrite the id while another
// thread compares against it.
std::atomic<pthread_t> g_kiteThread{};
std::atomic<bool> g_kiteMarked{false};
} // namespace

void MarkAsKiteThread() {
    g_kiteThread.store(pthread_self(), std::memory_order_relaxed);
    g_kiteMarked.store(true, std::memory_order_release);
}

bool IsThisKiteThread() {
    if (!g_kiteMarked.load(std::memory_order_acquire))
        return false;
    return pthread_equal(g_kiteThread.load(std::memory_order_relaxed), pthread_self()) != 0;
}
