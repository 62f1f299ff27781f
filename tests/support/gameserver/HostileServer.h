#pragma once
// A hostile game server on 127.0.0.1, for the client's limits: it takes one
// client and then does what a server should not, each step bounded in count
// and time. It sends video and audio setups whose method strings ask for
// huge buffers or that name streams no data packet can address, and it stops
// reading and sends ping requests back to back, so the client's replies pile
// up on its side. It answers nothing and never identifies itself.
//
// Threads: the link's reader thread records what the client sends; every
// call comes from the test thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/gameserver/FrameLink.h"
#include "support/gameserver/GameServer.h"

namespace gameserver {

class HostileServer {
public:
    HostileServer() = default;
    ~HostileServer() { Stop(); }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool Start() { return m_server.Start(); }
    // "127.0.0.1:port", the text the client's Setup takes.
    std::string Address() const { return "127.0.0.1:" + m_server.PortText(); }
    // False when no client connected within the time-out.
    bool WaitForClient(std::chrono::milliseconds timeout);

    bool SendVideoSetup(int16_t stream, int16_t width, int16_t height, const std::string& method);
    bool SendAudioSetup(int16_t stream, const std::string& method);

    // While not reading, the client's sends back up once the socket buffers
    // are full.
    void StopReading();
    void ResumeReading();
    // Ping requests in writes of 64 until count have gone or the time limit
    // has passed; how many went. Each one asks the client for a reply, which
    // echoes mark (the request's millisecond field).
    size_t FloodPingRequests(size_t count, std::chrono::milliseconds limit, uint32_t mark = 1);
    // Ping replies received from the client (read while reading) that echo mark.
    size_t PingRepliesEchoing(uint32_t mark) const;

    void Stop();

private:
    GameServer m_server;
    std::shared_ptr<FrameLink> m_link;
};

} // namespace gameserver
