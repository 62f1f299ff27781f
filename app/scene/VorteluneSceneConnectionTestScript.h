#pragma once
// ConnectionTestExecutor: the joystick script of a connection test. Chain A
// walks the directions (five steps, 250 ms apart, repeated); chain B taps
// button 0x10 every 250 ms. Both start at the time given at construction.
//
// Kite thread only; the sink (the session's engine client) must outlive
// the script: the session's teardown frees the script first.

#include "osa/Executor.h"

class CQVInputSink;

namespace vortelune {

class ConnectionTestExecutor {
public:
    ConnectionTestExecutor(unsigned now, CQVInputSink* client);
    // Advances chain A, then chain B, to `now` (the same ms clock).
    void Update(unsigned now);

private:
    void submit(unsigned bits, bool down);

    Executor m_chainA, m_chainB;
    CQVInputSink* m_client;
};

} // namespace vortelune
