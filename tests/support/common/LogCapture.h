#pragma once
// A log destination that records every line it is given, for assertions
// on log output. Registers itself on construction (lowest level TRACE by
// default, flush size 0 so each line is recorded at once) and unregisters
// on destruction. Lines keep their preamble; Messages() strips it.
// Thread-safe: code under test may log from any thread.

#include "log/QVLogDestination.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vltest {

class LogCapture : public QVLogDestination {
public:
    explicit LogCapture(QVLogLevel lowestLevel = TRACE, bool registerNow = true);
    ~LogCapture() override;

    // Records straight away under one mutex, so lines keep the order in
    // which they were delivered (the base class's buffer-then-flush may
    // reorder lines of concurrent flushes).
    void Log(const QVLogLevel& level, const std::string& line) override;
    void FlushLines(std::vector<std::string>& lines) override;
    void LogDestinationDetails() override {}

    // Whole lines, preamble included, in arrival order.
    std::vector<std::string> Lines() const;
    // The text after "QVLog : " of each line.
    std::vector<std::string> Messages() const;
    // Whether any message contains `part`.
    bool Contains(const std::string& part) const;
    // Number of messages that contain `part`.
    size_t Count(const std::string& part) const;
    // Waits (real time, bounded) until a message contains `part`.
    bool WaitFor(const std::string& part, uint32_t timeoutMs) const;
    // Every whole line, one a row, for an assertion message.
    std::string Dump() const;
    void Clear();

    // The text after the first "QVLog : " of a formatted line.
    static std::string MessageOf(const std::string& line);

private:
    mutable std::mutex m_recordedMutex;
    std::vector<std::string> m_recorded;
};

} // namespace vltest
