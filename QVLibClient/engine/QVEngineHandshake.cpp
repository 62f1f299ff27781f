// The RTP hello handshake of the engine base: each side proves to the other
// that its RTP packets arrive, by numbers echoed back over RTP.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"

namespace {

// Hello intervals: quick while the peer's number is unknown, then slow.
constexpr uint32_t kHelloIntervalUnknownMs = 50;
constexpr uint32_t kHelloIntervalKnownMs = 1000;

} // namespace

void CQVEngine::AttemptRTPHandshake() {
    // Held against a record being added from a network thread meanwhile;
    // SendHelloRTPPacket takes only the RTP session's lock.
    CritSectScope scope(&m_connectionsLock);
    const uint32_t now = NowMS();
    for (tEngineConnectInfo& record : m_connections) {
        QVLogLine(LOG_RTP_HANDSHAKE_DEBUG, "RTP Handshake: Considering sending. last send: %d now: %d.",
                  static_cast<int>(record.m_uLastHelloTime), static_cast<int>(now));
        const uint32_t interval = record.m_uPeerHelloNumber == 0 ? kHelloIntervalUnknownMs : kHelloIntervalKnownMs;
        if (now - record.m_uLastHelloTime > interval) {
            SendHelloRTPPacket(&record);
            record.m_uLastHelloTime = now;
        }
    }
}

void CQVEngine::DumpHelloRTPPacket(const char* direction, const tQVPacketHelloRTP* hello) {
    if (!hello)
        return;
    QVLogLine(LOG_RTP_HANDSHAKE_DEBUG, "RTP Handshake: %s hello #%d: \"I'm %d, you're %d.\"",
              direction ? direction : "", static_cast<int>(hello->sequence), static_cast<int>(hello->ownNumber),
              static_cast<int>(hello->peerNumber));
}
