#pragma once
// Test game server on 127.0.0.1: accepts TCP clients and gives each a
// FrameLink. What the server says in answer to a frame is the frame handler's
// business; protocol layers (identification, pings, RTP set-up, streams) are
// built on that seam.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/gameserver/FrameLink.h"

namespace gameserver {

class GameServer {
public:
    GameServer() = default;
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Set before Start. The handler is shared by every accepted link.
    void SetFrameHandler(FrameLink::FrameHandler handler) { m_handler = std::move(handler); }
    // Accepted links begin with reading paused (for send back-pressure tests).
    void SetStartPaused(bool paused) { m_startPaused = paused; }

    // Listens on 127.0.0.1 at an ephemeral port (or the given one).
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    // The next accepted client not yet handed out, in accept order; null
    // after the time-out.
    std::shared_ptr<FrameLink> WaitForConnection(std::chrono::milliseconds timeout);
    size_t AcceptedCount() const;

    // Closes the listening socket; later connects are refused. Links stay.
    void StopListening();
    // StopListening and close every link.
    void Stop();

private:
    void AcceptLoop();

    FrameLink::FrameHandler m_handler;
    bool m_startPaused = false;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::condition_variable m_accepted;
    std::vector<std::shared_ptr<FrameLink>> m_links;
    std::deque<std::shared_ptr<FrameLink>> m_unclaimed;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
uint16_t FindFreeLoopbackPort();

} // namespace gameserver
