/*
 * Records each wait under the mutex, then, with auto-advance on, moves the atomic clock once the
 * lock is released.
 */
#include "support/common/ManualTimeProvider.h"

namespace vltest {

void ManualTimeProvider::OnWait(uint32_t milliseconds) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_waits.push_back(milliseconds);
    }
    if (m_autoAdvance.load())
        Advance(milliseconds);
}

std::vector<uint32_t> ManualTimeProvider::Waits() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_waits;
}

} // namespace vltest
