/*
 * Opens the RTP session to one server, hands what arrives to a CIRTPReceiver and sends frame
 * reports back. Create fills in the library parameters, opens the session, limits it to the
 * server's address and then primes the path. After that the base class's poll step enters at
 * ProcessRTPPacket, whose base version checks the payload and comes back through the per-type
 * overrides. Frame results gather in m_tracker until SendErrorReport turns them into a packet. The
 * tracker and the library session share m_lock, which is not held while the handlers run.
 */
#include "transport/QVRTPClientSession.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPSessionParams.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"

#include <arpa/inet.h>
#include <vector>

namespace {

// Nine 'a' and the terminating zero byte.
const char kPriming[10] = "aaaaaaaaa";

} // namespace

CRTPClientSession::~CRTPClientSession() {
    // The handlers are this class's: no poll may run into them while the
    // object is half destroyed.
    StopThread();
}

bool CRTPClientSession::Create(CIRTPReceiver* receiver, CQVConnection* connection, const char* ip, uint16_t port) {
    QVLogLine(IMPORTANT, "SetupClientSession: RTP connection to '%s:%d'", ip ? ip : "", static_cast<int>(port));

    qvrtp::RTPSessionParams params;
    params.SetAcceptOwnPackets(true);
    params.SetMaximumPacketSize(4000);
    // One timestamp unit is 1/90000 of a second, the 90 kHz clock customary for RTP video.
    params.SetOwnTimestampUnit(1.0 / 90000.0);
    params.SetSessionBandwidth(2000000.0);
    params.SetUsePollThread(false); // -2: the library has no poll thread

    // Added up as int so that a result outside the port range stays visible to the check below.
    // Port 65530 with offset 10 gives 65540, which is refused there; the narrowed value 4 in the
    // transmission parameters never reaches the library.
    const int localPort = static_cast<int>(port) + m_iLocalPortOffset;
    qvrtp::RTPUDPv4TransmissionParams transmission;
    // The local ports are the server's numbers (port and port + 1).
    transmission.SetPortbase(static_cast<uint16_t>(localPort));
    // Zero is the IPv4 wildcard address, so the sockets are not tied to one local interface.
    transmission.SetBindIP(0);
    transmission.SetMulticastInterfaceIP(0);
    transmission.ClearLocalIPList();
    transmission.SetMulticastTTL(1);
    transmission.SetRTPSendBuffer(32768);
    transmission.SetRTPReceiveBuffer(1000000);
    transmission.SetRTCPSendBuffer(32768);
    transmission.SetRTCPReceiveBuffer(32768);

    {
        // Held over the whole setup, so the RTP thread cannot poll a session that is open but has
        // no accept list or destination yet.
        CritSectScope scope(&m_lock);
        // Clearing the traffic flag also makes the next hello count as the first one again in
        // ProcessHelloPacket.
        ClearReceivingPacketsFlag();
        // Receiver and connection are stored before the session opens, so the first poll that can
        // deliver a packet already finds both.
        SetReceiver(receiver);
        SetConnection(connection);

        // Read before the library's Create runs, since afterwards an older session and one made
        // here look the same to the cleanup below.
        const bool wasActive = m_session.IsActive();
        bool ok = true;
        // The upper limit is 65534, not 65535, because RTCP takes the next port up.
        if (localPort < 0 || localPort > 65534) {
            QVLogLine(ERROR, "RTPSession Create Error");
            ok = false;
        } else if (CheckError(m_session.Create(params, &transmission, qvrtp::RTPTransmitter::UDPv4Protocol),
                              __LINE__)) {
            QVLogLine(ERROR, "RTPSession Create Error");
            ok = false;
        }
        if (ok && CheckError(m_session.SetReceiveMode(qvrtp::RTPTransmitter::AcceptListed), __LINE__)) {
            QVLogLine(ERROR, "RTPSession Set Receive Mode Error");
            ok = false;
        }
        // Strict dotted form: inet_addr would take "1", hex parts or trailing
        // text. All ones is refused as inet_addr's failure value is.
        in_addr address{};
        if (ok && (!ip || inet_pton(AF_INET, ip, &address) != 1 || address.s_addr == INADDR_NONE)) {
            QVLogLine(ERROR, "RTPSession Bad IP address specified");
            ok = false;
        }
        if (ok) {
            qvrtp::RTPIPv4Address server(ntohl(address.s_addr), port);
            if (CheckError(m_session.AddToAcceptList(server), __LINE__)) {
                QVLogLine(ERROR, "RTPSession AddToAcceptList Error");
                ok = false;
            } else if (CheckError(m_session.AddDestination(server), __LINE__)) {
                QVLogLine(ERROR, "RTPSession AddDestination Error");
                ok = false;
            }
        }
        if (!ok) {
            // A session made by this call is taken down again so a later
            // Create can succeed; one that existed before stays.
            if (!wasActive)
                m_session.Destroy();
            return false;
        }
    }
    // The thread's wait takes up the new sockets.
    WakeThread();

    // Runs after the setup lock is released; SendSinglePacket takes it anew for each packet, so
    // the RTP thread can poll in between. Each packet counts as 22 bytes in the outgoing meter, 10
    // of payload and 12 of RTP header, 2200 for the full run.
    for (int sent = 0; sent < QV_RTP_PRIMING_PACKETS; ++sent) {
        if (CheckError(SendSinglePacket(kPriming, sizeof kPriming, QV_RTP_PAYLOAD_TYPE, false, 0), __LINE__)) {
            QVLogLine(ERROR, "RTPSession SendSinglePacket Error %d", sent);
            {
                CritSectScope scope(&m_lock);
                m_session.Destroy();
            }
            WakeThread(); // it lets go of the closed sockets
            return false;
        }
    }
    return true;
}

// The tracker works on 16-bit frame numbers, so frame 65537 is recorded as frame 1.
void CRTPClientSession::ReportCorruptFrame(uint32_t frame) {
    CritSectScope scope(&m_lock);
    m_tracker.ReportCorruptFrame(static_cast<unsigned short>(frame));
}

void CRTPClientSession::ReportValidFrame(uint32_t frame) {
    CritSectScope scope(&m_lock);
    m_tracker.ReportValidFrame(static_cast<unsigned short>(frame));
}

uint16_t CRTPClientSession::GetLastReportedFrame() {
    CritSectScope scope(&m_lock);
    return m_tracker.m_uLastReportedFrame;
}

// Comparing with the last reported frame, sending and storing the new number all happen under one
// hold of the lock, so two callers cannot both send a report for the same frame.
void CRTPClientSession::SendErrorReport(uint16_t stream) {
    CritSectScope scope(&m_lock);
    const _tQVPacketFrameReport state = m_tracker.GetErrorReportPacket();
    if (state.frameNumber == CoderErrorTracker::NO_FRAME) {
        QVLogLine(INFO, "No last frame, so not sending frame report");
        return;
    }
    if (state.frameNumber == m_tracker.m_uLastReportedFrame) {
        QVLogLine(INFO, "Not sending a repeated frame.");
        return;
    }
    // Only the low byte of the stream number fits the report: 300 is logged and goes out as 44.
    if (stream >= 256)
        QVLogLine(WARNING, "Error report: Truncating stream number");

    _tQVPacketFrameReport report;
    report.frameNumber = state.frameNumber;
    report.history = state.history;
    report.stream = static_cast<uint8_t>(stream & 0xFF);
    std::vector<uint8_t> payload;
    QVWriteFrameReport(report, payload);
    std::vector<uint8_t> packet(QV_NET_HEADER_SIZE);
    // The size field counts the report alone, not the 6 header bytes in front of it. The buffer
    // starts out at exactly header size, so the report appended next follows without a gap.
    QVNetHeaderEncode({QV_PACKET_FRAME_REPORT, static_cast<uint32_t>(payload.size())}, packet.data());
    packet.insert(packet.end(), payload.begin(), payload.end());

    // Bit 0 of the history only picks the wording of the log line; the packet sent is the same
    // either way.
    if (report.history & 1u)
        QVLogLine(LOG_VIDEO_DECODER_SUMMARY, "Sending OK Report from client with frame %d. Flags: %08X",
                  static_cast<int>(report.frameNumber), static_cast<unsigned>(report.history));
    else
        QVLogLine(LOG_VIDEO_DECODER_SUMMARY, "Sending ERROR Report from client with frame %d. Flags: %08X",
                  static_cast<int>(report.frameNumber), static_cast<unsigned>(report.history));

    // The lock is already held here, as SendSinglePacketInternal demands.
    int r = SendSinglePacketInternal(packet.data(), packet.size(), QV_RTP_PAYLOAD_TYPE, false, 0);
    QVLogLine(INFO, "Sending error report: Send was %d", r);
    m_tracker.m_uLastReportedFrame = static_cast<uint16_t>(report.frameNumber);
}

void CRTPClientSession::ProcessRTPPacket(const qvrtp::RTPSourceData* source, const qvrtp::RTPPacket& packet) {
    QVLogLine(INFO, "Processing RTP Packet");
    // NATKeepAlive takes the lock itself and returns 0 when nothing is due, which CheckError
    // passes over silently. A failed keep-alive is logged but does not stop the packet from being
    // processed.
    CheckError(NATKeepAlive(), __LINE__);
    CRTPSession::ProcessRTPPacket(source, packet);
    QVLogLine(INFO, "RTP Packet Processsed");
}

void CRTPClientSession::ProcessVideoPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                                           const void* data, uint32_t receiveStamp) {
    // Loaded once into a local: StopThread may null the shared pointer from another thread between
    // the test and the call. With no receiver the packet is dropped.
    CIRTPReceiver* receiver = Receiver();
    if (!av || !receiver)
        return;
    QVLogTiming(LOG_RTP_STATUS, "ProcessRTPPacket : Received QV_PACKET_VIDEO : %d.%d",
                static_cast<int>(av->frameNumber), static_cast<int>(av->flags >> 9));
    MarkTraffic();
    MarkReceiving();
    receiver->OnRTPVideoPacket(Connection(), header, av, data, receiveStamp);
}

void CRTPClientSession::ProcessAudioPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                                           const void* data, uint32_t receiveStamp) {
    CIRTPReceiver* receiver = Receiver();
    if (!av || !receiver)
        return;
    MarkTraffic();
    // Only video and audio set the receiving flag, so IsReceivingData stays false while nothing
    // but hellos, display updates or debug packets arrive.
    MarkReceiving();
    // The difference is meaningful because the base constructor makes this same timer the source
    // of receive stamps. It covers the time from the socket read to this handler.
    QVLogLine(LOG_AUDIO_LAG_DETAILS, "RTP Packet process lag audio : %04d",
              static_cast<int>(OSA_ReadAccurateMillisecondTimer() - receiveStamp));
    receiver->OnRTPAudioPacket(Connection(), header, av, data, receiveStamp);
}

void CRTPClientSession::ProcessDataDisplayPacket(const tQVNetHeader* header, const unsigned char* data) {
    CIRTPReceiver* receiver = Receiver();
    if (!receiver)
        return;
    QVLogTiming(LOG_RTP_STATUS, "ProcessRTPPacket : Received QV_PACKET_DATA_DISPLAY_UPDATE");
    // Sets the traffic flag alone, as this packet carries no media.
    MarkTraffic();
    receiver->OnRTPDataDisplayUpdate(Connection(), header, data);
}

void CRTPClientSession::ProcessFrameDebugInfoPacket(const tQVNetHeader* header, const uint8_t* data) {
    CIRTPReceiver* receiver = Receiver();
    if (!receiver)
        return;
    QVLogTiming(LOG_RTP_STATUS, "ProcessRTPPacket : Received QV_PACKET_FRAME_DEBUG_INFO");
    MarkTraffic();
    // Reached without a minimum size check in the base dispatch, so the receiver must go by
    // header->dataSize, which may be 0.
    receiver->OnRTPFrameDebugInfo(Connection(), header, data);
}
