// Engine client: construction, set-up, targets and their locks, threads, the
// disconnect picture and the idle step.
#include "engine/QVEngineClient.h"

#include "coder/Decoder.h"
#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <vector>

namespace {

// The default disconnect picture's pixel, in memory order.
constexpr uint8_t kDisconnectPixel[4] = {0x45, 0x26, 0x11, 0xFF};
constexpr int kPixelFormatXRGB = 1;
// Call-site number of the keep-alive's error line.
constexpr int kKeepAliveCallSite = 3162;
// Bounds the destructor's disconnect loop should a record not go away.
constexpr int kMaxDisconnectPasses = 64;

} // namespace

CQVEngineClient::CQVEngineClient()
    : m_audioLock("ClientAudioTarget"), m_inputLock("ClientInputTarget"), m_videoLock("ClientVideoTarget"),
      m_reportingLock("ClientReportingTarget") {
    m_uOwnEntityType = QV_ENTITY_CLIENT;
    std::vector<uint8_t> pixels(static_cast<size_t>(QV_DISCONNECT_PICTURE_WIDTH) * QV_DISCONNECT_PICTURE_HEIGHT * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int b = 0; b < 4; ++b)
            pixels[i + b] = kDisconnectPixel[b];
    m_disconnectPicture.CreateFromRawData(kPixelFormatXRGB, QV_DISCONNECT_PICTURE_HEIGHT, QV_DISCONNECT_PICTURE_WIDTH,
                                          pixels.data());
}

CQVEngineClient::~CQVEngineClient() {
    // The owner has stopped both threads. DisconnectConnection erases the
    // record it is given; the pass bound keeps a record that stays from
    // looping for ever.
    for (int pass = 0; pass < kMaxDisconnectPasses; ++pass) {
        tEngineConnectInfo* first = nullptr;
        {
            CritSectScope scope(&m_connectionsLock);
            if (m_connections.empty())
                break;
            first = &m_connections.front();
        }
        DisconnectConnection(first, false);
    }
    {
        WORMCritSectScopeWrite scope(m_audioLock);
        m_pAudioTarget = nullptr;
    }
    {
        CritSectScope scope(&m_videoLock);
        m_pVideoTarget = nullptr;
    }
    {
        CritSectScope scope(&m_inputLock);
        m_pInputTarget = nullptr;
    }
    {
        CritSectScope scope(&m_reportingLock);
        m_pReportingTarget = nullptr;
    }
    // Coders still listed (never linked, or left by a record that stayed)
    // are the engine's to delete.
    while (!m_coders.empty())
        ReleaseCoder(&m_coders.front());
}

bool CQVEngineClient::Setup(const char* server) {
    std::string address, port;
    if (!QVParseServerAddress(server, address, port)) {
        QVLogLine(ERROR, "Setup: '%s' is not an IPv4 address and port 1-65535", server ? server : "(null)");
        return false;
    }
    m_serverAddress = address;

    CQVConnection* connection = new CQVConnection;
    connection->m_pReceiver = this;
    connection->m_pConnStatus = this;
    connection->m_bRetry = false;
    connection->SetupConnection(QV_CONN_OUT, 1, address.c_str(), port.c_str());

    tEngineConnectInfo record;
    record.m_pConnection = connection;
    record.m_uEntityType = QV_ENTITY_SERVER;
    AddConnection(&record);

    if (!CQVEngine::Setup(""))
        return false;
    ShowDisconnectedGraphic();
    return connection->Open();
}

void CQVEngineClient::SetPreConnectionStreamQuality(int quality) {
    QVLogLine(INFO, "Set stream quality to %d\n", quality);
    m_iPreConnectionStreamQuality = quality;
}

void CQVEngineClient::SetVideoTarget(CQVDisplayBase* target) {
    CritSectScope scope(&m_videoLock);
    m_pVideoTarget = target;
}

void CQVEngineClient::SetAudioTarget(CQVAudioBase* target) {
    WORMCritSectScopeWrite scope(m_audioLock);
    m_pAudioTarget = target;
}

void CQVEngineClient::SetReportingTarget(CQVReportingBase* target) {
    CritSectScope scope(&m_reportingLock);
    m_pReportingTarget = target;
}

void CQVEngineClient::SetInputTarget(CQVInputBase* target) {
    CritSectScope scope(&m_inputLock);
    m_pInputTarget = target;
}

void CQVEngineClient::setDisconnectImage(const unsigned char* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) {
        QVLogLine(ERROR, "setDisconnectImage: refused a %d x %d picture", width, height);
        return;
    }
    CritSectScope scope(&m_videoLock);
    if (!m_disconnectPicture.CreateFromRawData(kPixelFormatXRGB, height, width, pixels)) {
        QVLogLine(ERROR, "setDisconnectImage: could not copy a %d x %d picture", width, height);
        return;
    }
    m_uDisconnectWidth = static_cast<uint32_t>(width);
    m_uDisconnectHeight = static_cast<uint32_t>(height);
}

void CQVEngineClient::ShowDisconnectedGraphic() {
    CritSectScope scope(&m_videoLock);
    if (!m_pVideoTarget)
        return;
    m_pVideoTarget->SetFrameGeometry(m_uDisconnectWidth, m_uDisconnectHeight,
                                     static_cast<float>(m_uDisconnectWidth) / static_cast<float>(m_uDisconnectHeight));
    const FRAME_TYPE type = FRAME_TYPE_DISCONNECTED;
    m_pVideoTarget->DrawScreen(&m_disconnectPicture, type);
}

bool CQVEngineClient::IsTerminating() { return CQVEngine::IsTerminating(); }

bool CQVEngineClient::StartThread() {
    if (!CQVEngine::StartThread())
        return false;
    return m_rtpSession.StartThread();
}

void CQVEngineClient::StopThread() {
    m_rtpSession.StopThread();
    CQVEngine::StopThread();
}

CONNECTION_PROTOCOL CQVEngineClient::GetConnectionType() {
    return m_rtpSession.IsReceivingData() ? CONNECTION_PROTOCOL_RTP : CONNECTION_PROTOCOL_TCP;
}

void CQVEngineClient::ProcessEngineIdle() {
    CRTPSession::CheckError(m_rtpSession.NATKeepAlive(), kKeepAliveCallSite);
    CheckConnectionHealth();
    AttemptRTPHandshake();
}

bool CQVEngineClient::ClientOpenRTP(tEngineConnectInfo* record, unsigned short port) {
    QVLogLine(IMPORTANT, "UDP to %s:%d.", m_serverAddress.c_str(), static_cast<int>(port));
    return m_rtpSession.Create(this, record ? record->m_pConnection : nullptr, m_serverAddress.c_str(), port);
}

void CQVEngineClient::addRTPDestination(unsigned ipv4Address, const tEngineConnectInfo&) {
    m_rtpSession.AddDestinationLocked(ipv4Address, static_cast<int>(m_uRTPDestinationPort));
}

uint16_t CQVEngineClient::getRTPPort(const CQVConnection*) { return 0; }

CIRTPSession* CQVEngineClient::GetRTPSession(tEngineConnectInfo*) { return &m_rtpSession; }

void CQVEngineClient::processRTPThread() {}

CCoder* CQVEngineClient::createCoder() { return new CDecoder; }

bool CQVEngineClient::OnInputSetup(const tQVPacketInputSetup& setup) {
    CritSectScope scope(&m_inputLock);
    return m_pInputTarget ? m_pInputTarget->OnInputSetup(setup) : false;
}
