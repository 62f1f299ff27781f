#include "engine/QVEngineConnectInfo.h"

#include "transport/QVRTPSessionInterface.h"
#include "log/QVLog.h"
#include "osa/OSARollingDiff.h"
#include "transport/QVConnection.h"
#include "transport/rtp/RTPErrors.h"

#include <cstdlib>
#include <cstring>
#include <vector>

bool tEngineConnectInfo::CheckPingDue(uint32_t nowMs) {
    uint32_t last = m_uLastPingTime;
    for (;;) {
        int64_t gap = RollingDiff(last, nowMs);
        if (std::llabs(gap) < QV_PING_INTERVAL_MS)
            return false;
        if (m_uLastPingTime.CompareExchange(last, nowMs))
            return true;
    }
}

bool tEngineConnectInfo::RTPAllowed(const CIRTPSession* session) const {
    int32_t threshold = m_iTCPPackets;
    return iRTPPacketWaitCounter >= threshold && threshold != -1 && session != nullptr && m_bHaveHandshake;
}

bool tEngineConnectInfo::TransmitPacketOnRTPIfPossible(CIRTPSession* session, int queue, const tQVNetHeader* header,
                                                       const unsigned char* data) {
    if (!header || !data)
        return false;
    if (RTPAllowed(session)) {
        std::vector<unsigned char> buffer(QV_NET_HEADER_SIZE + header->dataSize);
        QVNetHeaderEncode(*header, buffer.data());
        if (header->dataSize)
            std::memcpy(buffer.data() + QV_NET_HEADER_SIZE, data, header->dataSize);
        QVLogTiming(LOG_SHOW_OUTPUT_PACKETS, "TransmitPacketOnRTPIfPossible() attempting RTP send");
        int r = session->SendSinglePacket(buffer.data(), buffer.size(), QV_RTP_PAYLOAD_TYPE, false, 0);
        if (r >= 0)
            return true;
        QVLogLine(ERROR, "%s", qvrtp::RTPGetErrorString(r).c_str());
    }
    QVLogLine(LOG_RTP_HANDSHAKE_DEBUG,
              "TransmitPacketOnRTPIfPossible() TCP fallback: iRTPPacketWaitCounter=%d, m_iTCPPackets=%d, have "
              "handshake=%c",
              static_cast<int>(iRTPPacketWaitCounter), static_cast<int>(m_iTCPPackets), m_bHaveHandshake ? 'Y' : 'N');
    if (!m_pConnection)
        return false;
    return m_pConnection->TransmitPacket(queue, header, data);
}
