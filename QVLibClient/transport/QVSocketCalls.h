#pragma once
// The few socket calls the TCP connection makes, each the system call with
// its own arguments, results and errno; calls that may block are repeated
// when a signal interrupts them. The connection waits with poll (descriptors
// above 1024 are fine) on its socket and its wake-up pipe together.
// No state; any thread.

#include <cstddef>
#include <sys/socket.h>

namespace qvsock {

// Nothing to prepare on POSIX systems; kept in pairs with NetworkCleanup.
bool NetworkInit();
void NetworkCleanup();

int Create(int family, int type, int protocol);
int Connect(int socket, const sockaddr* address, socklen_t length);
int Bind(int socket, const sockaddr* address, socklen_t length);
int Listen(int socket, int backlog);
int Accept(int socket, sockaddr* address, socklen_t* length);
// Never raises SIGPIPE: a send on a broken connection fails with EPIPE.
int Send(int socket, const void* data, size_t length);
int Recv(int socket, void* buffer, size_t size);
// Neither flag set: false and no call.
bool Shutdown(int socket, bool read, bool write);
int Close(int socket);
// The pending error of a socket (SO_ERROR), or the errno of getsockopt.
int PendingError(int socket);
bool SetNonBlocking(int socket);

} // namespace qvsock
