#include "client/native/TestcardSchedule.h"

namespace VorteluneConnection {

namespace {
// a is later than b, across the wrap.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }
} // namespace

TestcardSchedule::TestcardSchedule(uint32_t start, float rate)
    : m_start(start), m_intervalMs(1000.0 / static_cast<double>(rate)), m_next(DueTime(1)) {}

// In double and through 64 bits: a float product loses whole milliseconds
// after a few hours, and past 2^32 ms a direct conversion is undefined.
uint32_t TestcardSchedule::DueTime(uint32_t count) const {
    return m_start + static_cast<uint32_t>(static_cast<uint64_t>(static_cast<double>(count) * m_intervalMs));
}

bool TestcardSchedule::IsDue(uint32_t now) {
    if (!Later(m_next, now))
        return true;
    if (m_next - now > kClockJumpMs) {
        m_start = now;
        m_count = 0;
        m_next = now;
        return true;
    }
    return false;
}

void TestcardSchedule::FrameDrawn(uint32_t now) {
    // Skip the frames that fell due while late in one step (the lateness,
    // not the age of the schedule, so the clock's wrap does not matter).
    const uint32_t late = Later(m_next, now) ? 0 : now - m_next;
    m_count += 1 + static_cast<uint32_t>(static_cast<double>(late) / m_intervalMs);
    m_next = DueTime(m_count);
    while (!Later(m_next, now)) {
        ++m_count;
        m_next = DueTime(m_count);
    }
}

uint32_t TestcardSchedule::WaitMs(uint32_t now) const { return Later(m_next, now) ? m_next - now : 0; }

} // namespace VorteluneConnection
