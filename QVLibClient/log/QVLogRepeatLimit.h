#pragma once
// QVLogRepeatLimit: a log line that can come at a packet's rate, such as a
// complaint about a stream whose decoder is missing, repeated for every
// packet that keeps arriving. At most one such line per interval (one
// second unless given) reaches the log; the ones in between are counted,
// and the next line written ends with how many were held back:
//   "<message> (and 999 more like it in the last 1.0 s)".
// Held-back lines are only counted into the next line written: when the
// repeats stop, the count since the last line is not logged.
//
// One limiter per call site: QVLOG_LINE_LIMITED gives each use its own. Any
// thread, lock-free; a line below the log threshold costs one atomic load
// and is not counted. The limiter holds only atomics, so one made static is
// safe to use from threads still running while the process exits.

#include "log/QVLog.h"

#include <atomic>
#include <cstdint>

class OSATimeProvider;

class QVLogRepeatLimit {
public:
    // `clock` (not owned, null: the plain millisecond clock) is for tests.
    explicit constexpr QVLogRepeatLimit(uint32_t intervalMs = 1000, OSATimeProvider* clock = nullptr)
        : m_intervalMs(intervalMs), m_clock(clock) {}
    QVLogRepeatLimit(const QVLogRepeatLimit&) = delete;
    QVLogRepeatLimit& operator=(const QVLogRepeatLimit&) = delete;

    // QVLogLine(level, format, ...) when the interval has passed since the
    // last line this limiter wrote (or it wrote none); else counted.
    void Line(int level, const char* format, ...) QVLOG_PRINTF(3, 4);

    // Lines counted and not yet reported.
    uint32_t HeldBack() const { return m_held.load(); }

private:
    uint32_t Now() const;

    const uint32_t m_intervalMs;
    OSATimeProvider* const m_clock;
    // Bit 32: a line has been written; bits 0-31: the clock when it was.
    std::atomic<uint64_t> m_last{0};
    std::atomic<uint32_t> m_held{0};
};

// QVLogLine(level, format, ...) through a limiter of this call site's own.
#define QVLOG_LINE_LIMITED(level, ...)                                                                                 \
    do {                                                                                                               \
        static QVLogRepeatLimit qvlogRepeatLimit_;                                                                     \
        qvlogRepeatLimit_.Line((level), __VA_ARGS__);                                                                  \
    } while (0)
