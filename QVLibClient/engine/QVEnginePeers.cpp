// Peer operations of the engine base: the connection result, the received
// identification and the RTP hello handshake's sends and answers. Adopting
// and ending connections are in QVEngineIdentification.cpp and
// QVEngineConnectionEnd.cpp.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <vector>

// The result flag is ignored and 1 is returned even without a record. Zeroing the time makes the
// elapsed time in AttemptRTPHandshake exceed its interval.
int CQVEngine::ProcessConnectionResult(CQVConnection* connection, bool) {
    // The next idle pass sends a hello.
    if (tEngineConnectInfo* record = FindConnectionInfo(connection))
        record->m_uLastHelloTime = 0;
    return 1;
}

// Stores what the peer announced and acts on its mode. Returns 0 without a record or id, and 1
// otherwise, even when RTP could not be opened.
int CQVEngine::ProcessReceiveIdPacket(CQVConnection* connection, const tQVNetHeader*, const tQVPacketID* id) {
    QVLogLine(INFO, "Received ID packet.");
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (!record || !id)
        return 0;
    {
        // The input thread reads the version under the same lock.
        CritSectScope scope(&m_connectionsLock);
        record->m_uVersionMajor = id->versionMajor;
        record->m_uVersionMinor = id->versionMinor;
        record->m_uVersionPatch = id->versionPatch;
    }
    QVLogLine(IMPORTANT, "ID from peer version %u.%u.%u", static_cast<unsigned>(id->versionMajor),
              static_cast<unsigned>(id->versionMinor), static_cast<unsigned>(id->versionPatch));
    // Mode 1 carries a stream quality, read as a signed byte: 200 becomes -56. Mode 0 carries the
    // RTP port. With another mode only the version and entity type are used.
    if (id->mode == 1) {
        record->m_iStreamQuality = static_cast<int8_t>(id->parameter);
    } else if (id->mode == 0) {
        QVLogLine(IMPORTANT, "New-style server. Received RTP port %d.", static_cast<int>(id->rtpPort));
        if (!ClientOpenRTP(record, id->rtpPort))
            QVLogLine(ERROR, "ProcessReceiveIdPacket: Could not open RTP connection");
    }
    // Sign extension restores a type that was cut to 16 bits for sending: 0xFFFF becomes
    // 0xFFFFFFFF, while 5 stays 5.
    const uint32_t announced = static_cast<uint32_t>(static_cast<int16_t>(id->entityType));
    // The old type is taken out before the new one is counted, so a repeated ID packet does not
    // count the peer twice.
    ReduceEntityCount(record->m_uEntityType);
    IncreaseEntityCount(announced);
    record->m_uEntityType = announced;
    return 1;
}

// Say our number is 7 and the peer's is 9. The peer's first hello carries 9 and 0, which teaches
// us 9; our next hello carries 7 and 9; the peer's following one carries 9 and 7, and the 7
// completes the handshake on our side.
int CQVEngine::ProcessReceiveHelloRTPPacket(CQVConnection* connection, const tQVNetHeader*,
                                            const tQVPacketHelloRTP* hello) {
    if (!hello)
        return 0;
    DumpHelloRTPPacket("Received", hello);
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (!record) {
        QVLogLine(IMPORTANT, "Unable to find corresponding connection for RTP hello packet.\n");
        return 0;
    }
    // Zero stands for not known yet. Once a nonzero number is stored, later hellos do not replace
    // it.
    if (record->m_uPeerHelloNumber == 0) {
        QVLogLine(IMPORTANT, "Peer RTP handshake number received.");
        record->m_uPeerHelloNumber = hello->ownNumber;
        record->m_uLastHelloTime = 0; // the next idle pass answers with a hello that echoes it
    }
    // The peer can echo our number only after receiving one of our hellos, so a match shows that
    // our direction works.
    if (!record->m_bHaveHandshake && hello->peerNumber == record->m_uOwnHelloNumber) {
        record->m_bHaveHandshake = true;
        QVLogLine(IMPORTANT, "RTP handshake successful from my side.");
    }
    return 1;
}

// Sends through the RTP session directly and not through TransmitPacket, whose connection path
// would prove nothing about RTP. The count is raised first, as it becomes the sequence number.
bool CQVEngine::SendHelloRTPPacket(tEngineConnectInfo* record) {
    if (!record)
        return false;
    ++record->m_iHelloCount;
    if (static_cast<int16_t>(record->m_iHelloCount) % 10 == 0)
        QVLogLine(IMPORTANT, "RTP Handshake : sending : %d me: %d them: %d", static_cast<int>(record->m_iHelloCount),
                  static_cast<int>(record->m_uOwnHelloNumber), static_cast<int>(record->m_uPeerHelloNumber));
    tQVPacketHelloRTP hello;
    hello.entityType = static_cast<uint16_t>(m_uOwnEntityType);
    hello.sequence = static_cast<uint16_t>(record->m_iHelloCount);
    hello.ownNumber = record->m_uOwnHelloNumber;
    hello.peerNumber = record->m_uPeerHelloNumber;
    std::vector<uint8_t> payload;
    QVWriteHelloRTP(hello, payload);
    const std::vector<uint8_t> packet = QVBuildFrame(QV_PACKET_HELLO_RTP, payload);
    CIRTPSession* session = GetRTPSession(record);
    // A missing session yields -1 and so shares the handling of a failed send.
    const int result =
        session ? session->SendSinglePacket(packet.data(), packet.size(), QV_RTP_PAYLOAD_TYPE, false, 0) : -1;
    if (result < 0) {
        QVLogLine(IMPORTANT, "Could not send handshake because: %d (RTP might not be set up yet)", result);
        // Taken back so that a failed attempt uses up no sequence number.
        --record->m_iHelloCount;
        return false;
    }
    DumpHelloRTPPacket("Sending", &hello);
    return true;
}
