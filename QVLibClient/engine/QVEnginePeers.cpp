// Peer operations of the engine base whose full behaviour (identification,
// ping statistics, the RTP hello handshake, ending and adopting connections)
// belongs with the connection and handshake work; the bodies here keep the
// base's results so a derived engine runs before that work lands.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "transport/QVConnection.h"

int CQVEngine::OnNewConnection(CQVConnection* connection) {
    // Not adopted: no serving engine in this system accepts connections yet.
    QVLogLine(ERROR, "No available RTP session for new connection.");
    delete connection;
    return 0;
}

int CQVEngine::ProcessConnectionResult(CQVConnection* connection, bool) {
    // The next idle pass sends a hello.
    if (tEngineConnectInfo* record = FindConnectionInfo(connection)) record->m_uLastHelloTime = 0;
    return 1;
}

int CQVEngine::ProcessReceiveIdPacket(CQVConnection* connection, const tQVNetHeader*, const tQVPacketID*) {
    QVLogLine(INFO, "Received ID packet.");
    return FindConnectionInfo(connection) ? 1 : 0;
}


int CQVEngine::ProcessReceiveHelloRTPPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketHelloRTP*) {
    return 1;
}

bool CQVEngine::SendHelloRTPPacket(tEngineConnectInfo*) { return false; }

int CQVEngine::ProcessEndConnection(CQVConnection*) { return 0; }

void CQVEngine::DisconnectConnection(tEngineConnectInfo* record, bool alreadyClosed) {
    if (!alreadyClosed && record && record->m_pConnection) {
        QVLogLine(IMPORTANT, "CQVEngine::DisconnectConnection() calling Close()");
        record->m_pConnection->Close();
    }
}
