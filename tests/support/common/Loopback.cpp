#include "support/common/Loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace vltest {

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BindLoopbackSocket(int type, uint16_t port, uint16_t* boundPort) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = LoopbackAddress(port);
    socklen_t length = sizeof a;
    // getsockname overwrites a with the address really bound, so a request for port 0 ends with
    // the port the kernel picked.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        // close may change errno, so the cause of the failure is kept across it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (boundPort != nullptr)
        *boundPort = ntohs(a.sin_port);
    return fd;
}

} // namespace vltest
