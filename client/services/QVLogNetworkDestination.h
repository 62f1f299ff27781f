#pragma once
// Network log destinations: QVLogNetworkDestination, a threaded destination
// that keeps the session and client identifiers, JSON-escapes every line and
// holds the lines not sent yet (at most the newest 1000); and
// QVLogEventHubDestination, which posts each line as an Azure Event Hubs
// event from its writer thread ("EventHubDestinationThread"), newest first.
//
// Lines logged by the writer thread while it posts (its own failure lines)
// are not taken into this destination, so a failing endpoint cannot feed
// itself. A line the endpoint rejects for good (a 4xx status, or an event
// that cannot be built) is dropped instead of blocking the older lines.

#include "log/QVLogThreadedDestination.h"
#include "osa/CritSect.h"

#include <cstdint>
#include <string>
#include <vector>

class QVLogNetworkDestination : public QVLogThreadedDestination {
public:
    // The writer thread is named name + "Thread", the locks name +
    // "Parameters" and name + "UnsentLines".
    QVLogNetworkDestination(const std::string& name, const std::string& deviceId, const std::string& clientRunId,
                            QVLogLevel lowestLevel, QVLogLevel immediateLevel, uint64_t flushSize);
    ~QVLogNetworkDestination() override;

    // Any thread (the UI thread sets them around a game session).
    void SetSessionId(const std::string& id);
    void SetUserId(const std::string& id);
    void SetGameId(const std::string& id);
    void SetRequestId(const std::string& id);

    // Buffers encodeJSON(line) (see QVLogDestination::Log). Any thread.
    void Log(const QVLogLevel& level, const std::string& line) override;
    void LogDestinationDetails() override;

    size_t UnsentCount();

protected:
    // Set while this destination's writer posts: lines it logs then are not
    // taken in (see Log).
    bool OnOwnWriterInFlush() const;
    class FlushScope {
    public:
        explicit FlushScope(const QVLogNetworkDestination* d);
        ~FlushScope();

    private:
        const QVLogNetworkDestination* m_previous;
    };

    std::string m_parametersLockName;
    std::string m_unsentLockName;
    std::string m_deviceId;
    std::string m_clientRunId;
    mutable CritSect m_parametersLock;
    std::string m_sessionId, m_userId, m_requestId, m_gameId; // guarded by m_parametersLock
    CritSect m_unsentLock;
    std::vector<std::string> m_unsentLines; // guarded by m_unsentLock, oldest first
    uint64_t m_unsentLimit = 1000;
};

// Logging settings sent by the web front end.
struct EventHubDetails {
    std::string url;
    std::string sas; // shared access signature: sent as the Authorization header, never logged
    std::string environment, region, buildNumber, buildHash;
    int level = 10; // a QVLogLevel, 10: not set

    bool Valid() const;
    // One line at `level`: the address without its query, "sas :xxx" for
    // the signature, the level, and the names of the settings given.
    void LogDetails(QVLogLevel level) const;
};

class QVLogEventHubDestination : public QVLogNetworkDestination {
public:
    QVLogEventHubDestination(const std::string& deviceId, const std::string& clientRunId, QVLogLevel lowestLevel,
                             QVLogLevel immediateLevel, uint64_t flushSize);
    ~QVLogEventHubDestination() override;

    // UI thread. A level other than 10 becomes the lowest level at once.
    void ChangeConfig(const EventHubDetails& details);
    EventHubDetails GetConfig() const;

    // The JSON event for one stored (escaped) line; "" if it cannot be built.
    std::string GenerateMessage(const std::string& line) const;

    // Writer thread.
    void ThreadedFlushLines(std::vector<std::string>& batch) override;

private:
    EventHubDetails m_details; // guarded by m_parametersLock
};
