// A UDP proxy for tests: sits between a client and a server on 127.0.0.1 and
// drops, duplicates or reorders datagrams by a schedule the test gives. The
// kernel here has no netem, so this is how loss and disorder are injected.
//
// Threads: one worker thread of its own; SetPolicy and Stats may be called from
// any thread. Every wait is bounded (poll with a short time-out).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vltest {

enum class UdpDirection { ToServer = 0, ToClient = 1 };

enum class UdpAction {
    Forward, // send on at once
    Drop, // never send
    Duplicate, // send twice
    Hold, // keep back; sent right after the next forwarded datagram of the same direction
};

struct UdpProxyStats {
    uint64_t seen[2] = {0, 0}; // datagrams received per direction
    uint64_t forwarded[2] = {0, 0}; // datagrams sent on, duplicates counted once each
    uint64_t dropped[2] = {0, 0};
    uint64_t duplicated[2] = {0, 0};
    uint64_t held[2] = {0, 0};
};

class UdpProxy {
public:
    // index counts datagrams per direction from 0.
    using Policy = std::function<UdpAction(UdpDirection dir, uint64_t index, const uint8_t* data, size_t len)>;

    // Listens on 127.0.0.1:listen_port (0 picks a free port) and forwards to server_port on 127.0.0.1.
    UdpProxy(uint16_t listen_port, uint16_t server_port);
    ~UdpProxy();
    UdpProxy(const UdpProxy&) = delete;
    UdpProxy& operator=(const UdpProxy&) = delete;

    bool Start();
    void Stop();
    uint16_t Port() const { return listen_port_; }
    // The port the proxy sends to the server from (what the server sees as the client).
    uint16_t UpstreamPort() const { return upstream_port_; }

    void SetPolicy(Policy policy);
    UdpProxyStats Stats() const;

    // Ready-made policies.
    static Policy DropEveryNth(UdpDirection dir, uint64_t n);
    static Policy SwapPairsFrom(UdpDirection dir, uint64_t first, uint64_t count);
    static Policy DuplicateEveryNth(UdpDirection dir, uint64_t n);

private:
    void Run();
    void Handle(UdpDirection dir, const uint8_t* data, size_t len);
    void SendOn(UdpDirection dir, const uint8_t* data, size_t len);

    uint16_t listen_port_;
    uint16_t server_port_;
    uint16_t upstream_port_ = 0;
    int listen_fd_ = -1; // faces the client
    int upstream_fd_ = -1; // faces the server
    sockaddr_in client_addr_{};
    bool have_client_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    Policy policy_;
    UdpProxyStats stats_;
    uint64_t index_[2] = {0, 0};
    struct Held {
        uint8_t data[65536];
        size_t len = 0;
        bool valid = false;
    };
    Held held_[2];
};

} // namespace vltest
