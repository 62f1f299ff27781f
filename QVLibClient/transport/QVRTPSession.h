// CRTPSession: the streaming library's RTP endpoint. It owns one RTP library
// session (UDP over IPv4), polls it on "RTPThread" whenever one of its two
// sockets turns readable or its next RTCP report falls due (the thread waits
// for either, and for the stop, in one poll), checks each received payload
// as a stream packet (6-byte net header, then the packet's payload) and
// hands accepted packets to its receiver (CIRTPReceiver, the engine in the
// product) through the per-type handlers. It also sends the system's own RTP
// traffic (stream packets, the destination probe, the NAT keep-alive) and
// counts bytes both ways.
//
// Threads: the poll step and the handlers run on "RTPThread"; sends come from
// the engine thread and the thread submitting input. The library takes no
// locks, so the lock "CRTPSession" covers every library call: the poll, the
// reads of the source table, and every send. It is released while a handler
// runs, so a handler may send (the keep-alive does), and while the thread
// waits: the wait polls copies of the socket descriptors taken under it, and
// whoever creates, destroys or stops the session wakes it (a byte in a pipe
// that stays until the wait has seen it, so no wake-up is lost).
//
// Library failures are negative qvrtp codes (qvrtp::RTPGetErrorString); the
// library never logs, this class logs them through CheckError.
#pragma once

#include "osa/CritSect.h"
#include "osa/OSAThread.h"
#include "osa/OSATimeProvider.h"
#include "transport/BandwidthMeasurement.h"
#include "transport/QVNetHeader.h"
#include "transport/QVRTPReceiver.h"
#include "transport/QVRTPSessionInterface.h"
#include "transport/QVStreamPacket.h"
#include "transport/rtp/RTPSession.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CQVConnection;

namespace qvrtp {
class RTPPacket;
class RTPSourceData;
} // namespace qvrtp

// More than this many ms since the last keep-alive sends the next one.
constexpr uint32_t QV_RTP_KEEPALIVE_INTERVAL_MS = 500;

class CRTPSession : public CIRTPSession {
public:
    CRTPSession();
    virtual ~CRTPSession();
    CRTPSession(const CRTPSession&) = delete;
    CRTPSession& operator=(const CRTPSession&) = delete;

    // --- handlers, in slot order (RTPThread, without the lock) ---

    // Checks one received packet as a stream packet and dispatches it by type.
    // Every fixed-size record is checked to fit before a handler reads it.
    virtual void ProcessRTPPacket(const qvrtp::RTPSourceData* source, const qvrtp::RTPPacket& packet);
    // data holds header->dataSize bytes, at least a whole hello.
    virtual void ProcessHelloPacket(const tQVNetHeader* header, const unsigned char* data);
    // data: the coded bytes after the A/V header.
    virtual void ProcessAudioPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av, const void* data,
                                    uint32_t receiveStamp);
    virtual void ProcessVideoPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av, const void* data,
                                    uint32_t receiveStamp);
    // data holds header->dataSize bytes, at least the 3-byte item header.
    virtual void ProcessDataDisplayPacket(const tQVNetHeader* header, const unsigned char* data);
    virtual void ProcessFrameDebugInfoPacket(const tQVNetHeader* header, const uint8_t* data);
    virtual void ProcessFrameReport(const tQVNetHeader* header, const void* data);
    virtual void ProcessInputPacket(const tQVNetHeader* header, const void* data, uint32_t receiveStamp);
    virtual void ProcessInputHistoryPacket(const tQVNetHeader* header, const void* data, uint32_t receiveStamp);

    // --- thread (owner's thread) ---

    // Starts "RTPThread" at high priority: the thread that then calls the
    // receiver with every accepted packet.
    bool StartThread();
    // Stops packet hand-over, forgets the receiver and joins the thread.
    void StopThread();
    static void RTPThreadProcStatic(void* session);

    // --- sending (any thread) ---

    // 0 or more on success, a negative library code on failure; -20 (nothing
    // sent) while the library session is not created. Takes the lock.
    int SendSinglePacket(const void* data, size_t length, uint8_t payloadType, bool marker,
                         uint32_t timestampIncrement) override;
    // Caller holds the lock.
    int SendSinglePacketInternal(const void* data, size_t length, uint8_t payloadType, bool marker,
                                 uint32_t timestampIncrement);
    // Without the active check; takes the lock like every library call.
    int SendPacket(const void* data, size_t length, uint8_t payloadType, bool marker, uint32_t timestampIncrement);
    // Adds ip:port (host order) as a destination and sends the probe there.
    // Caller holds the lock.
    int AddDestination(uint32_t ipv4Address, int port);
    // Sends the keep-alive when more than 500 ms have passed since the last
    // one (and the library session exists); 0 when nothing was due.
    int NATKeepAlive();

    // False for 0; true for any failure, logged unless it is -62 (session not
    // created), which is silent so the poll step and sends are quiet before
    // Create.
    static bool CheckError(int result, int callSite);

    // --- state ---
    bool IsReceivingData() const { return m_bReceiving.load() != 0; }
    void ClearReceivingPacketsFlag();
    // The connection handed to the receiver with every packet. Null detaches.
    void SetConnection(CQVConnection* connection) { m_pConnection.store(connection); }
    bool IsActive();
    uint32_t GetInBandwidthBytesPerSecond() const override;
    uint32_t GetOutBandwidthBytesPerSecond() const override;
    uint32_t GetLastTimeIncrementCheck() override { return m_uLastTimeIncrementCheck.load(); }
    void UpdateLastTimeIncrementCheck(uint32_t nowMs) override { m_uLastTimeIncrementCheck.store(nowMs); }
    uint32_t GetLastKeepAlive() const { return m_uLastKeepAlive.load(); }
    void UpdateLastKeepAlive(uint32_t nowMs) { m_uLastKeepAlive.store(nowMs); }

    // One poll step, as the thread runs it: poll the library, then hand every
    // packet that arrived to ProcessRTPPacket. RTPThread (or a test). The
    // thread reads only the sockets its wait found readable; Process() reads
    // both.
    bool Process();
    bool Process(bool readRTP, bool readRTCP);
    // Passes of the thread's loop so far (any thread): one per wake-up.
    uint64_t GetThreadPasses() const { return m_threadPasses.load(); }

    // Test seam: the clock of the keep-alive, the time-increment check and
    // the byte meters; null restores the accurate clock. Before Create.
    void SetClock(OSATimeProvider* clock);

protected:
    void RTPThreadProc();
    // RTPThread, without the lock: until a socket is readable (readable[0]
    // RTP, [1] RTCP on return), the next RTCP report is due or WakeThread.
    void WaitForWork(bool readable[2]);
    // Ends the thread's wait (any thread): the stop, or a library session
    // made or taken down, whose sockets the wait must take up or let go.
    void WakeThread();
    void OnPollThreadStep();
    uint32_t NowMs() { return m_pClock->GetTimeMS(); }
    CIRTPReceiver* Receiver() const { return m_pReceiver.load(); }
    CQVConnection* Connection() const { return m_pConnection.load(); }
    bool Stopping() const { return m_bStop.load() != 0; }
    void SetReceiver(CIRTPReceiver* receiver) { m_pReceiver.store(receiver); }
    // Sets traffic and receiving flags; returns the old traffic flag.
    uint8_t MarkTraffic() { return m_bTraffic.exchange(1); }
    void MarkReceiving() { m_bReceiving.exchange(1); }

    OSAAccurateTimeProvider m_accurateClock;
    OSATimeProvider* m_pClock;
    CBandwidthMeasurement m_bytesIn;
    CBandwidthMeasurement m_bytesOut;
    std::atomic<CIRTPReceiver*> m_pReceiver{nullptr};
    std::atomic<CQVConnection*> m_pConnection{nullptr};
    std::atomic<uint8_t> m_bTraffic{0};
    std::atomic<uint8_t> m_bReceiving{0};
    std::atomic<uint32_t> m_uLastKeepAlive{0};
    std::atomic<uint32_t> m_uLastTimeIncrementCheck{0};
    COSAThread m_thread;
    int m_wakePipe[2] = {-1, -1}; // RTPSocketIO's wake-up pipe of the thread's wait
    std::atomic<uint64_t> m_threadPasses{0};
    std::atomic<uint8_t> m_bStop{0};
    CritSect m_lock; // "CRTPSession"
    qvrtp::RTPSession m_session;
};
