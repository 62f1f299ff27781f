#pragma once
// A TCP peer on 127.0.0.1 that takes one connection and leaves it
// unanswered until Release closes it, so a test can look at the client's
// descriptors while the connection stands. Test thread only.

#include "support/common/Descriptors.h"
#include "support/common/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

class HeldConnection {
public:
    HeldConnection() {
        m_listener = vltest::BindLoopbackSocket(SOCK_STREAM, 0, &m_port);
        if (m_listener >= 0 && listen(m_listener, 4) != 0) {
            close(m_listener);
            m_listener = -1;
        }
    }
    ~HeldConnection() {
        Release();
        if (m_listener >= 0)
            close(m_listener);
    }
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

    bool Listening() const { return m_listener >= 0; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // Waits at most timeoutMs for the client and takes its connection.
    bool Accept(int timeoutMs) {
        pollfd ready{m_listener, POLLIN, 0};
        if (m_listener < 0 || poll(&ready, 1, timeoutMs) != 1)
            return false;
        m_held = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_held >= 0;
    }
    // Whether `d` is the client's end of a connection to this peer.
    bool IsClientEnd(const vltest::OpenDescriptor& d) const {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        return d.fd != m_held && getpeername(d.fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
               peer.sin_family == AF_INET && ntohs(peer.sin_port) == m_port &&
               ntohl(peer.sin_addr.s_addr) == INADDR_LOOPBACK;
    }
    // Closes the held connection: the client sees an empty reply.
    void Release() {
        if (m_held >= 0)
            close(m_held);
        m_held = -1;
    }

private:
    int m_listener = -1;
    int m_held = -1;
    uint16_t m_port = 0;
};
