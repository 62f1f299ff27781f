#pragma once
// One TCP connection to a peer of the streaming protocol: its socket, its
// network thread ("CQVConnection") running the connection state machine, and
// three priority transmit queues. Complete incoming frames go to m_pReceiver,
// connect results and the end of the connection to m_pConnStatus, accepted
// connections of a listener to m_pNewConnection; all of them are called on
// the network thread.
//
// Use (owner's thread): construct; set the sinks and m_bRetry; SetupConnection;
// Open. TransmitPacket / TransmitPackets from any thread. At the end Close()
// and delete, or only delete once the connection ended by itself. Close,
// StopThread and the destructor join the network thread and so must not be
// called on it.

#include <atomic>
#include <cstdint>
#include <list>
#include <netinet/in.h>
#include <sys/socket.h>

#include "osa/CritSect.h"
#include "osa/OSAEvent.h"
#include "osa/OSAThread.h"
#include "transport/QVConnectionInterfaces.h"
#include "transport/QVFrameReader.h"
#include "transport/QVNetHeader.h"
#include "transport/QVWakeSignal.h"

enum {
    QV_CONN_LISTEN = 1,
    QV_CONN_OUT = 2,
    QV_CONN_IN = 3,
};

enum {
    STATE_INITIAL = 0,
    STATE_LISTENING = 1,
    STATE_CONNECTING = 2,
    STATE_ACTIVE = 3,
    STATE_DISCONNECT = 6,
};

enum {
    QVSOCK_READABLE = 1,
    QVSOCK_WRITEABLE = 2,
    QVSOCK_EXCEPTION = 4,
};

constexpr int QV_CONN_TRANSMIT_QUEUES = 3;
// Packets one transmit queue holds before it drops new ones (the engine's
// [Engine] TransmitBufferMax default). A peer that stops reading cannot
// make the queues grow without bound: with frames of at most 1420 bytes
// (two when a ping rides along) three full queues hold about 2 MB.
constexpr int QV_CONN_TRANSMIT_QUEUE_LIMIT = 500;
// At most this many packets sent and frames delivered per step, so sending
// and receiving never starve each other.
constexpr int QV_CONN_PACKETS_PER_STEP = 5;

// Waits of the state machine, in milliseconds. The active poll ends when
// data arrives, a frame is queued or a stop is asked for (the wake-up
// pipe); its time-out only bounds one step, so it is as long as the others.
constexpr long QV_CONN_ACTIVE_POLL_MS = 1009;
constexpr long QV_CONN_SOCKET_WAIT_MS = 1009; // listening and connecting polls
constexpr unsigned QV_CONN_LISTEN_RETRY_MS = 1013;
constexpr unsigned QV_CONN_OUT_RETRY_MS = 1021;
constexpr unsigned QV_CONN_RECONNECT_MS = 497;
constexpr unsigned QV_CONN_ACCEPT_FAIL_MS = 13;
constexpr unsigned QV_CONN_LISTEN_FAIL_MS = 7;

// One outgoing buffer on a transmit queue: one or more complete frames,
// headers included. Owns its bytes.
class CQueuedPacket {
public:
    CQueuedPacket() = default;
    ~CQueuedPacket() { delete[] data; }
    CQueuedPacket(const CQueuedPacket&) = delete;
    CQueuedPacket& operator=(const CQueuedPacket&) = delete;

    int32_t size = 0;
    unsigned char* data = nullptr;
};

class CQVConnection : public CITransmitter {
public:
    CQVConnection();
    virtual ~CQVConnection();
    CQVConnection(const CQVConnection&) = delete;
    CQVConnection& operator=(const CQVConnection&) = delete;

    // CITransmitter. The frame is copied; data size + 6 above INT32_MAX, a
    // data size negative as a signed number, a queue outside 0..2 or null
    // data with a non-zero size is refused (false, logged, nothing queued);
    // so is an empty list for TransmitPackets. A queue that already holds
    // its limit of packets drops the new one (false): logged when the queue
    // fills and again, with the count dropped, once it has drained to half
    // its limit. The other queues go on, so a full low queue never holds back
    // a higher one. Queueing wakes the network thread so the frame leaves at
    // once.
    bool TransmitPacket(int queue, const tQVNetHeader* header, const unsigned char* data) override;
    bool TransmitPackets(int queue, const std::list<PacketDetails>& frames) override;

    // Before Open. Address is cut to 255 characters, service to 15; null
    // leaves the stored text unchanged. For a listening connection a
    // non-empty address is the local address to bind (empty: all).
    void SetupConnection(int kind, int socketType, const char* address, const char* service);

    // Starts the network thread; false without an initialised socket layer or
    // when the thread cannot be created.
    bool Open();
    // As Open without the socket-layer test; false while a thread runs.
    bool StartThread();
    // Stop flag, wake-up, join. Not on the network thread.
    void StopThread();
    // StopThread, then CloseNetworkSocket.
    void Close();
    void CloseNetworkSocket();

    const char* GetAddress() const { return m_address; }
    const char* GetService() const { return m_service; }
    int GetKind() const { return m_kind; }
    // Packets waiting on a queue (not counting the one being sent); 0 for a
    // queue outside 0..2. Takes the transmit lock.
    int GetSizeOfTransmitQue(int queue);
    // Packets each queue may hold; below 1 gives the default (500), so no
    // setting can leave a queue unbounded or closed. Any thread.
    void SetTransmitQueueLimit(int packets);
    int GetTransmitQueueLimit() const { return m_transmitQueueLimit.load(); }
    // Packets dropped on that queue because it was full, since the start.
    uint64_t GetDroppedTransmitPackets(int queue);

    // Wraps a socket accepted by this (listening) connection. Null when the
    // socket options cannot be set; the caller then closes the socket.
    CQVConnection* CreateFromSocket(int socket, sockaddr peer);

    // One pass of the state machine; returns how long to wait before the
    // next, in milliseconds. Runs on the network thread; tests drive it
    // directly while no thread runs.
    unsigned NetworkThreadStep();
    int GetState() const { return m_state; }
    bool IsStopRequested() const { return m_bStop.load(); }
    // Replaces the STATE_ACTIVE poll and the listening/connecting poll
    // (defaults 32 and 1009 ms). Before Open.
    void SetPollTimeouts(long activeMs, long socketWaitMs);

    // Opaque for the owner; the constructor points it at the connection.
    void* m_pOwnerData;

private:
    int m_kind;

public:
    // When set, a connection that reaches STATE_DISCONNECT starts again from
    // STATE_INITIAL after 497 ms. Queued packets survive; a packet that was
    // half sent on the old socket is dropped. Set before Open.
    bool m_bRetry;

private:
    char m_address[256];
    char m_service[16];
    int m_socketType;
    COSAThread m_thread;
    std::atomic<bool> m_bStop;
    COSAEvent m_wakeEvent; // set only when the connection is stopped
    CQVWakeSignal m_wakeSignal; // cuts short the poll on a queued frame or a stop
    int m_socket;
    CQVFrameReader m_receive;

public:
    // Set before Open; each may be null.
    CIReceiver* m_pReceiver;
    CIConnStatus* m_pConnStatus;
    CINewConnection* m_pNewConnection;

private:
    CQueuedPacket* m_pCurrentPacket; // network thread only
    int m_sentCount;
    CritSect m_transmitLock;
    std::list<CQueuedPacket*> m_transmitQueues[QV_CONN_TRANSMIT_QUEUES]; // under m_transmitLock
    std::atomic<int> m_transmitQueueLimit{QV_CONN_TRANSMIT_QUEUE_LIMIT};
    // Under m_transmitLock: drops of the full spell going on (0: none), and in all.
    uint64_t m_droppedWhileFull[QV_CONN_TRANSMIT_QUEUES] = {};
    uint64_t m_droppedTotal[QV_CONN_TRANSMIT_QUEUES] = {};
    std::atomic<int> m_state; // written by the network thread, read by anyone
    bool m_bNetworkInitialised;
    long m_activePollMs;
    long m_socketWaitMs;

    static void NetworkThreadProcStatic(void* connection);
    void NetworkThreadProc();
    unsigned StepInitial();
    unsigned StepListening();
    unsigned StepConnecting();
    unsigned StepActive();
    unsigned StepDisconnect();
    void ConnectFailed();

    bool SetSocketOptions();
    bool CreateOutSocket(const char* host, const char* service, int socketType);
    bool CreateListenSocket(const char* service);
    int TestSocketState(int socket, bool read, bool write, bool exception, long ms);
    bool IsSocketReadable(int socket, long ms);
    bool IsSocketWriteable(int socket, long ms);
    int ReceiveData(int socket, unsigned char* buffer, int length);
    int TransmitData(int socket, const unsigned char* data, int length);
    bool TransmitPacketSub(int queue, CQueuedPacket* packet);
    void GetNextTransmitPacket(); // caller holds m_transmitLock
    void DropHalfSentPacket();
    void FreeAllPackets();

    const char* KindTag() const;
    void LogSocket(int line, const char* message) const;
};
