/*
 * Collects log lines in one vector that Log and FlushLines fill under a mutex. The queries build
 * on each other: Lines copies the vector, Messages strips the copies, and Count, Contains and
 * WaitFor search the stripped text. Only Lines takes the lock among these, and the mutex is not
 * recursive, so a query must not hold it when calling another.
 */
#include "support/common/LogCapture.h"

#include "log/QVLog.h"

#include <chrono>
#include <thread>

namespace vltest {

LogCapture::LogCapture(QVLogLevel lowestLevel, bool registerNow) : QVLogDestination(lowestLevel, MAXIMUM, 0) {
    // Registering waits for the constructor body, when the mutex and vector exist, since another
    // thread may deliver a line at once.
    if (registerNow)
        QVLogAddDestination(this);
}

LogCapture::~LogCapture() { QVLogRemoveDestination(this); }

void LogCapture::Log(const QVLogLevel& level, const std::string& line) {
    if (level < GetLowestLevel())
        return;
    std::lock_guard<std::mutex> g(m_recordedMutex);
    m_recorded.push_back(line);
}

// No level comes with these lines, so none is filtered. The caller's vector is left empty.
void LogCapture::FlushLines(std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> g(m_recordedMutex);
    for (auto& l : lines)
        m_recorded.push_back(std::move(l));
    lines.clear();
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard<std::mutex> g(m_recordedMutex);
    return m_recorded;
}

std::string LogCapture::MessageOf(const std::string& line) {
    static const std::string kMarker = "QVLog : ";
    size_t p = line.find(kMarker);
    // "10:00 QVLog : ready" gives "ready"; a line without the marker comes back whole.
    return p == std::string::npos ? line : line.substr(p + kMarker.size());
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    for (const auto& l : Lines())
        out.push_back(MessageOf(l));
    return out;
}

bool LogCapture::Contains(const std::string& part) const { return Count(part) > 0; }

size_t LogCapture::Count(const std::string& part) const {
    size_t n = 0;
    for (const auto& m : Messages())
        if (m.find(part) != std::string::npos)
            ++n;
    return n;
}

bool LogCapture::WaitFor(const std::string& part, uint32_t timeoutMs) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looking before checking the clock means that even a timeout of 0 searches once.
        if (Contains(part))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const auto& l : Lines())
        out += l + "\n";
    return out;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> g(m_recordedMutex);
    m_recorded.clear();
}

} // namespace vltest
