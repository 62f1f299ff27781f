#pragma once
// A clock that moves only when the test moves it, for code that takes an
// OSATimeProvider (locked queues, FPS counters, statistics). Thread-safe:
// a test thread may advance it while the code under test reads it.
//
// With auto-advance on, every OnWait(ms) moves the clock on by ms, so a
// queue's GetAll(wait) finishes its wait loop at once in fake time (the
// real wait on its event is still up to ms; keep waits short).

#include "osa/OSATimeProvider.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vltest {

class ManualTimeProvider : public OSATimeProvider {
public:
    explicit ManualTimeProvider(uint32_t startMs = 1000) : m_now(startMs) {}

    uint32_t GetTimeMS() override { return m_now.load(); }
    void OnWait(uint32_t milliseconds) override;

    void Set(uint32_t ms) { m_now.store(ms); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }
    void SetAutoAdvanceOnWait(bool on) { m_autoAdvance.store(on); }

    // Every OnWait argument so far, in order.
    std::vector<uint32_t> Waits() const;

private:
    std::atomic<uint32_t> m_now;
    std::atomic<bool> m_autoAdvance{false};
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_waits;
};

} // namespace vltest
