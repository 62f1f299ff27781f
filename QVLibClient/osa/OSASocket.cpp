/*
 * Passes socket calls on to the system with a few additions. Descriptors become close-on-exec in
 * the same call that creates them, which leaves no gap in which another thread could start a
 * program that inherits them. Select, send and receive loop while errno is EINTR, and the two
 * transfers first limit their length so that the count fits the 32-bit result.
 */
#include "osa/OSASocket.h"

#include <cerrno>
#include <limits>
#include <unistd.h>

bool osa_network_init() { return true; }

void osa_network_cleanup() {}

// Close-on-exec: a program the client starts (the desktop's URL opener and
// the browser it runs) never holds a live game connection.
int osa_socket_create(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

int osa_socket_connect(int socket, const sockaddr* address, uint32_t addressLength) {
    return ::connect(socket, address, static_cast<socklen_t>(addressLength));
}

int osa_socket_bind(int socket, const sockaddr* address, uint32_t addressLength) {
    return ::bind(socket, address, static_cast<socklen_t>(addressLength));
}

int osa_socket_listen(int socket, int backlog) { return ::listen(socket, backlog); }

int osa_socket_accept(int socket, sockaddr* address, uint32_t* addressLength) {
    socklen_t len = addressLength ? static_cast<socklen_t>(*addressLength) : 0;
    int fd = ::accept4(socket, address, addressLength ? &len : nullptr, SOCK_CLOEXEC);
    // Written back only on success, so after a failed accept the caller's length still holds the
    // buffer size it passed in.
    if (fd >= 0 && addressLength)
        *addressLength = static_cast<uint32_t>(len);
    return fd;
}

int osa_socket_select(int highestPlusOne, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, timeval* timeout) {
    // select may leave the sets and the time-out changed when interrupted:
    // each retry starts from the caller's values.
    fd_set r, w, e;
    // Only the sets the caller gave are saved. The others stay uninitialised, and the same null
    // checks below keep them from being read.
    if (readSet)
        r = *readSet;
    if (writeSet)
        w = *writeSet;
    if (errorSet)
        e = *errorSet;
    const timeval t = timeout ? *timeout : timeval{};
    for (;;) {
        int rc = ::select(highestPlusOne, readSet, writeSet, errorSet, timeout);
        if (rc >= 0 || errno != EINTR)
            return rc;
        if (readSet)
            *readSet = r;
        if (writeSet)
            *writeSet = w;
        if (errorSet)
            *errorSet = e;
        if (timeout)
            *timeout = t;
    }
}

namespace {
// Limits a length to 2147483647: a request for 3000000000 bytes is cut to that, so the returned
// count cannot turn negative in the int32_t cast.
size_t Clamp32(uint64_t n) {
    const uint64_t max = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return static_cast<size_t>(n > max ? max : n);
}
} // namespace

int32_t osa_socket_send(int socket, const void* data, uint64_t length, int flags) {
    const size_t n = Clamp32(length);
    for (;;) {
        // A call that failed with EINTR has transferred nothing, so repeating it with the same
        // pointer and length sends no byte twice.
        ssize_t rc = ::send(socket, data, n, flags);
        if (rc >= 0 || errno != EINTR)
            return static_cast<int32_t>(rc);
    }
}

int32_t osa_socket_recv(int socket, void* buffer, uint64_t size, int flags) {
    const size_t n = Clamp32(size);
    for (;;) {
        ssize_t rc = ::recv(socket, buffer, n, flags);
        if (rc >= 0 || errno != EINTR)
            return static_cast<int32_t>(rc);
    }
}

bool osa_shutdown_socket(int socket, bool read, bool write) {
    if (!read && !write)
        return false;
    const int how = read && write ? SHUT_RDWR : (read ? SHUT_RD : SHUT_WR);
    return ::shutdown(socket, how) == 0;
}

int osa_close_socket(int socket) { return ::close(socket); }
