/*
 * Relays datagrams between one client and one server over two loopback sockets, one facing each
 * side. A single worker thread polls both: Run reads a datagram, Handle counts it and asks the
 * policy what to do, and SendOn passes it out of the opposite socket. The policy, counters and
 * indices are shared with callers under mu_, while the held slots and the client address are
 * touched by the worker alone. Start must succeed before traffic flows, and Stop joins the worker
 * before it closes the sockets.
 */
#include "support/udpproxy/UdpProxy.h"

#include "support/common/Loopback.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace vltest {

UdpProxy::UdpProxy(uint16_t listen_port, uint16_t server_port) : listen_port_(listen_port), server_port_(server_port) {}

UdpProxy::~UdpProxy() { Stop(); }

bool UdpProxy::Start() {
    listen_fd_ = BindLoopbackSocket(SOCK_DGRAM, listen_port_, &listen_port_);
    upstream_fd_ = BindLoopbackSocket(SOCK_DGRAM, 0, &upstream_port_);
    if (listen_fd_ < 0 || upstream_fd_ < 0)
        return false;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void UdpProxy::Stop() {
    stop_ = true;
    // Join before closing, so the worker never polls a closed descriptor. Resetting both to -1
    // lets the destructor call Stop again without harm.
    if (thread_.joinable())
        thread_.join();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    if (upstream_fd_ >= 0)
        ::close(upstream_fd_);
    listen_fd_ = upstream_fd_ = -1;
}

void UdpProxy::SetPolicy(Policy policy) {
    std::lock_guard<std::mutex> lock(mu_);
    policy_ = std::move(policy);
}

UdpProxyStats UdpProxy::Stats() const {
    std::lock_guard<std::mutex> lock(mu_);
    return stats_;
}

void UdpProxy::Run() {
    static uint8_t buf[65536];
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {upstream_fd_, POLLIN, 0}};
    while (!stop_) {
        // Short time-out so Stop is seen promptly without a wake-up pipe.
        if (::poll(fds, 2, 5) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = ::recvfrom(listen_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            // Zero is a valid length, since UDP allows empty datagrams; only negative results are
            // skipped.
            if (n >= 0) {
                // The latest sender becomes the client, and later replies go to its address.
                client_addr_ = from;
                have_client_ = true;
                Handle(UdpDirection::ToServer, buf, static_cast<size_t>(n));
            }
        }
        if (fds[1].revents & POLLIN) {
            ssize_t n = ::recv(upstream_fd_, buf, sizeof buf, 0);
            if (n >= 0)
                Handle(UdpDirection::ToClient, buf, static_cast<size_t>(n));
        }
    }
}

void UdpProxy::SendOn(UdpDirection dir, const uint8_t* data, size_t len) {
    if (dir == UdpDirection::ToServer) {
        sockaddr_in to = LoopbackAddress(server_port_);
        ::sendto(upstream_fd_, data, len, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else if (have_client_) {
        ::sendto(listen_fd_, data, len, 0, reinterpret_cast<sockaddr*>(&client_addr_), sizeof client_addr_);
    } else {
        return; // nobody to send to yet
    }
    std::lock_guard<std::mutex> lock(mu_);
    stats_.forwarded[static_cast<int>(dir)]++;
}

void UdpProxy::Handle(UdpDirection dir, const uint8_t* data, size_t len) {
    const int d = static_cast<int>(dir);
    UdpAction action = UdpAction::Forward;
    {
        // The policy runs with mu_ held, so it must not call SetPolicy or Stats on this proxy. The
        // lock ends with this block because SendOn takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mu_);
        stats_.seen[d]++;
        // Dropped and held datagrams use up an index too.
        uint64_t index = index_[d]++;
        if (policy_)
            action = policy_(dir, index, data, len);
        if (action == UdpAction::Drop)
            stats_.dropped[d]++;
        if (action == UdpAction::Duplicate)
            stats_.duplicated[d]++;
        if (action == UdpAction::Hold)
            stats_.held[d]++;
    }
    Held& h = held_[d];
    switch (action) {
    case UdpAction::Drop: return;
    case UdpAction::Hold:
        if (h.valid)
            SendOn(dir, h.data, h.len); // only one slot: release the older one first
        // Copied because the caller's buffer is overwritten by the next receive.
        std::memcpy(h.data, data, len);
        h.len = len;
        h.valid = true;
        return;
    case UdpAction::Duplicate:
        SendOn(dir, data, len);
        SendOn(dir, data, len);
        break;
    case UdpAction::Forward: SendOn(dir, data, len); break;
    }
    // Runs after Forward and Duplicate only. With 1 held, forwarding 2 sends 2 and then 1; without
    // such a successor the held datagram stays unsent.
    if (h.valid) {
        h.valid = false;
        SendOn(dir, h.data, h.len);
    }
}

UdpProxy::Policy UdpProxy::DropEveryNth(UdpDirection dir, uint64_t n) {
    return [dir, n](UdpDirection d, uint64_t i, const uint8_t*, size_t) {
        // With n = 3, indices 2 and 5 are dropped. Testing n first avoids a division by zero, so n
        // = 0 drops nothing.
        return (d == dir && n && i % n == n - 1) ? UdpAction::Drop : UdpAction::Forward;
    };
}

UdpProxy::Policy UdpProxy::SwapPairsFrom(UdpDirection dir, uint64_t first, uint64_t count) {
    return [dir, first, count](UdpDirection d, uint64_t i, const uint8_t*, size_t) {
        // With first = 1 and count = 2 the range is 1 to 4: 1 and 3 are held, 2 and 4 release
        // them, giving 2, 1, 4, 3.
        if (d != dir || i < first || i >= first + 2 * count)
            return UdpAction::Forward;
        return ((i - first) % 2 == 0) ? UdpAction::Hold : UdpAction::Forward;
    };
}

UdpProxy::Policy UdpProxy::DuplicateEveryNth(UdpDirection dir, uint64_t n) {
    return [dir, n](UdpDirection d, uint64_t i, const uint8_t*, size_t) {
        return (d == dir && n && i % n == n - 1) ? UdpAction::Duplicate : UdpAction::Forward;
    };
}

} // namespace vltest
