// Identification of the engine base: the packet each side sends first, and
// the adoption of connections a listening connection accepts.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <vector>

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
