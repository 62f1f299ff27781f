// Identification of the engine base: the packet each side sends first, and
// the adoption of connections a listening connection accepts.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <arpa/inet.h>

#include <vector>

// A quality of -1 selects mode 0, which announces our RTP port; other values select mode 1 and
// send the low byte of the quality, so 300 would go out as 44. ProcessReceiveIdPacket reads the
// two modes back.
bool CQVEngine::SendIDpacket(CQVConnection* connection, int quality, unsigned char maxPlayers) {
    tQVPacketID id;
    id.entityType = static_cast<uint16_t>(m_uOwnEntityType);
    id.versionMajor = QV_CLIENT_VERSION_MAJOR;
    id.versionMinor = QV_CLIENT_VERSION_MINOR;
    id.versionPatch = QV_CLIENT_VERSION_PATCH;
    if (quality == -1) {
        id.mode = 0;
        id.rtpPort = getRTPPort(connection);
    } else {
        id.mode = 1;
        id.parameter = static_cast<uint8_t>(quality & 0xFF);
    }
    id.players = maxPlayers;
    std::vector<uint8_t> payload;
    QVWriteID(id, payload);
    tQVNetHeader header{};
    header.packetType = QV_PACKET_ID;
    header.dataSize = static_cast<uint32_t>(payload.size());
    return TransmitPacket(nullptr, connection, QV_QUEUE_CONTROL, &header, payload.data());
}

// Takes over an accepted connection: returns 1 once it is adopted, and 0 for null or when no RTP
// session is free, in which case the pointer is no longer valid.
int CQVEngine::OnNewConnection(CQVConnection* connection) {
    if (!connection)
        return 0;
    tEngineConnectInfo record;
    record.m_pConnection = connection;
    record.m_uEntityType = 0;
    record.iRTPPacketWaitCounter = 0;
    record.m_inputSetup = tQVPacketInputSetup();
    if (!AssignRTPSession(&record)) {
        QVLogLine(ERROR, "No available RTP session for new connection.");
        // Not adopted: nobody else owns an accepted connection.
        delete connection;
        return 0;
    }
    // The callbacks and the record are in place before Open, so traffic that follows finds this
    // engine and its record.
    connection->m_pReceiver = this;
    connection->m_pConnStatus = this;
    AddConnection(&record);
    connection->Open();
    SendIDpacket(connection, -1, 1);
    SendPingRequest(connection);

    QVLogLine(IMPORTANT, "Address: %s:%s", connection->GetAddress(), connection->GetService());
    in_addr address{};
    // Only a numeric IPv4 address parses; otherwise no RTP destination is added, yet the
    // connection stays adopted.
    if (inet_pton(AF_INET, connection->GetAddress(), &address) == 1)
        addRTPDestination(ntohl(address.s_addr), record);
    return 1;
}
