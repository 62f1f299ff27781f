#include "transport/rtp/RTPSocketIO.h"

#include "transport/rtp/RTPReceiveStamp.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qvrtp {

namespace {
constexpr size_t kDrainChunk = 256;
constexpr int kMaxReceiveErrors = 8; // failed reads in a row before a poll gives up
constexpr size_t kMaxWaitDescriptors = 8;

} // namespace

bool RTPOpenAbortPipe(int fds[2]) {
    // Close-on-exec, so a program started meanwhile (the browser) does not
    // hold a live session's wake-up pipe.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        fds[0] = fds[1] = -1;
        return false;
    }
    return true;
}

void RTPCloseAbortPipe(int fds[2]) {
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0)
            close(fds[i]);
        fds[i] = -1;
    }
}

void RTPWriteAbortByte(int writefd) {
    const char c = '*';
    if (write(writefd, &c, 1) < 0) {
        // EAGAIN: the pipe is full and so readable already.
    }
}

void RTPDrainAbortPipe(int readfd) {
    uint8_t bytes[kDrainChunk];
    for (;;) {
        const ssize_t n = read(readfd, bytes, sizeof bytes);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break; // empty (EAGAIN), closed or failed
    }
}

int RTPWaitReadable(const int* fds, size_t count, const RTPTime& delay, bool* readable) {
    if (count > kMaxWaitDescriptors)
        return -1;
    pollfd set[kMaxWaitDescriptors];
    for (size_t i = 0; i < count; ++i) {
        set[i] = {fds[i], POLLIN, 0};
        readable[i] = false;
    }
    const uint64_t ms64 = uint64_t(delay.GetSeconds()) * 1000u + (delay.GetMicroSeconds() + 999u) / 1000u;
    const int timeoutms = ms64 > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms64);
    const int n = poll(set, count, timeoutms);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    int ready = 0;
    for (size_t i = 0; i < count; ++i) {
        // An error or hang-up on a descriptor counts as readable: the read
        // that follows finds out and does not block.
        readable[i] = (set[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        ready += readable[i] ? 1 : 0;
    }
    return ready;
}

int RTPReceiveAll(int sock, uint8_t* buffer, size_t size, const std::function<int(const RTPDatagram&)>& take) {
    int errors = 0;
    for (int taken = 0; taken < kRTPMaxDatagramsPerPoll;) {
        RTPDatagram d;
        d.receivetime = RTPTime::CurrentTime();
        d.receivestamp = RTPReadReceiveStamp();
        sockaddr_storage source;
        socklen_t sourcelength = sizeof(source);
        const ssize_t n =
            recvfrom(sock, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source), &sourcelength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            if (errno != EINTR && ++errors >= kMaxReceiveErrors)
                break;
            continue;
        }
        errors = 0;
        ++taken;
        if (n == 0)
            continue;
        d.data = buffer;
        d.length = static_cast<size_t>(n);
        d.source = &source;
        const int status = take(d);
        if (status < 0)
            return status;
    }
    return 0;
}

} // namespace qvrtp
