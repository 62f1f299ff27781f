/*
 * Runs one connected socket with a reader thread of its own. ReadLoop records raw bytes and parsed
 * frames under m_lock, wakes the waiters through m_changed, then hands each new frame to the
 * handler. Sending has a separate lock, m_sendLock, so a blocked send does not stop received data
 * from being recorded. Close stops the reader before it gives up the socket.
 */
#include "support/gameserver/FrameLink.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gameserver {

FrameLink::FrameLink(int socket, FrameHandler handler, bool startPaused)
    : m_socket(socket), m_handler(std::move(handler)), m_paused(startPaused) {
    int one = 1;
    // Without this, Nagle's algorithm could hold back small writes and merge the pieces of
    // SendSplit.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Started last, since ReadLoop uses the other members at once.
    m_reader = std::thread([this] { ReadLoop(); });
}

FrameLink::~FrameLink() { Close(); }

// The lock is held until all bytes are out, so writes from two threads cannot mix even when the
// kernel takes only part of a buffer.
bool FrameLink::Send(const Bytes& bytes) {
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_socket < 0)
        return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool FrameLink::SendSplit(const Bytes& bytes, const std::vector<size_t>& cuts, std::chrono::milliseconds gap) {
    size_t last = 0;
    // All cuts are checked before anything is sent, so a bad list writes nothing. With 10 bytes,
    // cuts {2, 6} give pieces of 2, 4 and 4 bytes; equal cuts give an empty piece, which is
    // skipped but still followed by the gap.
    for (size_t cut : cuts) {
        if (cut < last || cut > bytes.size())
            return false;
        last = cut;
    }
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
        if (to > from && !Send(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(to))))
            return false;
        from = to;
        if (i < cuts.size())
            std::this_thread::sleep_for(gap);
    }
    return true;
}

void FrameLink::ShutdownWrite() {
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_WR);
}

void FrameLink::Close() {
    m_stop = true;
    // The reader must be gone before the descriptor is closed, as it polls m_socket without a
    // lock. A thread cannot join itself, hence the id check.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_socket >= 0) {
        ::close(m_socket);
        // Makes a second Close harmless and later sends return false.
        m_socket = -1;
    }
}

void FrameLink::PauseReading() { m_paused = true; }

void FrameLink::ResumeReading() { m_paused = false; }

void FrameLink::ReadLoop() {
    std::vector<uint8_t> buffer(64 * 1024);
    while (!m_stop) {
        if (m_paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        pollfd p{m_socket, POLLIN, 0};
        // The short time-out lets the loop notice m_stop and m_paused on a silent connection.
        const int ready = ::poll(&p, 1, 10);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero is an orderly end of stream; other receive errors also count as the peer closing.
        if (n <= 0) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_peerClosed = true;
            m_changed.notify_all();
            return;
        }
        std::vector<Frame> fresh;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Raw bytes are kept apart from the parser, so they go on being recorded after it has
            // failed.
            m_received.insert(m_received.end(), buffer.data(), buffer.data() + n);
            m_parser.Feed(buffer.data(), static_cast<size_t>(n), fresh);
            m_frames.insert(m_frames.end(), fresh.begin(), fresh.end());
            m_changed.notify_all();
        }
        // Called without m_lock, so the handler can use Frames() or the other locking getters.
        if (m_handler)
            for (const Frame& f : fresh)
                m_handler(*this, f);
    }
}

bool FrameLink::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_frames.size() >= count; });
}

bool FrameLink::WaitForBytes(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_received.size() >= count; });
}

bool FrameLink::WaitForPeerClose(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_peerClosed; });
}

std::vector<Frame> FrameLink::Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}

Bytes FrameLink::Received() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received;
}

bool FrameLink::PeerClosed() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_peerClosed;
}

bool FrameLink::ParseFailed() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_parser.Failed();
}

} // namespace gameserver
