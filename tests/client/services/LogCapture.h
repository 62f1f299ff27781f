#pragma once
// A log destination that keeps every line it gets, registered for its
// lifetime, so tests can read what the services logged.

#include "log/QVLog.h"
#include "log/QVLogDestination.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

class LogCapture : public QVLogDestination {
public:
    explicit LogCapture(QVLogLevel lowest = TRACE) : QVLogDestination(lowest, TRACE, 0)
    {
        QVLogAddDestination(this);
    }
    ~LogCapture() override { QVLogRemoveDestination(this); }

    void FlushLines(std::vector<std::string>& lines) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.insert(m_all.end(), lines.begin(), lines.end());
        lines.clear();
    }
    void LogDestinationDetails() override {}

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_all;
    }
    size_t Count(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_all.begin(), m_all.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    bool Contains(const std::string& part) { return Count(part) > 0; }
    std::string Dump()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string out;
        for (const auto& l : m_all)
            out += l + "\n";
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_all;
};
