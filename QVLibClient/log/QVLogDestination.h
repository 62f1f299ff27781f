#pragma once
// QVLogDestination: base of every log destination. Buffers the lines it
// receives and hands them in batches to FlushLines.
//
// A line below the lowest level is dropped. A line is flushed with the
// buffer when the buffer reaches the flush size (0 flushes every line) or
// the line reaches the immediate level; nothing flushes on a timer.
// Log is called from any thread, under the logger's destinations read lock,
// possibly by several threads at once: the buffer has its own mutex.
// Derived Log/FlushLines may log themselves but must never register or
// remove destinations. The registry does not own destinations; destroying
// one unregisters it.

#include "log/QVLogLevel.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class QVLogDestination {
public:
    QVLogDestination(QVLogLevel lowestLevel, QVLogLevel immediateLevel, uint64_t flushSize);
    virtual ~QVLogDestination();
    QVLogDestination(const QVLogDestination&) = delete;
    QVLogDestination& operator=(const QVLogDestination&) = delete;

    // Takes the whole buffer and passes it to FlushLines (also when empty).
    virtual void Flush();
    // Buffers one formatted line (see above).
    virtual void Log(const QVLogLevel& level, const std::string& line);
    // The output itself; may leave the batch non-empty (it is discarded).
    virtual void FlushLines(std::vector<std::string>& lines) = 0;
    // Self-logs a description of where this destination writes.
    virtual void LogDestinationDetails() = 0;
    // Logs `text` with a preamble at this destination's lowest level into
    // this destination only.
    virtual void SelfLog(const std::string& text);

    // Self-logs the levels, the flush size and the buffered count, then
    // LogDestinationDetails().
    void LogDestinationInfo();

    QVLogLevel GetLowestLevel() const { return static_cast<QVLogLevel>(m_lowestLevel.load()); }
    QVLogLevel GetImmediateLevel() const { return static_cast<QVLogLevel>(m_immediateLevel.load()); }
    uint64_t GetFlushSize() const { return m_flushSize; }
    // Changes the lowest level and recomputes the logger's threshold, so a
    // lower level takes effect at once. Never call it from Log/FlushLines.
    void SetLowestLevel(QVLogLevel level);
    void SetImmediateLevel(QVLogLevel level) { m_immediateLevel.store(level); }
    // Number of buffered lines.
    size_t GetBufferedCount();

protected:
    std::vector<std::string> m_lines; // guarded by m_linesMutex
    // Read by logging threads while another thread may change them.
    std::atomic<int32_t> m_lowestLevel;
    std::atomic<int32_t> m_immediateLevel;
    uint64_t m_flushSize;
    std::mutex m_linesMutex;
};
