/*
 * Listens on loopback and turns each accepted socket into a FrameLink. The acceptor thread puts
 * every link in m_links, which keeps it for closing, and in m_unclaimed, from which
 * WaitForConnection hands links out once each. Both lists are guarded by m_lock.
 */
#include "support/gameserver/GameServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gameserver {

namespace {

int OpenLoopbackListener(uint16_t port, uint16_t* boundPort) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    int one = 1;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    // With port 0 the kernel picks the port at bind, so getsockname is needed to learn it.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s);
        return -1;
    }
    *boundPort = ntohs(a.sin_port);
    return s;
}

} // namespace

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(uint16_t port) {
    if (m_listen >= 0)
        return false;
    m_listen = OpenLoopbackListener(port, &m_port);
    if (m_listen < 0)
        return false;
    m_stop = false;
    m_acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void GameServer::AcceptLoop() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        const int ready = ::poll(&p, 1, 10);
        if (ready <= 0)
            continue;
        const int s = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        // The link's reader starts here, so the handler may run before WaitForConnection returns
        // this link.
        auto link = std::make_shared<FrameLink>(s, m_handler, m_startPaused);
        std::lock_guard<std::mutex> hold(m_lock);
        m_links.push_back(link);
        m_unclaimed.push_back(link);
        m_accepted.notify_all();
    }
}

std::shared_ptr<FrameLink> GameServer::WaitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_accepted.wait_for(hold, timeout, [&] { return !m_unclaimed.empty(); }))
        return nullptr;
    auto link = m_unclaimed.front();
    m_unclaimed.pop_front();
    return link;
}

size_t GameServer::AcceptedCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_links.size();
}

void GameServer::StopListening() {
    m_stop = true;
    // Joined before the close, so the acceptor never polls a descriptor that is already closed.
    // The 10 ms poll keeps this wait short.
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
}

void GameServer::Stop() {
    // The acceptor ends first, so no link can be added after the swap below.
    StopListening();
    std::vector<std::shared_ptr<FrameLink>> links;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        links.swap(m_links);
        m_unclaimed.clear();
    }
    // Closed outside m_lock, because Close joins a reader whose handler may be calling
    // AcceptedCount, which needs that lock. Links already handed out stay valid objects but are
    // closed.
    for (auto& l : links)
        l->Close();
}

// Binds port 0, notes the kernel's choice and releases it; returns 0 on failure. Nothing reserves
// the port afterwards.
uint16_t FindFreeLoopbackPort() {
    uint16_t port = 0;
    const int s = OpenLoopbackListener(0, &port);
    if (s < 0)
        return 0;
    ::close(s);
    return port;
}

} // namespace gameserver
