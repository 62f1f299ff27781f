#include "osa/WORMCritSect.h"

WORMCritSect::WORMCritSect(const char* name) : m_name(name ? name : "") {}

WORMCritSectScopeRead::WORMCritSectScopeRead(WORMCritSect& lock) : m_lock(&lock) {
    std::unique_lock<std::mutex> g(m_lock->m_mutex);
    m_lock->m_cond.wait(g, [this] { return !m_lock->m_hasWriter; });
    ++m_lock->m_readers;
}

WORMCritSectScopeRead::~WORMCritSectScopeRead() {
    std::lock_guard<std::mutex> g(m_lock->m_mutex);
    --m_lock->m_readers;
    m_lock->m_cond.notify_all();
}

WORMCritSectScopeWrite::WORMCritSectScopeWrite(WORMCritSect& lock) : m_lock(&lock) {
    std::unique_lock<std::mutex> g(m_lock->m_mutex);
    m_lock->m_cond.wait(g, [this] { return !m_lock->m_hasWriter && m_lock->m_readers == 0; });
    m_lock->m_hasWriter = true;
    m_lock->m_writer = pthread_self();
}

WORMCritSectScopeWrite::~WORMCritSectScopeWrite() {
    std::lock_guard<std::mutex> g(m_lock->m_mutex);
    m_lock->m_hasWriter = false;
    m_lock->m_writer = pthread_t{};
    m_lock->m_cond.notify_all();
}
