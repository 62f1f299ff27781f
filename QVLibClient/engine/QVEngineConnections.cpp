// Connection records and pings of the engine base.
#include "engine/QVEngine.h"

#include "engine/QVSecureRandom.h"
#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "osa/OSARollingDiff.h"
#include "transport/QVConnection.h"

#include <sys/time.h>
#include <vector>

namespace {

void TimeOfDay(uint32_t& seconds, uint32_t& microseconds) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    seconds = static_cast<uint32_t>(tv.tv_sec);
    microseconds = static_cast<uint32_t>(tv.tv_usec);
}

tQVNetHeader MakeHeader(uint16_t type, size_t size) {
    tQVNetHeader h;
    h.packetType = type;
    h.dataSize = static_cast<uint32_t>(size);
    return h;
}

} // namespace

void CQVEngine::AddConnection(tEngineConnectInfo* record) {
    QVLogLine(IMPORTANT, "CQVEngine : AddConnection");
    CritSectScope scope(&m_connectionsLock);
    const uint32_t now = NowMS();
    record->m_uLastPingTime = now;
    record->m_uAddedTime = now;
    record->m_uOwnHelloNumber = QVSecureRandomNonZero32();
    record->m_uLastHelloTime = 0;
    record->iRTPPacketWaitCounter = 0;
    record->m_bHaveHandshake = false;
    record->m_uPeerHelloNumber = 0;
    record->m_iHelloCount = 0;
    record->m_iTCPPackets = m_iTCPPackets;
    m_connections.push_back(*record);
    tEngineConnectInfo& stored = m_connections.back();
    if (stored.m_pConnection) {
        stored.m_pConnection->m_pOwnerData = &stored;
        // Before Setup the setting is unread (-1): the connection keeps its
        // default until Setup gives every record the setting.
        if (m_iTransmitBufferLimit > 0)
            stored.m_pConnection->SetTransmitQueueLimit(m_iTransmitBufferLimit);
    }
    IncreaseEntityCount(stored.m_uEntityType);
}

tEngineConnectInfo* CQVEngine::FindConnectionInfo(const CQVConnection* connection) {
    CritSectScope scope(&m_connectionsLock);
    return FindConnectionInfoLocked(connection);
}

tEngineConnectInfo* CQVEngine::FindConnectionInfoLocked(const CQVConnection* connection) {
    for (tEngineConnectInfo& record : m_connections)
        if (record.m_pConnection == connection)
            return &record;
    return nullptr;
}

void CQVEngine::SetTCPPacketThresholdAllConnections(int packets) {
    CritSectScope scope(&m_connectionsLock);
    m_iTCPPackets = packets;
    for (tEngineConnectInfo& record : m_connections)
        record.m_iTCPPackets = packets;
}

void CQVEngine::SetTransmitBufferLimitAllConnections(int packets) {
    CritSectScope scope(&m_connectionsLock);
    m_iTransmitBufferLimit = packets;
    for (tEngineConnectInfo& record : m_connections)
        if (record.m_pConnection)
            record.m_pConnection->SetTransmitQueueLimit(packets);
}

size_t CQVEngine::GetConnectionCount() {
    CritSectScope scope(&m_connectionsLock);
    return m_connections.size();
}

int CQVEngine::GetEntityCount(uint32_t type) const {
    return type < QV_ENTITY_TYPE_COUNT ? m_aiEntityCounts[type].load() : 0;
}

void CQVEngine::IncreaseEntityCount(uint32_t type) {
    if (type >= QV_ENTITY_TYPE_COUNT) {
        QVLogLine(ERROR, "Peer type %d is outside range - entity count will be wrong - cannot add",
                  static_cast<int>(type));
        return;
    }
    ++m_aiEntityCounts[type];
}

void CQVEngine::ReduceEntityCount(uint32_t type) {
    if (type >= QV_ENTITY_TYPE_COUNT) {
        QVLogLine(ERROR, "Peer type %d is outside range - entity count will be wrong - cannot remove",
                  static_cast<int>(type));
        return;
    }
    --m_aiEntityCounts[type];
}

void CQVEngine::PreparePingRequest(tQVNetHeader* header, tQVPacketPing* ping) {
    header->packetType = QV_PACKET_PING_REQ;
    header->dataSize = tQVPacketPing::kSize;
    TimeOfDay(ping->seconds, ping->microseconds);
    ping->milliseconds = OSA_ReadAccurateMillisecondTimer();
}

bool CQVEngine::SendPingRequest(CQVConnection* connection) {
    tQVNetHeader header{};
    tQVPacketPing ping;
    PreparePingRequest(&header, &ping);
    std::vector<uint8_t> payload;
    QVWritePing(ping, payload);
    return TransmitPacket(nullptr, connection, QV_QUEUE_CONTROL, &header, payload.data());
}

bool CQVEngine::SendPingReply(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* request) {
    tQVPacketPing req;
    if (!header || !QVParsePing(request, header->dataSize, req)) {
        // A short request (down to none at all) has nothing to echo: refuse it
        // rather than read past what arrived.
        QVLogLine(ERROR, "SendPingReply: ping request of %u bytes is shorter than %u, dropped",
                  header ? static_cast<unsigned>(header->dataSize) : 0u, static_cast<unsigned>(tQVPacketPing::kSize));
        return false;
    }
    uint32_t seconds, microseconds;
    TimeOfDay(seconds, microseconds);
    tQVPacketPing reply = QVMakePingReply(req, seconds, microseconds, OSA_ReadAccurateMillisecondTimer());
    std::vector<uint8_t> payload;
    QVWritePing(reply, payload);
    tQVNetHeader replyHeader = MakeHeader(QV_PACKET_PING_REPLY, payload.size());
    return TransmitPacket(nullptr, connection, QV_QUEUE_CONTROL, &replyHeader, payload.data());
}

int CQVEngine::ProcessReceivePingReply(CQVConnection* connection, const tQVNetHeader*, const tQVPacketPing* reply,
                                       unsigned receiveTime) {
    // The reply carries back the accurate clock of the request it answers.
    const int32_t roundTrip = RollingDiff(reply->echoMilliseconds, static_cast<uint32_t>(receiveTime));
    QVLogLine(IMPORTANT, "Ping=%dms", static_cast<int>(roundTrip));
    if (roundTrip <= QV_PING_MAX_KEPT_MS)
        if (tEngineConnectInfo* record = FindConnectionInfo(connection))
            record->m_pingStatistics.AddRollingSample(roundTrip);
    return 1;
}
