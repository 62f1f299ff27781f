#pragma once
// Self-pipe that lets other threads cut short the network thread's poll: a
// queued frame or a stop request writes one byte, the poll watches the read
// end. Signals that land before the poll are kept in the pipe, so none is
// lost; several coalesce into one wake-up.

class CQVWakeSignal {
public:
    CQVWakeSignal();
    ~CQVWakeSignal();
    CQVWakeSignal(const CQVWakeSignal&) = delete;
    CQVWakeSignal& operator=(const CQVWakeSignal&) = delete;

    bool IsValid() const { return m_read >= 0; }
    // Descriptor to poll for reading; -1 when the pipe could not be made.
    int PollFd() const { return m_read; }

    // Any thread; never blocks (a full pipe already holds a wake-up).
    void Signal();
    // Network thread, after the poll reported PollFd readable.
    void Drain();

private:
    int m_read = -1;
    int m_write = -1;
};
