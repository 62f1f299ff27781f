#include "client/services/QVLogNetworkDestination.h"

#include "client/services/CurlSession.h"
#include "client/services/MetricsRecords.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAStrings.h"

#include <nlohmann/json.hpp>

namespace {

// The destination whose writer is posting on this thread, if any.
thread_local const QVLogNetworkDestination* t_flushing = nullptr;

const char* EventLevelName(int level) {
    switch (level) {
    case TRACE: return "TRACE";
    case INFO:
    case IMPORTANT:
    case VERY_IMPORTANT: return "INFO";
    case WARNING: return "WARN";
    case ERROR: return "ERROR";
    case CRITICAL: return "FATAL";
    default: return nullptr;
    }
}

std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A stored line is already JSON-escaped; when it is a well-formed string body
// it goes in as it is, otherwise it is serialised like any other value.
std::string MessageValue(const std::string& line) {
    std::string quoted;
    quoted.reserve(line.size() + 2);
    quoted.push_back('"');
    for (char c : line) {
        if (c == '"')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    nlohmann::json parsed = nlohmann::json::parse(quoted, nullptr, false);
    if (parsed.is_string())
        return quoted;
    return JsonString(line);
}

// Statuses that will not change by sending the same event again.
bool RejectedForGood(long status) { return status >= 400 && status <= 499 && status != 408 && status != 429; }

} // namespace

QVLogNetworkDestination::FlushScope::FlushScope(const QVLogNetworkDestination* d) : m_previous(t_flushing) {
    t_flushing = d;
}

QVLogNetworkDestination::FlushScope::~FlushScope() { t_flushing = m_previous; }

QVLogNetworkDestination::QVLogNetworkDestination(const std::string& name, const std::string& deviceId,
                                                 const std::string& clientRunId, QVLogLevel lowestLevel,
                                                 QVLogLevel immediateLevel, uint64_t flushSize)
    : QVLogThreadedDestination(name + "Thread", lowestLevel, immediateLevel, flushSize),
      m_parametersLockName(name + "Parameters"), m_unsentLockName(name + "UnsentLines"), m_deviceId(deviceId),
      m_clientRunId(clientRunId), m_parametersLock(m_parametersLockName.c_str()),
      m_unsentLock(m_unsentLockName.c_str()) {}

QVLogNetworkDestination::~QVLogNetworkDestination() { Shutdown(); }

void QVLogNetworkDestination::SetSessionId(const std::string& id) {
    CritSectScope lock(&m_parametersLock);
    m_sessionId = id;
}

void QVLogNetworkDestination::SetUserId(const std::string& id) {
    CritSectScope lock(&m_parametersLock);
    m_userId = id;
}

void QVLogNetworkDestination::SetGameId(const std::string& id) {
    CritSectScope lock(&m_parametersLock);
    m_gameId = id;
}

void QVLogNetworkDestination::SetRequestId(const std::string& id) {
    CritSectScope lock(&m_parametersLock);
    m_requestId = id;
}

bool QVLogNetworkDestination::OnOwnWriterInFlush() const { return t_flushing == this; }

void QVLogNetworkDestination::Log(const QVLogLevel& level, const std::string& line) {
    if (OnOwnWriterInFlush())
        return;
    QVLogDestination::Log(level, encodeJSON(line));
}

size_t QVLogNetworkDestination::UnsentCount() {
    CritSectScope lock(&m_unsentLock);
    return m_unsentLines.size();
}

void QVLogNetworkDestination::LogDestinationDetails() {
    std::string text;
    {
        CritSectScope lock(&m_parametersLock);
        text = "QVLogNetworkDestination: SessionId '" + m_sessionId + "' UserId '" + m_userId + "' DeviceId '" +
               m_deviceId + "' ClientRunId '" + m_clientRunId + "' ";
    }
    text += "Unsent Messages: " + std::to_string(UnsentCount());
    SelfLog(text);
}

bool EventHubDetails::Valid() const { return !url.empty() && !sas.empty() && level != 10; }

void EventHubDetails::LogDetails(QVLogLevel logLevel) const {
    // The settings are the page's values: the line names those given.
    const std::pair<const char*, const std::string*> settings[] = {
        {"environment", &environment}, {"region", &region}, {"buildNumber", &buildNumber}, {"buildHash", &buildHash}};
    std::string given;
    for (const auto& s : settings)
        if (!s.second->empty())
            given += (given.empty() ? "" : ", ") + std::string(s.first);
    QVLogLine(logLevel, "Logging config: url: %s sas :xxx level : %d {%s}", QVLogRedactURL(url).c_str(), level,
              given.c_str());
}

QVLogEventHubDestination::QVLogEventHubDestination(const std::string& deviceId, const std::string& clientRunId,
                                                   QVLogLevel lowestLevel, QVLogLevel immediateLevel,
                                                   uint64_t flushSize)
    : QVLogNetworkDestination("EventHubDestination", deviceId, clientRunId, lowestLevel, immediateLevel, flushSize) {}

QVLogEventHubDestination::~QVLogEventHubDestination() { Shutdown(); }

void QVLogEventHubDestination::ChangeConfig(const EventHubDetails& details) {
    {
        CritSectScope lock(&m_parametersLock);
        m_details = details;
    }
    if (details.level != 10)
        SetLowestLevel(static_cast<QVLogLevel>(details.level));
}

EventHubDetails QVLogEventHubDestination::GetConfig() const {
    CritSectScope lock(&m_parametersLock);
    return m_details;
}

std::string QVLogEventHubDestination::GenerateMessage(const std::string& line) const {
    std::string event = "{";
    {
        CritSectScope lock(&m_parametersLock);
        const std::pair<const char*, const std::string*> members[] = {
            {"sessionid", &m_sessionId},
            {"userid", &m_userId},
            {"gameid", &m_gameId},
            {"requestid", &m_requestId},
            {"clientrunid", &m_clientRunId},
            {"environment", &m_details.environment},
            {"region", &m_details.region},
            {"deviceid", &m_deviceId},
            {"buildnumber", &m_details.buildNumber},
            {"buildhash", &m_details.buildHash},
        };
        for (const auto& m : members)
            if (!m.second->empty())
                event += std::string("  \"") + m.first + "\": " + JsonString(*m.second) + ",";
    }
    if (const char* name = EventLevelName(ExtractQVLogLevel(line)))
        event += std::string("  \"logLevel\": \"") + name + "\",";
    event += "  \"service\": \"" + GetMessageSourceComponent(line) + "\",";
    event += "  \"message\": " + MessageValue(line);
    event += "}";
    if (!CheckJsonObject(event))
        return "";
    return event;
}

void QVLogEventHubDestination::ThreadedFlushLines(std::vector<std::string>& batch) {
    const EventHubDetails details = GetConfig();
    if (details.url.empty())
        return;
    FlushScope scope(this);

    std::vector<std::string> work;
    {
        CritSectScope lock(&m_unsentLock);
        work = m_unsentLines;
    }
    work.insert(work.end(), batch.begin(), batch.end());

    CurlSession session(getNativeNetworkCAFile());
    while (!work.empty() && !StopRequested()) {
        const std::string event = GenerateMessage(work.back());
        if (!event.empty() && session.PostEventHub(details.url, details.sas, event, 100)) {
            work.pop_back();
            continue;
        }
        if (event.empty() || RejectedForGood(session.LastResponseCode())) {
            // Sending this line again cannot succeed: drop it, go on with the older ones.
            QVLogLine(WARNING, "Event Hub log line dropped (status %ld)", session.LastResponseCode());
            work.pop_back();
            continue;
        }
        if (work.size() > m_unsentLimit)
            work.erase(work.begin(), work.end() - static_cast<std::ptrdiff_t>(m_unsentLimit));
        CritSectScope lock(&m_unsentLock);
        m_unsentLines.swap(work);
        return;
    }
    // Everything went out, or stop cut the batch short (the rest is dropped).
    CritSectScope lock(&m_unsentLock);
    m_unsentLines.clear();
}
