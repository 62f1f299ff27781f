// Engine client: the connection result, the end of the connection and its
// teardown of the targets, disconnecting. Engine thread.
#include "engine/QVEngineClient.h"

#include "log/QVLog.h"

int CQVEngineClient::ProcessConnectionResult(CQVConnection* connection, bool connected) {
    if (!connected) {
        m_bConnectionFailed = true;
        ShowDisconnectedGraphic();
        return 1;
    }
    m_bConnectionSucceeded = true;
    m_bConnectionEnded = false;
    // No local player records exist before any input: one player.
    const unsigned char players = 1;
    if (!SendIDpacket(connection, m_iPreConnectionStreamQuality, players))
        return 0;
    return SendPingRequest(connection) ? 1 : 0;
}

int CQVEngineClient::ProcessEndConnection(CQVConnection* connection) {
    CQVEngine::ProcessEndConnection(connection);
    {
        CritSectScope scope(&m_inputLock);
        if (m_pInputTarget)
            m_pInputTarget->OnInputSetup(tQVPacketInputSetup());
    }
    {
        WORMCritSectScopeRead scope(m_audioLock);
        if (m_pAudioTarget)
            m_pAudioTarget->Stop();
    }
    ShowDisconnectedGraphic();
    m_bConnectionEnded = true;
    return 1;
}

void CQVEngineClient::DisconnectConnection(tEngineConnectInfo* record, bool alreadyClosed) {
    // The owner's SendSaveRequest writes the save state: read it under its lock,
    // call back without it.
    SaveStatusCallback callback = nullptr;
    {
        CritSectScope scope(&m_saveLock);
        if (m_bSavePending && m_pSaveStatusCallback) {
            callback = m_pSaveStatusCallback;
            m_bSavePending = false;
            m_saveFailureReason = L"Connection Lost";
        }
    }
    if (callback) {
        QVLogLine(IMPORTANT, "Reporting save failed due to disconnection");
        callback(false, L"Connection Lost");
    }
    CQVEngine::DisconnectConnection(record, alreadyClosed);
}
