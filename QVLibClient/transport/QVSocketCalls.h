#pragma once
// Socket calls the TCP connection needs beyond the OS layer's wrappers: the
// poll it waits in (on its socket and its wake-up pipe together; descriptors
// above 1024 are fine, unlike select), the pending error of a connect, and
// non-blocking mode. No state; any thread.

#include <poll.h>

namespace qvsock {

// poll, repeated while a signal interrupts it (with the full time-out
// again). Ready count, 0 on time-out, -1 with errno.
int Poll(pollfd* fds, nfds_t count, int timeoutMs);
// The pending error of a socket (SO_ERROR), or the errno of getsockopt.
int PendingError(int socket);
bool SetNonBlocking(int socket);

} // namespace qvsock
