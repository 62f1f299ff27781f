/*
 * Line claims the interval by swapping the current clock into m_last; a call that comes too early
 * only raises m_held, which the next written line collects and resets.
 */
#include "log/QVLogRepeatLimit.h"

#include "osa/OSAClock.h"
#include "osa/OSATimeProvider.h"

#include <cstdarg>
#include <cstdio>

namespace {
// This flag sits above the 32 clock bits, so a line written at clock 0 still differs from none
// written.
constexpr uint64_t kWritten = uint64_t{1} << 32;
} // namespace

uint32_t QVLogRepeatLimit::Now() const {
    return m_clock != nullptr ? m_clock->GetTimeMS() : OSA_ReadMillisecondTimer();
}

void QVLogRepeatLimit::Line(int level, const char* format, ...) {
    if (!QVLogIsWorthLogging(level))
        return;
    const uint32_t now = Now();
    uint64_t last = m_last.load();
    uint32_t since = 0;
    for (;;) {
        // Unsigned difference: the clock wraps.
        since = now - static_cast<uint32_t>(last);
        if ((last & kWritten) != 0 && since < m_intervalMs) {
            m_held.fetch_add(1);
            return;
        }
        // Of threads racing for the same slot, one writes; the others count.
        if (m_last.compare_exchange_weak(last, kWritten | now))
            break;
    }
    const uint32_t held = m_held.exchange(0);

    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The finished text goes through "%s" so that percent signs in it are not read as formats. A
    // gap of 1250 ms shows as 1.2 s.
    if (held == 0)
        QVLogLine(level, "%s", message);
    else
        QVLogLine(level, "%s (and %u more like it in the last %u.%u s)", message, held, since / 1000,
                  since % 1000 / 100);
}
