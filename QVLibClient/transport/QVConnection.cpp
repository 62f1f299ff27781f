#include "transport/QVConnection.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>

#include "log/QVLog.h"
#include "osa/OSASocket.h"
#include "transport/QVSocketCalls.h"

namespace {

constexpr int SOCKET_BUFFER_BYTES = 0x1FFFF;
constexpr int TOS_EXPEDITED_FORWARDING = 0xB8;
constexpr int LISTEN_BACKLOG = 128;

// Cuts src to the capacity of dst (terminator included); null leaves dst.
template <size_t N> void CopyCut(char (&dst)[N], const char* src) {
    if (src == nullptr)
        return;
    size_t n = strnlen(src, N - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// A packet of `total` bytes (header(s) included, at most INT32_MAX), or
// null when memory runs out.
CQueuedPacket* NewQueuedPacket(uint64_t total) {
    CQueuedPacket* packet = new (std::nothrow) CQueuedPacket;
    if (packet != nullptr)
        packet->data = new (std::nothrow) unsigned char[total];
    if (packet == nullptr || packet->data == nullptr) {
        delete packet;
        return nullptr;
    }
    packet->size = static_cast<int32_t>(total);
    return packet;
}

} // namespace

CQVConnection::CQVConnection()
    : m_pOwnerData(this), m_kind(0), m_bRetry(false), m_address{}, m_service{}, m_socketType(0), m_bStop(false),
      m_socket(-1), m_pReceiver(nullptr), m_pConnStatus(nullptr), m_pNewConnection(nullptr), m_pCurrentPacket(nullptr),
      m_sentCount(0), m_transmitLock("ConnectionTransmit"), m_state(STATE_INITIAL),
      m_bNetworkInitialised(osa_network_init()), m_activePollMs(QV_CONN_ACTIVE_POLL_MS),
      m_socketWaitMs(QV_CONN_SOCKET_WAIT_MS) {}

CQVConnection::~CQVConnection() {
    StopThread();
    m_receive.Clear();
    FreeAllPackets();
    // The owner normally closed it already; a socket left open would leak.
    CloseNetworkSocket();
    if (m_bNetworkInitialised)
        osa_network_cleanup();
}

void CQVConnection::SetupConnection(int kind, int socketType, const char* address, const char* service) {
    m_kind = kind;
    m_socketType = socketType;
    CopyCut(m_address, address);
    CopyCut(m_service, service);
}

void CQVConnection::SetPollTimeouts(long activeMs, long socketWaitMs) {
    m_activePollMs = activeMs;
    m_socketWaitMs = socketWaitMs;
}

bool CQVConnection::Open() {
    if (!m_bNetworkInitialised)
        return false;
    return StartThread();
}

bool CQVConnection::StartThread() {
    // A second thread on the same connection would race the first.
    if (m_thread.Started())
        return false;
    m_bStop = false;
    return m_thread.CreateThread(NetworkThreadProcStatic, this, "CQVConnection");
}

void CQVConnection::StopThread() {
    m_bStop = true;
    m_wakeEvent.SetEvent();
    m_wakeSignal.Signal();
    COSAThread::StopThread(m_thread);
}

void CQVConnection::Close() {
    StopThread();
    CloseNetworkSocket();
}

void CQVConnection::CloseNetworkSocket() {
    if (m_socket < 0)
        return;
    osa_shutdown_socket(m_socket, false, true);
    osa_close_socket(m_socket);
    m_socket = -1;
}

int CQVConnection::GetSizeOfTransmitQue(int queue) {
    if (queue < 0 || queue >= QV_CONN_TRANSMIT_QUEUES)
        return 0;
    CritSectScope hold(&m_transmitLock);
    return static_cast<int>(m_transmitQueues[queue].size());
}

void CQVConnection::SetTransmitQueueLimit(int packets) {
    m_transmitQueueLimit.store(packets >= 1 ? packets : QV_CONN_TRANSMIT_QUEUE_LIMIT);
}

uint64_t CQVConnection::GetDroppedTransmitPackets(int queue) {
    if (queue < 0 || queue >= QV_CONN_TRANSMIT_QUEUES)
        return 0;
    CritSectScope hold(&m_transmitLock);
    return m_droppedTotal[queue];
}

const char* CQVConnection::KindTag() const {
    switch (m_kind) {
    case QV_CONN_LISTEN: return "L";
    case QV_CONN_OUT: return "O";
    case QV_CONN_IN: return "I";
    default: return "?";
    }
}

void CQVConnection::LogSocket(int line, const char* message) const {
    QVLogLine(IMPORTANT, "%d:%s:%s", line, KindTag(), message);
}

// ---------------------------------------------------------------- queueing

bool CQVConnection::TransmitPacket(int queue, const tQVNetHeader* header, const unsigned char* data) {
    if (queue < 0 || queue >= QV_CONN_TRANSMIT_QUEUES || header == nullptr) {
        LogSocket(__LINE__, "QVConnection::TransmitPacket() bad queue or header");
        return false;
    }
    const uint32_t dataSize = header->dataSize;
    // 64-bit sum: data size + 6 must fit the packet's signed 32-bit size.
    const uint64_t total = static_cast<uint64_t>(dataSize) + QV_NET_HEADER_SIZE;
    if (static_cast<int32_t>(dataSize) < 0 || total > INT32_MAX || (dataSize > 0 && data == nullptr)) {
        LogSocket(__LINE__, "QVConnection::TransmitPacket() Allocate data failed");
        return false;
    }
    CQueuedPacket* packet = NewQueuedPacket(total);
    if (packet == nullptr) {
        LogSocket(__LINE__, "QVConnection::TransmitPacket() Allocate data failed");
        return false;
    }
    QVNetHeaderEncode(*header, packet->data);
    if (dataSize > 0)
        std::memcpy(packet->data + QV_NET_HEADER_SIZE, data, dataSize);
    return TransmitPacketSub(queue, packet);
}

bool CQVConnection::TransmitPackets(int queue, const std::list<PacketDetails>& frames) {
    if (queue < 0 || queue >= QV_CONN_TRANSMIT_QUEUES || frames.empty()) {
        // An empty buffer would reach send() as a 0-byte packet and drop the connection.
        LogSocket(__LINE__, "QVConnection::TransmitPackets() bad queue or no frames");
        return false;
    }
    uint64_t total = 0;
    for (const PacketDetails& f : frames) {
        if (f.header == nullptr || static_cast<int32_t>(f.header->dataSize) < 0 ||
            (f.header->dataSize > 0 && f.data == nullptr)) {
            LogSocket(__LINE__, "QVConnection::TransmitPackets() Allocate data failed");
            return false;
        }
        total += static_cast<uint64_t>(f.header->dataSize) + QV_NET_HEADER_SIZE;
        if (total > INT32_MAX) {
            LogSocket(__LINE__, "QVConnection::TransmitPackets() Allocate data failed");
            return false;
        }
    }
    CQueuedPacket* packet = NewQueuedPacket(total);
    if (packet == nullptr) {
        LogSocket(__LINE__, "QVConnection::TransmitPackets() Allocate data failed");
        return false;
    }
    unsigned char* at = packet->data;
    for (const PacketDetails& f : frames) {
        QVNetHeaderEncode(*f.header, at);
        at += QV_NET_HEADER_SIZE;
        if (f.header->dataSize > 0) {
            std::memcpy(at, f.data, f.header->dataSize);
            at += f.header->dataSize;
        }
    }
    return TransmitPacketSub(queue, packet);
}

bool CQVConnection::TransmitPacketSub(int queue, CQueuedPacket* packet) {
    if (queue < 0 || queue >= QV_CONN_TRANSMIT_QUEUES) {
        delete packet;
        return false;
    }
    const int limit = m_transmitQueueLimit.load();
    bool dropped = false;
    uint64_t spellEnded = 0; // drops of the full spell this packet ends
    bool spellStarted = false;
    {
        CritSectScope hold(&m_transmitLock);
        std::list<CQueuedPacket*>& pending = m_transmitQueues[queue];
        const size_t queued = pending.size();
        if (queued >= static_cast<size_t>(limit)) {
            dropped = true;
            spellStarted = m_droppedWhileFull[queue]++ == 0;
            ++m_droppedTotal[queue];
        } else {
            // A spell ends only once the queue has drained to half its limit,
            // so a peer that reads a packet now and then cannot make every
            // packet start and end one.
            if (m_droppedWhileFull[queue] != 0 && queued <= static_cast<size_t>(limit) / 2) {
                spellEnded = m_droppedWhileFull[queue];
                m_droppedWhileFull[queue] = 0;
            }
            pending.push_back(packet);
        }
    }
    // Two lines per full spell, not one per packet: a peer that never reads
    // and keeps asking for ping replies would flood the log.
    if (dropped) {
        delete packet;
        if (spellStarted)
            QVLogLine(WARNING, "QVConnection::TransmitPacket() queue %d full (%d packets): dropping packets", queue,
                      limit);
        return false;
    }
    if (spellEnded != 0)
        QVLogLine(WARNING, "QVConnection::TransmitPacket() queue %d takes packets again, %llu dropped while full",
                  queue, static_cast<unsigned long long>(spellEnded));
    // Without this the frame would wait out the network thread's poll.
    m_wakeSignal.Signal();
    return true;
}

void CQVConnection::GetNextTransmitPacket() {
    m_pCurrentPacket = nullptr;
    m_sentCount = 0;
    for (int q = QV_CONN_TRANSMIT_QUEUES - 1; q >= 0; --q) {
        if (!m_transmitQueues[q].empty()) {
            m_pCurrentPacket = m_transmitQueues[q].front();
            m_transmitQueues[q].pop_front();
            return;
        }
    }
}

void CQVConnection::DropHalfSentPacket() {
    if (m_pCurrentPacket == nullptr || m_sentCount == 0)
        return;
    // Its rest on a new socket would start the stream mid-frame.
    QVLogLine(WARNING, "QVConnection::NetworkThreadProc() dropping half-sent packet (%d of %d bytes sent)", m_sentCount,
              m_pCurrentPacket->size);
    delete m_pCurrentPacket;
    m_pCurrentPacket = nullptr;
    m_sentCount = 0;
}

void CQVConnection::FreeAllPackets() {
    delete m_pCurrentPacket;
    m_pCurrentPacket = nullptr;
    m_sentCount = 0;
    CritSectScope hold(&m_transmitLock);
    for (auto& queue : m_transmitQueues) {
        for (CQueuedPacket* p : queue)
            delete p;
        queue.clear();
    }
}

// ---------------------------------------------------------- network thread

void CQVConnection::NetworkThreadProcStatic(void* connection) {
    QVLogRegisterThread("CQVConnection");
    static_cast<CQVConnection*>(connection)->NetworkThreadProc();
}

void CQVConnection::NetworkThreadProc() {
    QVLogLine(IMPORTANT, "NetworkThreadProc: Start");
    m_thread.SetPriority(COSAThread::PRIORITY_HIGH);
    while (!m_bStop) {
        const unsigned wait = NetworkThreadStep();
        if (wait != 0 && !m_bStop)
            m_wakeEvent.WaitEvent(wait);
    }
    QVLogLine(IMPORTANT, "NetworkThreadProc: End");
}

unsigned CQVConnection::NetworkThreadStep() {
    unsigned wait = 0;
    switch (m_state.load()) {
    case STATE_INITIAL: wait = StepInitial(); break;
    case STATE_LISTENING: wait = StepListening(); break;
    case STATE_CONNECTING: wait = StepConnecting(); break;
    case STATE_ACTIVE: wait = StepActive(); break;
    case STATE_DISCONNECT: wait = StepDisconnect(); break;
    default:
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() unknown state %d. Terminating thread.", m_state.load());
        m_bStop = true;
        break;
    }
    QVLogTiming(LOG_CONNECTION_THREAD, "ConnectionThread: Loop done.");
    return wait;
}

unsigned CQVConnection::StepInitial() {
    switch (m_kind) {
    case QV_CONN_IN:
        QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() QV_CONN_IN Now STATE_ACTIVE");
        m_receive.Clear();
        m_state = STATE_ACTIVE;
        return 0;
    case QV_CONN_LISTEN:
        if (CreateListenSocket(m_service)) {
            QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() QV_CONN_LISTEN Now STATE_LISTENING");
            m_state = STATE_LISTENING;
            return 0;
        }
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() CreateListenSocket() failed, delay and retry");
        return QV_CONN_LISTEN_RETRY_MS;
    case QV_CONN_OUT:
        if (CreateOutSocket(m_address, m_service, m_socketType)) {
            m_state = STATE_CONNECTING;
            QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() QV_CONN_OUT Now STATE_CONNECTING");
            return 1;
        }
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() CreateOutSocket() failed");
        if (m_pConnStatus == nullptr || m_pConnStatus->OnConnectionResult(this, false))
            return QV_CONN_OUT_RETRY_MS;
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() Retry not set, so aborting");
        m_bStop = true;
        return 0;
    default:
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_INITIAL bad switch result. Terminating thread.");
        m_bStop = true;
        return 0;
    }
}

unsigned CQVConnection::StepListening() {
    const int ready = TestSocketState(m_socket, true, false, true, m_socketWaitMs);
    if (ready & QVSOCK_EXCEPTION) {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_LISTENING TestSocketState() returned exception, "
                         "disconnect");
        m_state = STATE_DISCONNECT;
        return QV_CONN_LISTEN_FAIL_MS;
    }
    if (!(ready & QVSOCK_READABLE))
        return 1;

    sockaddr_in peer{};
    uint32_t length = sizeof peer;
    const int accepted = osa_socket_accept(m_socket, reinterpret_cast<sockaddr*>(&peer), &length);
    if (accepted < 0) {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_LISTENING osa_socket_accept() failed");
        return QV_CONN_ACCEPT_FAIL_MS;
    }
    sockaddr peerAddress;
    static_assert(sizeof peerAddress == sizeof peer, "an IPv4 peer address fills a sockaddr");
    std::memcpy(&peerAddress, &peer, sizeof peerAddress);
    CQVConnection* connection = CreateFromSocket(accepted, peerAddress);
    if (connection == nullptr) {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_LISTENING allocation failed");
        osa_close_socket(accepted);
    } else if (m_pNewConnection != nullptr) {
        QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() STATE_LISTENING connection received");
        m_pNewConnection->OnNewConnection(connection);
    } else {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_LISTENING no connection sink");
        connection->CloseNetworkSocket();
        delete connection;
    }
    return 0;
}

void CQVConnection::ConnectFailed() {
    if (m_pConnStatus != nullptr)
        m_pConnStatus->OnConnectionResult(this, false);
    m_state = STATE_DISCONNECT;
}

unsigned CQVConnection::StepConnecting() {
    const int ready = TestSocketState(m_socket, false, true, true, m_socketWaitMs);
    if (ready & QVSOCK_EXCEPTION) {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_CONNECTING TestSocketState() failed / socket "
                         "exception. moving to STATE_DISCONNECT");
        ConnectFailed();
        return 0;
    }
    if (ready & QVSOCK_WRITEABLE) {
        // A refused or failed connect also makes the socket writeable: only
        // its pending error tells the two apart.
        const int error = qvsock::PendingError(m_socket);
        if (error != 0) {
            QVLogLine(ERROR,
                      "QVConnection::NetworkThreadProc() STATE_CONNECTING connect failed: error %d (%s). "
                      "moving to STATE_DISCONNECT",
                      error, std::strerror(error));
            ConnectFailed();
            return 0;
        }
        if (m_pConnStatus != nullptr)
            m_pConnStatus->OnConnectionResult(this, true);
        QVLogLine(IMPORTANT,
                  "QVConnection::NetworkThreadProc() STATE_CONNECTING with QVSOCK_WRITEABLE : result "
                  "was %d : moving to STATE_ACTIVE",
                  ready);
        m_receive.Clear();
        m_state = STATE_ACTIVE;
    }
    return 0;
}

unsigned CQVConnection::StepActive() {
    QVLogTiming(LOG_CONNECTION_THREAD, "ConnectionThread: STATE_ACTIVE");
    if (m_pCurrentPacket == nullptr) {
        CritSectScope hold(&m_transmitLock);
        GetNextTransmitPacket();
    }
    const int ready = TestSocketState(m_socket, true, m_pCurrentPacket != nullptr, true, m_activePollMs);
    if (ready & QVSOCK_EXCEPTION) {
        QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_ACTIVE select failed / socket exception");
        m_state = STATE_DISCONNECT;
        return 0;
    }
    if (ready == 0)
        return 0;

    if (ready & QVSOCK_WRITEABLE) {
        int completed = 0;
        while (m_pCurrentPacket != nullptr && completed < QV_CONN_PACKETS_PER_STEP) {
            const int sent =
                TransmitData(m_socket, m_pCurrentPacket->data + m_sentCount, m_pCurrentPacket->size - m_sentCount);
            if (sent < 0) {
                QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_ACTIVE send() socket error. "
                                 "STATE_DISCONNECT");
                m_state = STATE_DISCONNECT;
                return 0;
            }
            // Socket buffer full: the rest stays current for the next poll.
            if (sent == 0)
                break;
            m_sentCount += sent;
            if (m_sentCount >= m_pCurrentPacket->size) {
                delete m_pCurrentPacket;
                m_pCurrentPacket = nullptr;
                ++completed;
                CritSectScope hold(&m_transmitLock);
                GetNextTransmitPacket();
            }
        }
    }

    if ((ready & QVSOCK_READABLE) && m_state == STATE_ACTIVE) {
        int delivered = 0;
        int got = 0;
        do {
            got = ReceiveData(m_socket, m_receive.ReadTarget(), m_receive.BytesWanted());
            if (got < 0) {
                QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_ACTIVE ReceiveData() socket error. "
                                 "STATE_DISCONNECT");
                m_state = STATE_DISCONNECT;
                return 0;
            }
            if (got == 0)
                break;
            switch (m_receive.OnBytesRead(got)) {
            case CQVFrameReader::READ_MORE: break;
            case CQVFrameReader::READ_BAD_SIZE:
                QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_ACTIVE Bad data size in header. "
                                 "STATE_DISCONNECT");
                m_state = STATE_DISCONNECT;
                break;
            case CQVFrameReader::READ_NO_MEMORY:
                QVLogLine(ERROR, "QVConnection::NetworkThreadProc() STATE_ACTIVE Alloc for received data failed. "
                                 "STATE_DISCONNECT");
                m_state = STATE_DISCONNECT;
                break;
            case CQVFrameReader::READ_FRAME:
                if (m_pReceiver != nullptr)
                    m_pReceiver->OnReceivePacket(this, m_receive.Header(), m_receive.Payload());
                m_receive.ReleaseFrame();
                ++delivered;
                break;
            }
        } while (got > 0 && delivered < QV_CONN_PACKETS_PER_STEP && m_state == STATE_ACTIVE);
    }
    return 0;
}

unsigned CQVConnection::StepDisconnect() {
    QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() STATE_DISCONNECT");
    m_receive.Clear();
    CloseNetworkSocket();
    DropHalfSentPacket();
    unsigned wait = 0;
    if (m_bRetry) {
        QVLogLine(IMPORTANT,
                  "QVConnection::NetworkThreadProc() : Attempt to retry : STATE_DISCONNECT to STATE_INITIAL");
        m_state = STATE_INITIAL;
        wait = QV_CONN_RECONNECT_MS;
    } else {
        QVLogLine(IMPORTANT, "QVConnection::NetworkThreadProc() : STATE_DISCONNECT : stopping thread");
        m_bStop = true;
    }
    if (m_pConnStatus != nullptr)
        m_pConnStatus->OnEndConnection(this);
    return wait;
}

// ---------------------------------------------------------- socket helpers

bool CQVConnection::SetSocketOptions() {
    const int buffer = SOCKET_BUFFER_BYTES;
    const int one = 1;
    bool ok = true;
    ok &= setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) == 0;
    ok &= setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) == 0;
    ok &= setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) == 0;
    ok &= setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
    const int tos = TOS_EXPEDITED_FORWARDING;
    if (setsockopt(m_socket, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0)
        QVLogLine(WARNING, "Could not set IP_TOS to EF - not fatal, by any means");
    if (m_kind == QV_CONN_LISTEN)
        ok &= setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
    ok &= qvsock::SetNonBlocking(m_socket);
    return ok;
}

bool CQVConnection::CreateOutSocket(const char* host, const char* service, int socketType) {
    if (host == nullptr || host[0] == '\0' || service == nullptr || service[0] == '\0' ||
        (socketType != SOCK_STREAM && socketType != SOCK_DGRAM)) {
        LogSocket(__LINE__, "QVConnection::CreateOutSocket() bad parameters");
        return false;
    }
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* resolved = nullptr;
    if (getaddrinfo(host, service, &hints, &resolved) != 0 || resolved == nullptr) {
        LogSocket(__LINE__, "QVConnection::CreateOutSocket() getaddrinfo() failed");
        return false;
    }
    bool ok = false;
    m_socket = osa_socket_create(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket < 0) {
        LogSocket(__LINE__, "QVConnection::CreateOutSocket() osa_socket_create() failed");
    } else if (!SetSocketOptions()) {
        LogSocket(__LINE__, "QVConnection::CreateOutSocket() SetSocketOptions() failed");
    } else if (osa_socket_connect(m_socket, resolved->ai_addr, resolved->ai_addrlen) != 0 && errno != EINPROGRESS &&
               errno != EWOULDBLOCK) {
        LogSocket(__LINE__, "QVConnection::CreateOutSocket() osa_socket_connect() failed");
    } else {
        ok = true;
    }
    freeaddrinfo(resolved);
    if (!ok && m_socket >= 0) {
        osa_close_socket(m_socket);
        m_socket = -1;
    }
    return ok;
}

bool CQVConnection::CreateListenSocket(const char* service) {
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* resolved = nullptr;
    const char* host = m_address[0] != '\0' ? m_address : nullptr;
    if (getaddrinfo(host, service, &hints, &resolved) != 0 || resolved == nullptr) {
        LogSocket(__LINE__, "QVConnection::CreateListenSocket() getaddrinfo() failed");
        return false;
    }
    bool ok = false;
    m_socket = osa_socket_create(resolved->ai_family, resolved->ai_socktype, resolved->ai_protocol);
    if (m_socket < 0) {
        LogSocket(__LINE__, "QVConnection::CreateListenSocket() osa_create_socket() failed");
    } else if (!SetSocketOptions()) {
        LogSocket(__LINE__, "QVConnection::CreateListenSocket() SetSocketOptions() failed");
    } else if (osa_socket_bind(m_socket, resolved->ai_addr, resolved->ai_addrlen) != 0) {
        LogSocket(__LINE__, "QVConnection::CreateListenSocket() osa_socket_bind() failed");
    } else if (osa_socket_listen(m_socket, LISTEN_BACKLOG) != 0) {
        LogSocket(__LINE__, "QVConnection::CreateListenSocket() osa_socket_listen() failed");
    } else {
        ok = true;
    }
    freeaddrinfo(resolved);
    if (!ok && m_socket >= 0) {
        osa_close_socket(m_socket);
        m_socket = -1;
    }
    return ok;
}

CQVConnection* CQVConnection::CreateFromSocket(int socket, sockaddr peer) {
    CQVConnection* connection = new (std::nothrow) CQVConnection;
    if (connection == nullptr)
        return nullptr;
    connection->m_socket = socket;
    if (!connection->SetSocketOptions()) {
        LogSocket(__LINE__, "CQVConnection::CreateFromSocket() SetSocketOptions() failed");
        connection->m_socket = -1; // the caller closes it
        delete connection;
        return nullptr;
    }
    connection->m_kind = QV_CONN_IN;
    const int flags = NI_NUMERICHOST | NI_NUMERICSERV | (m_socketType == SOCK_DGRAM ? NI_DGRAM : 0);
    if (getnameinfo(&peer, sizeof(sockaddr_in), connection->m_address, sizeof connection->m_address,
                    connection->m_service, sizeof connection->m_service, flags) != 0)
        LogSocket(__LINE__, "CQVConnection::CreateFromSocket() getnameinfo() failed");
    connection->m_socketType = m_socketType;
    connection->m_activePollMs = m_activePollMs;
    connection->m_socketWaitMs = m_socketWaitMs;
    return connection;
}

int CQVConnection::TestSocketState(int socket, bool read, bool write, bool exception, long ms) {
    pollfd fds[2];
    fds[0].fd = socket;
    fds[0].events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    fds[0].revents = 0;
    fds[1].fd = m_wakeSignal.PollFd(); // -1 is ignored by poll
    fds[1].events = POLLIN;
    fds[1].revents = 0;
    const int count = qvsock::Poll(fds, 2, static_cast<int>(ms));
    if (count < 0) {
        QVLogLine(ERROR, "QVConnection::TestSocketState() osa_socket_select() failed");
        return -1;
    }
    if (fds[1].revents & POLLIN)
        m_wakeSignal.Drain();
    int result = 0;
    const short got = fds[0].revents;
    if ((got & POLLIN) && read)
        result |= QVSOCK_READABLE;
    if ((got & POLLOUT) && write)
        result |= QVSOCK_WRITEABLE;
    // A hang-up may still leave data to read: let the read drain it and see
    // the end of stream, so frames sent just before a close are delivered.
    if (got & POLLHUP)
        result |= read ? QVSOCK_READABLE : (exception ? QVSOCK_EXCEPTION : 0);
    if ((got & (POLLERR | POLLNVAL)) && exception)
        result |= QVSOCK_EXCEPTION;
    return result;
}

bool CQVConnection::IsSocketReadable(int socket, long ms) {
    const int ready = TestSocketState(socket, true, false, false, ms);
    return ready > 0 && (ready & QVSOCK_READABLE);
}

bool CQVConnection::IsSocketWriteable(int socket, long ms) {
    const int ready = TestSocketState(socket, false, true, false, ms);
    return ready > 0 && (ready & QVSOCK_WRITEABLE);
}

int CQVConnection::ReceiveData(int socket, unsigned char* buffer, int length) {
    const int got = osa_socket_recv(socket, buffer, static_cast<uint64_t>(length), 0);
    if (got > 0)
        return got;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (got == 0)
        QVLogLine(ERROR, "CQVConnection::ReceiveData(): socket disconnected");
    else
        QVLogLine(ERROR, "CQVConnection::ReceiveData(): osa_socket_recv() error was %d", errno);
    LogSocket(__LINE__, "QVConnection::ReceiveData() osa_socket_recv() failed/disconnect");
    return -1;
}

int CQVConnection::TransmitData(int socket, const unsigned char* data, int length) {
    if (length < 1) {
        LogSocket(__LINE__, "QVConnection::TransmitData() attempt to send 0 size");
        return -1;
    }
    // MSG_NOSIGNAL: a broken connection must fail the send, not raise SIGPIPE.
    const int sent = osa_socket_send(socket, data, static_cast<uint64_t>(length), MSG_NOSIGNAL);
    if (sent >= 0)
        return sent;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return 0;
    QVLogLine(ERROR, "CQVConnection::TransmitData(): osa_socket_send() error was %d", errno);
    return -1;
}
