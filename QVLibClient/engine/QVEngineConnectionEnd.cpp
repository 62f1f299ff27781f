// Ending a connection in the engine base: unlinking it from player slots and
// coders, and disconnecting it (close, delete, erase the record).
#include "engine/QVEngine.h"

#include "coder/Coder.h"
#include "engine/QVCoderInfo.h"
#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void RemoveEvery(std::list<CCoder*>& list, CCoder* coder) { list.remove(coder); }
void RemoveEvery(std::list<CQVConnection*>& list, CQVConnection* connection) { list.remove(connection); }

} // namespace

void CQVEngine::UnlinkConnection(tEngineConnectInfo* record) {
    if (!record)
        return;
    // The coder code looks records up again while this holds the lock.
    const bool wasHeld = m_bConnectionsHeldForUnlink;
    m_bConnectionsHeldForUnlink = true;

    for (int32_t slot : std::vector<int32_t>(record->m_aiPlayerIndexes))
        if (slot >= 0)
            ReleasePlayer(slot);

    while (!record->m_outputCoders.empty()) {
        CCoder* coder = record->m_outputCoders.front();
        auto info = FindCoderInfo(coder);
        if (info == CoderListEnd()) {
            record->m_outputCoders.pop_front();
            continue;
        }
        RemoveEvery(info->m_destinations, record->m_pConnection);
        RemoveEvery(record->m_outputCoders, coder);
        CheckCoderRefCount(&*info);
    }
    for (std::list<CCoder*>* inputs : {&record->m_videoCoders, &record->m_audioCoders}) {
        while (!inputs->empty()) {
            CCoder* coder = inputs->front();
            auto info = FindCoderInfo(coder);
            if (info != CoderListEnd())
                UnlinkCoderFromConnection(&*info, record, false);
            // Whatever the unlink did, this entry goes, so the loop ends.
            RemoveEvery(*inputs, coder);
        }
    }
    m_bConnectionsHeldForUnlink = wasHeld;
}

int CQVEngine::ProcessEndConnection(CQVConnection* connection) {
    if (!FindConnectionInfo(connection))
        return 0;
    QVLogLine(IMPORTANT, "CQVEngine : ProcessEndConnection");
    CritSectScope scope(&m_connectionsLock);
    tEngineConnectInfo* record = FindConnectionInfoLocked(connection);
    if (!record)
        return 0;
    const bool wasHeld = m_bConnectionsHeldForUnlink;
    m_bConnectionsHeldForUnlink = true;
    if (connection->m_bRetry)
        UnlinkConnection(record); // it connects again by itself: record and connection stay
    else
        DisconnectConnection(record, true);
    m_bConnectionsHeldForUnlink = wasHeld;
    return 0;
}

void CQVEngine::DisconnectConnection(tEngineConnectInfo* record, bool alreadyClosed) {
    if (!record)
        return;
    // Closed before the lock is taken: Close joins the network thread, which
    // may be waiting for "CQVEngineConnections" in a look-up.
    if (!alreadyClosed && record->m_pConnection) {
        QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() calling Close()");
        record->m_pConnection->Close();
    }
    // Under the lock (taken here unless ProcessEndConnection holds it), so no
    // other thread's look-up sees the record while it goes.
    const bool wasHeld = m_bConnectionsHeldForUnlink;
    std::unique_ptr<CritSectScope> scope;
    if (!wasHeld)
        scope = std::make_unique<CritSectScope>(&m_connectionsLock);
    m_bConnectionsHeldForUnlink = true;

    QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() calling UnlinkConnection()");
    UnlinkConnection(record);
    ReduceEntityCount(record->m_uEntityType);
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [record](const tEngineConnectInfo& r) { return &r == record; });
    if (it != m_connections.end() && record->m_iPins != 0) {
        // The input thread is sending with it: out of the list now, freed by
        // the engine thread once it lets go.
        QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() keeping a record in use until it is released");
        m_retiredConnections.splice(m_retiredConnections.end(), m_connections, it);
        ++m_iRetiredConnections;
    } else {
        QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() deleting connection");
        delete record->m_pConnection;
        record->m_pConnection = nullptr;
        if (it != m_connections.end()) {
            QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() erasing connection from list");
            m_connections.erase(it);
        }
    }
    m_bConnectionsHeldForUnlink = wasHeld;
}

CQVEngine::CRecordPin CQVEngine::PinFirstConnection() {
    CritSectScope scope(&m_connectionsLock);
    return m_connections.empty() ? CRecordPin() : CRecordPin(&m_connections.front());
}

void CQVEngine::StopConnectionThreads() {
    // Only the engine thread (stopped by now) and the destructor delete
    // connections, so the pointers stay valid outside the lock; the joins
    // happen outside it, as a network thread may be waiting for it. A
    // listener may adopt one more connection before it is joined: a few
    // passes take those too.
    std::vector<CQVConnection*> stopped;
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<CQVConnection*> connections;
        {
            CritSectScope scope(&m_connectionsLock);
            for (const std::list<tEngineConnectInfo>* list : {&m_connections, &m_retiredConnections})
                for (const tEngineConnectInfo& r : *list)
                    if (r.m_pConnection && std::find(stopped.begin(), stopped.end(), r.m_pConnection) == stopped.end())
                        connections.push_back(r.m_pConnection);
        }
        if (connections.empty())
            break;
        for (CQVConnection* c : connections) {
            c->StopThread();
            stopped.push_back(c);
        }
    }
}

void CQVEngine::ReapRetiredConnections(bool force) {
    CritSectScope scope(&m_connectionsLock);
    for (auto it = m_retiredConnections.begin(); it != m_retiredConnections.end();) {
        if (!force && it->m_iPins != 0) {
            ++it;
            continue;
        }
        if (it->m_iPins != 0)
            QVLogLine(ERROR, "CQVEngine: freeing a connection record still in use by another thread");
        delete it->m_pConnection;
        it = m_retiredConnections.erase(it);
        --m_iRetiredConnections;
    }
}
