/*
 * If pipe2 fails, both descriptors stay -1 and Signal and Drain do nothing.
 */
#include "transport/QVWakeSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CQVWakeSignal::CQVWakeSignal() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        m_read = fds[0];
        m_write = fds[1];
    }
}

CQVWakeSignal::~CQVWakeSignal() {
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

void CQVWakeSignal::Signal() {
    if (m_write < 0)
        return;
    const unsigned char one = 1;
    ssize_t n;
    // Only an interrupted write is repeated; EAGAIN from a full pipe ends the loop.
    do {
        n = ::write(m_write, &one, 1);
    } while (n < 0 && errno == EINTR);
}

void CQVWakeSignal::Drain() {
    if (m_read < 0)
        return;
    unsigned char sink[64];
    // The read end is non-blocking, so read fails once the pipe is empty and the loop stops.
    while (::read(m_read, sink, sizeof sink) > 0) {}
}
