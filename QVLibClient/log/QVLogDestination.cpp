/*
 * Lines enter through Log, wait in m_lines and leave through Flush, which passes the batch to the
 * derived FlushLines. The self-description methods send their text through the same Log, so it
 * obeys the same levels and flush size.
 */
#include "log/QVLogDestination.h"

#include "log/QVLog.h"
#include "log/QVLogRedaction.h"

QVLogDestination::QVLogDestination(QVLogLevel lowestLevel, QVLogLevel immediateLevel, uint64_t flushSize)
    : m_lowestLevel(lowestLevel), m_immediateLevel(immediateLevel), m_flushSize(flushSize) {}

QVLogDestination::~QVLogDestination() { QVLogRemoveDestination(this); }

void QVLogDestination::Flush() {
    std::vector<std::string> batch;
    {
        // The lock covers only the swap. FlushLines runs without it, so it may log again without
        // deadlocking on m_linesMutex.
        std::lock_guard<std::mutex> g(m_linesMutex);
        batch.swap(m_lines);
    }
    FlushLines(batch);
}

void QVLogDestination::Log(const QVLogLevel& level, const std::string& line) {
    // The logger's gate uses the smallest lowest level of the destinations. With one at INFO and
    // one at ERROR, a WARNING line reaches both and is dropped here by the second.
    if (level < m_lowestLevel.load())
        return;
    size_t buffered;
    {
        std::lock_guard<std::mutex> g(m_linesMutex);
        m_lines.push_back(line);
        buffered = m_lines.size();
    }
    if (buffered >= m_flushSize || level >= m_immediateLevel.load())
        Flush();
}

void QVLogDestination::SelfLog(const std::string& text) {
    const QVLogLevel lowest = GetLowestLevel();
    // The details quote the session's identifiers, which come from the page.
    Log(lowest, QVLog::CreatePreamble(1, lowest) + QVLogEscapeControls(text, std::string::npos));
}

void QVLogDestination::LogDestinationInfo() {
    SelfLog("QVLogDestination Debug Details");
    SelfLog(std::string("QVLogDestination: Lowest Log Level: ") + GetQVLogLevel(GetLowestLevel()) +
            " Immediate Log Level: " + GetQVLogLevel(GetImmediateLevel()));
    // Includes the two lines logged above if they are still buffered.
    const size_t buffered = GetBufferedCount();
    SelfLog("QVLogDestination: Buffer Flush Size: " + std::to_string(m_flushSize) +
            " Lines in Buffer (not including this): " + std::to_string(buffered));
    LogDestinationDetails();
}

void QVLogDestination::SetLowestLevel(QVLogLevel level) {
    m_lowestLevel.store(level);
    QVLogRecalculateThreshold();
}

size_t QVLogDestination::GetBufferedCount() {
    std::lock_guard<std::mutex> g(m_linesMutex);
    return m_lines.size();
}
