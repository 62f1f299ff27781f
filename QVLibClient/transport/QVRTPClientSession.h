// CRTPClientSession: the client's RTP session towards its game server. Create
// makes the library session with the client's fixed parameters, binds the
// local RTP/RTCP ports to the numbers the server named (plus a test-only
// offset, see SetLocalPortOffset), accepts packets from the server only and
// primes the path with 100 packets. Every received packet first gives the
// keep-alive a chance; video, audio, HUD updates and frame debug packets are
// forwarded to the receiver; frame reports go back to the server.
//
// Threads: Create on the engine thread (or the owner's before the thread
// runs); the frame-report operations on the engine thread; the handlers on
// "RTPThread". The tracker is read and written under the session lock.
#pragma once

#include "transport/CoderErrorTracker.h"
#include "transport/QVRTPSession.h"

#include <cstdint>

// Priming packets sent by Create, so the NAT path is open before the server
// starts streaming.
constexpr int QV_RTP_PRIMING_PACKETS = 100;

class CRTPClientSession : public CRTPSession {
public:
    CRTPClientSession() = default;
    ~CRTPClientSession() override;

    // Creates the library session towards ip (dotted IPv4 text):port and
    // primes it. Accepted packets go to receiver with connection (the TCP
    // connection of the same server). False after a logged failure; the
    // half-made library session is then destroyed, so Create may be called
    // again.
    bool Create(CIRTPReceiver* receiver, CQVConnection* connection, const char* ip, uint16_t port);

    // Under the lock; the number is cut to 16 bits.
    void ReportCorruptFrame(uint32_t frame);
    void ReportValidFrame(uint32_t frame);
    // Sends the tracker's newest state as a frame report, unless there is no
    // frame yet or the frame was reported last time.
    void SendErrorReport(uint16_t stream);

    // Test-only seam: the local RTP/RTCP ports become port + offset (even)
    // instead of port, so a test server on the same host can own the port it
    // names. The destination stays the server's port. 0 in the product.
    void SetLocalPortOffset(int offset) { m_iLocalPortOffset = offset; }

    void ProcessRTPPacket(const qvrtp::RTPSourceData* source, const qvrtp::RTPPacket& packet) override;
    void ProcessAudioPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av, const void* data,
                            uint32_t receiveStamp) override;
    void ProcessVideoPacket(const tQVNetHeader* header, const tQVPacketAVdataHeader* av, const void* data,
                            uint32_t receiveStamp) override;
    void ProcessDataDisplayPacket(const tQVNetHeader* header, const unsigned char* data) override;
    void ProcessFrameDebugInfoPacket(const tQVNetHeader* header, const uint8_t* data) override;

    // Read-only view for tests and diagnostics (takes the lock).
    uint16_t GetLastReportedFrame();

private:
    CoderErrorTracker m_tracker; // under the lock
    int m_iLocalPortOffset = 0;
};
