#include "osa/OSAEvent.h"

#include "osa/OSALinux.h"

#include <cerrno>
#include <pthread.h>

struct COSAEventImpl {
    int32_t count = 0;
    pthread_cond_t cond;
    pthread_mutex_t mutex;
};

COSAEvent::COSAEvent() : m_impl(new COSAEventImpl) {
    pthread_condattr_t attr;
    bool ok = pthread_condattr_init(&attr) == 0;
    // Deadlines come from osa_linux_calculate_timespec_timeout, which reads
    // the monotonic clock.
    ok = ok && pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0;
    bool condOk = ok && pthread_cond_init(&m_impl->cond, &attr) == 0;
    if (ok)
        pthread_condattr_destroy(&attr);
    bool mutexOk = condOk && pthread_mutex_init(&m_impl->mutex, nullptr) == 0;
    if (!mutexOk) {
        if (condOk)
            pthread_cond_destroy(&m_impl->cond);
        delete m_impl;
        m_impl = nullptr;
    }
}

COSAEvent::~COSAEvent() {
    if (!m_impl)
        return;
    pthread_cond_destroy(&m_impl->cond);
    pthread_mutex_destroy(&m_impl->mutex);
    delete m_impl;
}

bool COSAEvent::SetEvent() {
    if (!m_impl)
        return false;
    pthread_mutex_lock(&m_impl->mutex);
    ++m_impl->count;
    pthread_mutex_unlock(&m_impl->mutex);
    return pthread_cond_signal(&m_impl->cond) == 0;
}

bool COSAEvent::WaitEvent(uint32_t milliseconds) {
    if (!m_impl)
        return false;
    timespec deadline{};
    const bool finite = milliseconds != INFINITE_WAIT;
    if (finite)
        osa_linux_calculate_timespec_timeout(milliseconds, &deadline);
    pthread_mutex_lock(&m_impl->mutex);
    while (m_impl->count == 0) {
        int rc = finite ? pthread_cond_timedwait(&m_impl->cond, &m_impl->mutex, &deadline)
                        : pthread_cond_wait(&m_impl->cond, &m_impl->mutex);
        if (rc != 0)
            break; // time-out (or a failed wait): stop waiting
    }
    bool got = false;
    if (m_impl->count > 0) {
        --m_impl->count;
        got = true;
    }
    pthread_mutex_unlock(&m_impl->mutex);
    return got;
}
