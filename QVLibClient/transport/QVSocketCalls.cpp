#include "transport/QVSocketCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qvsock {

bool NetworkInit()
{
    return true;
}

void NetworkCleanup()
{
}

int Create(int family, int type, int protocol)
{
    // Close-on-exec: the descriptor must not leak into programs the
    // application starts.
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int Connect(int socket, const sockaddr* address, socklen_t length)
{
    return ::connect(socket, address, length);
}

int Bind(int socket, const sockaddr* address, socklen_t length)
{
    return ::bind(socket, address, length);
}

int Listen(int socket, int backlog)
{
    return ::listen(socket, backlog);
}

int Accept(int socket, sockaddr* address, socklen_t* length)
{
    return ::accept4(socket, address, length, SOCK_CLOEXEC);
}

int Send(int socket, const void* data, size_t length)
{
    ssize_t n;
    do {
        n = ::send(socket, data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int Recv(int socket, void* buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::recv(socket, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

bool Shutdown(int socket, bool read, bool write)
{
    if (!read && !write)
        return false;
    const int how = read && write ? SHUT_RDWR : (read ? SHUT_RD : SHUT_WR);
    return ::shutdown(socket, how) == 0;
}

int Close(int socket)
{
    return ::close(socket);
}

int PendingError(int socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool SetNonBlocking(int socket)
{
    int on = 1;
    return ::ioctl(socket, FIONBIO, &on) == 0;
}

} // namespace qvsock
