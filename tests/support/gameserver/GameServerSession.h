#pragma once
// The test game server's session layer, on top of the frame layer: it answers
// the client's identification with its own (naming its RTP port), answers and
// sends pings, runs an RTP session of its own on that port (the qvrtp library,
// so it speaks the system's RTP header bits) with the hello handshake, records
// every RTP packet the client sends, and sends setup and stream packets over
// TCP or RTP as a test scripts them.
//
// The client binds its RTP ports to the number the server names. On one host
// the two cannot both own it, so the client is given a test-only port offset
// (CRTPClientSession::SetLocalPortOffset) and StartRTP picks a port whose
// offset pair is free too. The server learns where the client is from the
// source address of the client's first RTP packets (the priming), as a server
// behind a NAT would.
//
// Threads: the frame handler runs on each link's reader thread; the RTP
// session has a thread of its own; every other call may come from the test
// thread. All state is under one mutex.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/gameserver/FrameLink.h"
#include "support/gameserver/ServerPackets.h"

namespace qvrtp {
class RTPSession;
}

namespace gameserver {

struct SessionOptions {
    uint16_t entityType = 2; // a serving engine
    uint8_t major = 2, minor = 3, patch = 0;
    uint8_t maxPlayers = 1;
    bool answerId = true; // reply to the client's identification (mode 0, the RTP port)
    bool pingAfterId = true; // and send a ping request after it
    bool answerPings = true; // reply to the client's ping requests
    bool helloOverRTP = true; // take part in the hello handshake
    uint32_t helloIntervalMs = 20;
};

// One RTP packet received from the client.
struct RTPReceived {
    Bytes payload;
    uint8_t payloadType = 0;
    bool marker = false;
    uint32_t timestamp = 0;
    uint16_t sequence = 0;
    uint32_t ssrc = 0;
    std::chrono::steady_clock::time_point when;

    bool IsPriming() const; // "aaaaaaaaa" and a zero byte
    bool IsProbe() const; // ten 'x'
    bool IsKeepAlive() const; // "!"
    // The stream packet it carries, if it is one.
    std::optional<Frame> Stream() const { return DecodeStreamPacket(payload); }
};

class GameServerSession {
public:
    explicit GameServerSession(SessionOptions options = {});
    ~GameServerSession();
    GameServerSession(const GameServerSession&) = delete;
    GameServerSession& operator=(const GameServerSession&) = delete;

    // Install with GameServer::SetFrameHandler before GameServer::Start.
    FrameLink::FrameHandler Handler();

    // Creates the RTP session at an even port (port 0: one is picked whose
    // pair and whose clientPortOffset pair are free) and starts its thread.
    bool StartRTP(uint16_t port = 0, int clientPortOffset = 0);
    uint16_t RTPPort() const { return m_rtpPort; }
    // The port named in the identification instead of RTPPort(), for a UDP
    // proxy in front of the session (0: the session's own). Set before the
    // client identifies.
    void SetAnnouncedRTPPort(uint16_t port) { m_announcedRtpPort = port; }
    // Stops the RTP thread and destroys the session (no BYE). Idempotent.
    void Stop();

    // --- TCP side ---
    std::optional<IdPacket> ClientId() const;
    bool WaitForClientId(std::chrono::milliseconds timeout) const;
    // Over the link of the client that identified (or the last link seen).
    bool SendTCP(uint16_t type, const Bytes& payload);
    bool SendPingRequest();
    std::vector<PingPacket> PingReplies() const;
    size_t PingRequestsAnswered() const;
    bool WaitForPingReplies(size_t count, std::chrono::milliseconds timeout) const;

    // --- RTP side ---
    // Net header and payload as one RTP packet to the client; false before
    // the client's address is known or when the library refuses.
    bool SendRTP(uint16_t type, const Bytes& payload, bool marker = false, uint32_t timestampIncrement = 0);
    bool SendRTPRaw(const Bytes& rtpPayload, bool marker = false, uint32_t timestampIncrement = 0);
    bool ClientAddressKnown() const;
    std::vector<RTPReceived> RTPPackets() const;
    // Waits until the packets so far satisfy the condition.
    bool WaitForRTP(const std::function<bool(const std::vector<RTPReceived>&)>& condition,
                    std::chrono::milliseconds timeout) const;

    // --- hello handshake ---
    uint32_t OwnHelloNumber() const { return m_ownHello; }
    uint32_t ClientHelloNumber() const;
    // The client has echoed this server's number: the server's side is done.
    bool ServerSideDone() const;
    std::vector<HelloPacket> HellosReceived() const;
    size_t HellosSent() const;
    // Stop or resume the server's hellos (a peer that never answers).
    void SetHelloEnabled(bool enabled) { m_helloEnabled = enabled; }

private:
    void OnFrame(FrameLink& link, const Frame& frame);
    void RTPLoop();
    bool SendRTPLocked(const Bytes& rtpPayload, bool marker, uint32_t timestampIncrement);
    void SendHelloLocked();

    SessionOptions m_options;
    const uint32_t m_ownHello;
    std::atomic<bool> m_helloEnabled{true};

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    FrameLink* m_link = nullptr; // links live as long as the GameServer
    std::optional<IdPacket> m_clientId;
    std::vector<PingPacket> m_pingReplies;
    size_t m_pingsAnswered = 0;

    // RTP: the library session is used under m_lock only.
    std::unique_ptr<qvrtp::RTPSession> m_rtp;
    uint16_t m_rtpPort = 0;
    std::atomic<uint16_t> m_announcedRtpPort{0};
    bool m_clientKnown = false;
    std::vector<RTPReceived> m_rtpPackets;
    std::vector<HelloPacket> m_hellos;
    uint32_t m_clientHello = 0;
    bool m_serverSideDone = false;
    uint16_t m_helloSequence = 0;
    size_t m_hellosSent = 0;
    std::chrono::steady_clock::time_point m_lastHello;
    std::atomic<bool> m_stop{false};
    std::thread m_rtpThread;
};

} // namespace gameserver
