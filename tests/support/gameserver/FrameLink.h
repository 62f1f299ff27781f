#pragma once
// One TCP connection of the test game server, at the frame layer: it records
// every byte and frame the client sends, and sends bytes exactly as a test
// scripts them (whole frames, frames back to back in one write, or one frame
// cut into pieces written apart). What the server says lives above this.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/gameserver/Frame.h"

namespace gameserver {

class FrameLink {
public:
    // Called on the link's reader thread for each complete frame, after it
    // has been recorded. It may send on the link but must not Close it.
    using FrameHandler = std::function<void(FrameLink&, const Frame&)>;

    // Takes ownership of a connected socket and starts reading at once
    // (unless startPaused).
    FrameLink(int socket, FrameHandler handler, bool startPaused = false);
    ~FrameLink();
    FrameLink(const FrameLink&) = delete;
    FrameLink& operator=(const FrameLink&) = delete;

    // Sending; any thread, calls are serialised. Each call is one write (the
    // kernel may still coalesce or cut it). False once the socket failed.
    bool Send(const Bytes& bytes);
    bool SendFrame(const Frame& frame) { return Send(EncodeFrame(frame)); }
    bool SendFrames(const std::vector<Frame>& frames) { return Send(EncodeFrames(frames)); }
    // Writes bytes[0..cuts[0]), [cuts[0]..cuts[1]), ... , [last..end) as
    // separate writes with `gap` between them, so the client sees the pieces
    // in separate reads. Cuts must be increasing and within the bytes.
    bool SendSplit(const Bytes& bytes, const std::vector<size_t>& cuts,
                   std::chrono::milliseconds gap = std::chrono::milliseconds(2));

    // Half-close: the client sees an orderly end of stream.
    void ShutdownWrite();
    // Stops reading and closes the socket. Not from the frame handler.
    void Close();

    // While paused nothing is read, so the client's sends back up once the
    // socket buffers are full.
    void PauseReading();
    void ResumeReading();

    // Bounded waits; true when the condition holds.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForBytes(size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForPeerClose(std::chrono::milliseconds timeout) const;

    std::vector<Frame> Frames() const;
    Bytes Received() const;
    bool PeerClosed() const;
    // The client sent a header with an absurd data size.
    bool ParseFailed() const;

private:
    void ReadLoop();

    int m_socket;
    FrameHandler m_handler;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused;
    std::mutex m_sendLock;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    Bytes m_received;
    std::vector<Frame> m_frames;
    FrameParser m_parser;
    bool m_peerClosed = false;
    std::thread m_reader;
};

} // namespace gameserver
