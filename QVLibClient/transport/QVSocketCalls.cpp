/*
 * Each wrapper reduces one system call to a plain result; after a failed Poll or SetNonBlocking,
 * errno holds the cause.
 */
#include "transport/QVSocketCalls.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace qvsock {

int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    int ready;
    do {
        ready = ::poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

int PendingError(int socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call does not see the same error.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool SetNonBlocking(int socket) {
    int on = 1;
    return ::ioctl(socket, FIONBIO, &on) == 0;
}

} // namespace qvsock
