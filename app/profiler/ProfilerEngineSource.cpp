/*
 * Runs a callback on the current engine client under a read lock, so that fetching the pointer and
 * using it fall within one hold of the lock.
 */
#include "app/profiler/ProfilerEngineSource.h"

#include "osa/WORMCritSect.h"

namespace vortelune::profiler {

NativeReadScopeEngineSource::NativeReadScopeEngineSource(WORMCritSect& nativeLock,
                                                         std::function<CQVEngineClient*()> current)
    : m_lock(nativeLock), m_current(std::move(current)) {}

void NativeReadScopeEngineSource::WithEngineClient(const std::function<void(CQVEngineClient*)>& use) {
    WORMCritSectScopeRead scope(m_lock);
    use(m_current ? m_current() : nullptr);
}

} // namespace vortelune::profiler
