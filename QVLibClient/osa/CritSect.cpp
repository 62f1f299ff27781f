#include "osa/CritSect.h"

#include "log/QVLog.h"

#include <pthread.h>

namespace {
class CritSectImplLinux final : public CritSectImpl {
public:
    CritSectImplLinux() { pthread_mutex_init(&m_mutex, nullptr); }
    ~CritSectImplLinux() override { pthread_mutex_destroy(&m_mutex); }

    void Lock() override {
        int rc = pthread_mutex_lock(&m_mutex);
        if (rc != 0)
            QVLogLine(CRITICAL, "Mutex lock failure: '%d'", rc);
    }

    void Unlock() override {
        int rc = pthread_mutex_unlock(&m_mutex);
        if (rc != 0)
            QVLogLine(CRITICAL, "Mutex unlock failure: '%d'", rc);
    }

private:
    pthread_mutex_t m_mutex;
};
} // namespace

CritSectImpl* CritSectImpl::CreateWithNew() { return new CritSectImplLinux(); }

CritSect::CritSect(const char* name, HOLD_TYPE holdType)
    : m_impl(CritSectImpl::CreateWithNew()), m_name(name), m_holdType(holdType) {}

CritSect::CritSect(const char* name, int holdType) : CritSect(name, static_cast<HOLD_TYPE>(holdType)) {}

CritSect::~CritSect() {
    delete m_impl;
    m_impl = nullptr;
}

void CritSect::Lock() {
    if (!m_impl) {
        QVLogLine(CRITICAL, "Critical section has no implementation on lock, which is a bad");
        return;
    }
    m_impl->Lock();
}

void CritSect::Unlock() {
    if (!m_impl) {
        QVLogLine(CRITICAL, "Critical section %s has no implementation on unlock, which is a bad",
                  m_name ? m_name : "");
        return;
    }
    m_impl->Unlock();
}

CritSectScope::CritSectScope(CritSect* section) : m_section(section), m_held(false) { _Lock(); }

CritSectScope::~CritSectScope() { _Unlock(); }

void CritSectScope::_Lock() {
    if (m_held)
        return;
    if (m_section)
        m_section->Lock();
    m_held = true;
}

void CritSectScope::_Unlock() {
    if (m_held && m_section)
        m_section->Unlock();
    m_held = false;
}
