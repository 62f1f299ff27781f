#include "transport/QVRTPSession.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPLibraryVersion.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPReceiveStamp.h"
#include "transport/rtp/RTPSocketIO.h"
#include "transport/rtp/RTPSourceData.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace {

// The RTP header's 12 bytes, counted with every payload sent.
constexpr int kRTPHeaderBytes = 12;

// The longest wait without a library session: a session made later wakes the
// thread, so this only bounds a wake-up that went astray.
const qvrtp::RTPTime kIdleWait(1, 0);
// Without a wake-up pipe, or a transmitter with descriptors to wait on, the
// thread polls every this many ms.
constexpr uint32_t kPollPeriodMs = 1;

const char kProbe[10] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
const char kKeepAlive[1] = {'!'};

// Packets taken from the source table in one poll step, handled after the
// lock is released.
struct TakenPacket {
    const qvrtp::RTPSourceData* source;
    qvrtp::RTPPacket* packet;
};

} // namespace

CRTPSession::CRTPSession() : m_pClock(&m_accurateClock), m_lock("CRTPSession"), m_session(nullptr, nullptr) {
    QVLogLine(IMPORTANT, "Using qvrtp version %s", qvrtp::RTPLibraryVersion::GetVersion().GetVersionString().c_str());
    if (!qvrtp::RTPOpenAbortPipe(m_wakePipe))
        QVLogLine(WARNING, "RTPThread: no wake-up pipe; the thread will poll every millisecond");
    // Receive stamps on the OS layer's accurate clock, the clock the engine
    // times frames and round trips with (the library's own default is the
    // wall clock).
    qvrtp::RTPSetReceiveStampClock(&OSA_ReadAccurateMillisecondTimer);
    const uint32_t now = NowMs();
    m_uLastKeepAlive = now;
    m_uLastTimeIncrementCheck = now;
}

CRTPSession::~CRTPSession() {
    // The owner stops the thread first; stopping again is harmless and keeps
    // a forgotten thread from polling a destroyed session.
    StopThread();
    {
        CritSectScope scope(&m_lock);
        m_session.Destroy();
    }
    qvrtp::RTPCloseAbortPipe(m_wakePipe);
}

void CRTPSession::SetClock(OSATimeProvider* clock) {
    m_pClock = clock ? clock : &m_accurateClock;
    const uint32_t now = NowMs();
    m_uLastKeepAlive = now;
    m_uLastTimeIncrementCheck = now;
}

bool CRTPSession::StartThread() {
    bool created = m_thread.CreateThread(&CRTPSession::RTPThreadProcStatic, this, "RTPThread");
    m_thread.SetPriority(COSAThread::PRIORITY_HIGH);
    return created;
}

void CRTPSession::StopThread() {
    m_bStop.exchange(1);
    m_pReceiver.store(nullptr);
    WakeThread();
    if (m_thread.Started())
        COSAThread::StopThread(m_thread);
}

void CRTPSession::WakeThread() {
    if (m_wakePipe[1] >= 0)
        qvrtp::RTPWriteAbortByte(m_wakePipe[1]);
}

void CRTPSession::RTPThreadProcStatic(void* session) {
    QVLogRegisterThread("RTPThread");
    static_cast<CRTPSession*>(session)->RTPThreadProc();
}

void CRTPSession::RTPThreadProc() {
    QVLogLine(IMPORTANT, "RTPThread: Start");
    // The first pass reads both sockets: whatever arrived before the thread ran.
    bool readable[2] = {true, true};
    while (!Stopping()) {
        m_threadPasses.fetch_add(1);
        if (IsActive())
            Process(readable[0], readable[1]);
        WaitForWork(readable);
    }
    QVLogLine(IMPORTANT, "RTPThread: End");
}

void CRTPSession::WaitForWork(bool readable[2]) {
    int fds[3] = {-1, -1, m_wakePipe[0]};
    qvrtp::RTPTime delay = kIdleWait;
    bool active = false, descriptors = false;
    {
        CritSectScope scope(&m_lock);
        active = m_session.IsActive();
        descriptors = active && m_session.GetReceiveDescriptors(&fds[0], &fds[1]);
        // The library's round also times out silent sources, after several
        // RTCP intervals: a round at each report (or packet) sees that
        // within one interval.
        if (descriptors)
            delay = m_session.GetRTCPDelay();
    }
    if (fds[2] < 0 || (active && !descriptors)) {
        osa_sleep(kPollPeriodMs);
        readable[0] = readable[1] = true;
        return;
    }
    bool ready[3] = {false, false, false};
    if (qvrtp::RTPWaitReadable(fds, 3, delay, ready) < 0) {
        // poll itself failed (not a signal): no busy loop, read both next.
        QVLogLine(ERROR, "RTPThread: waiting on the sockets failed (%d)", errno);
        osa_sleep(kPollPeriodMs);
        ready[0] = ready[1] = true;
    }
    if (ready[2])
        qvrtp::RTPDrainAbortPipe(fds[2]);
    readable[0] = ready[0];
    readable[1] = ready[1];
}

bool CRTPSession::IsActive() {
    CritSectScope scope(&m_lock);
    return m_session.IsActive();
}

bool CRTPSession::Process() { return Process(true, true); }

bool CRTPSession::Process(bool readRTP, bool readRTCP) {
    {
        CritSectScope scope(&m_lock);
        // Poll failures are transient socket errors; the next step polls again.
        m_session.Poll(readRTP, readRTCP);
    }
    QVLogLine(INFO, "Processing RTP Thread");
    OnPollThreadStep();
    QVLogLine(INFO, "RTP Thread Processed");
    return true;
}

void CRTPSession::OnPollThreadStep() {
    std::vector<TakenPacket> taken;
    {
        CritSectScope scope(&m_lock);
        if (CheckError(m_session.BeginDataAccess(), __LINE__))
            return;
        if (m_session.GotoFirstSourceWithData()) {
            do {
                const qvrtp::RTPSourceData* source = m_session.GetCurrentSourceInfo();
                while (qvrtp::RTPPacket* packet = m_session.GetNextPacket())
                    taken.push_back({source, packet});
            } while (!Stopping() && m_session.GotoNextSourceWithData());
        }
        m_session.EndDataAccess();
    }
    // Handled without the lock: a handler may send (the keep-alive).
    for (const TakenPacket& t : taken)
        if (!Stopping())
            ProcessRTPPacket(t.source, *t.packet);
    CritSectScope scope(&m_lock);
    for (const TakenPacket& t : taken)
        m_session.DeletePacket(t.packet);
}

void CRTPSession::ProcessRTPPacket(const qvrtp::RTPSourceData*, const qvrtp::RTPPacket& packet) {
    m_bytesIn.AddBytesAt(static_cast<int>(packet.GetPacketLength()), NowMs());
    QVLogLine(LOG_RTP_PACKETS, "Processing RTP packet %d time %u\n", static_cast<int>(packet.GetSequenceNumber()),
              static_cast<unsigned>(packet.GetTimestamp()));

    const size_t len = packet.GetPayloadLength();
    const unsigned char* p = packet.GetPayloadData();
    if (len <= 5 || !p) {
        QVLogLine(WARNING, "Received RTP packet too small for QVNetHeader");
        return;
    }
    tQVNetHeader header{};
    QVNetHeaderDecode(p, len, &header);
    const uint16_t type = header.packetType;
    if (type > 255) {
        QVLogLine(WARNING, "Received RTP packet with invalid packet type (%d)", static_cast<int>(type));
        return;
    }
    // The size is signed on the wire: 0x80000000 and above are refused.
    const int32_t size = static_cast<int32_t>(header.dataSize);
    const int32_t available = static_cast<int32_t>(len - QV_NET_HEADER_SIZE);
    if (size < 0 || size > available) {
        QVLogLine(WARNING, "Received RTP packet too small for the reported data (%d+%d<%d)",
                  static_cast<int>(available), static_cast<int>(QV_NET_HEADER_SIZE), static_cast<int>(size));
        return;
    }
    const unsigned char* data = p + QV_NET_HEADER_SIZE;
    const uint32_t stamp = packet.GetReceiveStamp();

    // A fixed-size record that the header's size does not cover would be read
    // past what the sender meant (or past the packet): drop it here.
    auto tooShort = [&](size_t needed) {
        if (static_cast<size_t>(size) >= needed)
            return false;
        QVLogLine(WARNING, "Received RTP packet too small for packet type (%d): %d<%d", static_cast<int>(type),
                  static_cast<int>(size), static_cast<int>(needed));
        return true;
    };

    switch (type) {
    case QV_PACKET_VIDEO:
    case QV_PACKET_AUDIO: {
        if (len <= 11) {
            QVLogLine(WARNING, "Received RTP packet too small for AV Header Type (%d), Size (%d)",
                      static_cast<int>(type), static_cast<int>(len));
            return;
        }
        const size_t b = (p[10] & 0x01) ? 1 : 0;
        if (len < 12 + 2 * b) {
            QVLogLine(WARNING, "Received RTP packet too small for AV Header Type (%d), Size (%d/%d)",
                      static_cast<int>(type), static_cast<int>(len), static_cast<int>(6 + 2 * b));
            return;
        }
        // The receiver takes the coded length as dataSize minus the A/V header.
        if (tooShort(6 + 2 * b))
            return;
        tQVPacketAVdataHeader av;
        QVParseAVdataHeader(data, static_cast<size_t>(size), av);
        const unsigned char* coded = p + 12 + 2 * b;
        if (type == QV_PACKET_VIDEO)
            ProcessVideoPacket(&header, &av, coded, stamp);
        else
            ProcessAudioPacket(&header, &av, coded, stamp);
        break;
    }
    case QV_PACKET_INPUT: ProcessInputPacket(&header, data, stamp); break;
    case QV_PACKET_HELLO_RTP:
        if (tooShort(QV_PACKET_HELLO_RTP_SIZE))
            return;
        ProcessHelloPacket(&header, data);
        break;
    case QV_PACKET_DATA_DISPLAY_UPDATE:
        if (tooShort(QV_PACKET_DATA_DISPLAY_UPDATE_HEADER_SIZE))
            return;
        ProcessDataDisplayPacket(&header, data);
        break;
    case QV_PACKET_FRAME_REPORT:
        if (tooShort(_tQVPacketFrameReport::kSize))
            return;
        ProcessFrameReport(&header, data);
        break;
    case QV_PACKET_INPUT_HISTORY: ProcessInputHistoryPacket(&header, data, stamp); break;
    case QV_PACKET_FRAME_DEBUG_INFO: ProcessFrameDebugInfoPacket(&header, data); break;
    default: QVLogLine(WARNING, "Unexpected packet type: %d", static_cast<int>(type)); return;
    }
    QVLogLine(INFO, "RTP packet processed");
}

void CRTPSession::ProcessHelloPacket(const tQVNetHeader* header, const unsigned char* data) {
    CIRTPReceiver* receiver = Receiver();
    if (!receiver)
        return;
    QVLogTiming(LOG_RTP_STATUS, "ProcessRTPPacket : Received QV_PACKET_HELLO_RTP");
    if (MarkTraffic() == 0)
        QVLogLine(IMPORTANT, "RTP : Received first QV_PACKET_HELLO_RTP");
    receiver->OnRTPHelloPacket(Connection(), header, data);
}

void CRTPSession::ProcessAudioPacket(const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*, uint32_t) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_AUDIO");
}

void CRTPSession::ProcessVideoPacket(const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*, uint32_t) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_VIDEO");
}

void CRTPSession::ProcessDataDisplayPacket(const tQVNetHeader*, const unsigned char*) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_DATA_DISPLAY_UPDATE");
}

void CRTPSession::ProcessFrameDebugInfoPacket(const tQVNetHeader*, const uint8_t*) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_FRAME_DEBUG_INFO");
}

void CRTPSession::ProcessFrameReport(const tQVNetHeader*, const void*) {
    // Frame reports go from client to server; a client receiving one ignores it.
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_FRAME_REPORT");
}

void CRTPSession::ProcessInputPacket(const tQVNetHeader*, const void*, uint32_t) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_INPUT");
}

void CRTPSession::ProcessInputHistoryPacket(const tQVNetHeader*, const void*, uint32_t) {
    QVLogLine(ERROR, "Unexpected CRTP packet : QV_PACKET_INPUT_HISTORY");
}

int CRTPSession::SendSinglePacket(const void* data, size_t length, uint8_t payloadType, bool marker,
                                  uint32_t timestampIncrement) {
    CritSectScope scope(&m_lock);
    return SendSinglePacketInternal(data, length, payloadType, marker, timestampIncrement);
}

int CRTPSession::SendSinglePacketInternal(const void* data, size_t length, uint8_t payloadType, bool marker,
                                          uint32_t timestampIncrement) {
    m_lock.assertLockHeldOnThisThread();
    if (!m_session.IsActive())
        return qvrtp::ERR_RTP_PACKBUILD_NOTINIT;
    m_session.BeginDataAccess();
    QVLogLine(LOG_RTP_PACKETS, "Sending RTP packet: %d bytes", static_cast<int>(length));
    if (data)
        QVLogStruct(LOG_RTP_PACKETS, static_cast<const uint8_t*>(data), length);
    m_bytesOut.AddBytesAt(static_cast<int>(length) + kRTPHeaderBytes, NowMs());
    int r = m_session.SendPacket(data, length, payloadType, marker, timestampIncrement);
    m_session.EndDataAccess();
    return r;
}

int CRTPSession::SendPacket(const void* data, size_t length, uint8_t payloadType, bool marker,
                            uint32_t timestampIncrement) {
    CritSectScope scope(&m_lock);
    m_bytesOut.AddBytesAt(static_cast<int>(length) + kRTPHeaderBytes, NowMs());
    return m_session.SendPacket(data, length, payloadType, marker, timestampIncrement);
}

int CRTPSession::AddDestination(uint32_t ipv4Address, int port) {
    m_lock.assertLockHeldOnThisThread();
    m_session.AddDestination(qvrtp::RTPIPv4Address(ipv4Address, static_cast<uint16_t>(port)));
    return SendSinglePacketInternal(kProbe, sizeof kProbe, QV_RTP_PAYLOAD_TYPE, true, 0);
}

int CRTPSession::NATKeepAlive() {
    // Checked and stamped under the lock: the engine thread's idle step and
    // the RTP thread's packet path both ask, and only one may send.
    CritSectScope scope(&m_lock);
    const uint32_t now = NowMs();
    if (!m_session.IsActive() || now - m_uLastKeepAlive.load() <= QV_RTP_KEEPALIVE_INTERVAL_MS)
        return 0;
    QVLogLine(INFO, "Sending NAT keep alive\n");
    int r = SendSinglePacketInternal(kKeepAlive, sizeof kKeepAlive, QV_RTP_PAYLOAD_TYPE, false, 0);
    m_uLastKeepAlive = now;
    return r;
}

bool CRTPSession::CheckError(int result, int callSite) {
    if (result == 0)
        return false;
    // Positive results (lengths sent) are not failures.
    if (result > 0)
        return false;
    if (result == qvrtp::ERR_RTP_SESSION_NOTCREATED)
        return true;
    QVLogLine(ERROR, "%s at line %d\n", qvrtp::RTPGetErrorString(result).c_str(), callSite);
    return true;
}

void CRTPSession::ClearReceivingPacketsFlag() {
    m_bTraffic.exchange(0);
    m_bReceiving.exchange(0);
}

uint32_t CRTPSession::GetInBandwidthBytesPerSecond() const {
    return static_cast<uint32_t>(m_bytesIn.GetBandwidthBytesPerSecond());
}

uint32_t CRTPSession::GetOutBandwidthBytesPerSecond() const {
    return static_cast<uint32_t>(m_bytesOut.GetBandwidthBytesPerSecond());
}
