#pragma once
// The debug console's connections by id, shared between the console thread
// and the kite-thread tasks its commands queue. A task keeps the id of the
// client it answers, never the socket number: the console thread forgets a
// connection and closes its socket under the same lock that a reply takes to
// find the socket, so a reply to a client that has gone is dropped and can
// never land on a socket number the system has handed out again. Tasks hold
// this object by shared pointer, so it outlives the console they came from.
//
// Lock order: the console thread takes this lock around its work on one
// client; a kite-thread reply takes it around one send. Nothing else is
// locked inside it.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kite2d {

class ConsoleReplies {
public:
    std::mutex& mutex() { return _lock; }

    // Caller holds mutex(). A new id (never 0, never reused) for `fd`.
    uint64_t addLocked(int fd);
    // Caller holds mutex(). Forgets the id and closes its socket.
    void closeLocked(uint64_t id);
    // Caller holds mutex(). The socket of `id`, or -1.
    int socketLocked(uint64_t id) const;

    // Any thread. The text, then the prompt when `prompt`, to the client
    // `id` when it is still connected; nothing otherwise.
    void send(uint64_t id, const std::string& text, bool prompt);

private:
    mutable std::mutex _lock;
    std::map<uint64_t, int> _sockets;
    uint64_t _nextId = 1;
};

} // namespace kite2d
