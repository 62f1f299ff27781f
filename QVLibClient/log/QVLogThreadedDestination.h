#pragma once
// QVLogThreadedDestination: a destination whose batches are written by a
// writer thread of its own, so slow output (network posts) never blocks
// the threads that log.
//
// Lifecycle: construct (the writer starts, at low priority, and waits) ->
// the owner registers it with QVLogAddDestination -> lines flow ->
// Shutdown() (unregisters, flushes, and drains and joins the writer: every
// batch handed over before Shutdown is written) -> destroy. Derived classes
// call Shutdown() in their own destructor at the latest; the base
// destructor only stops a still running writer without writing, because
// the derived output is gone by then.
// ThreadedFlushLines runs on the writer thread with no logger lock held.

#include "log/QVLogDestination.h"
#include "osa/OSAEvent.h"
#include "osa/OSAThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class QVLogThreadedDestination : public QVLogDestination {
public:
    // `name` is the writer thread's log name.
    QVLogThreadedDestination(const std::string& name, QVLogLevel lowestLevel, QVLogLevel immediateLevel,
                             uint64_t flushSize);
    ~QVLogThreadedDestination() override;

    // Hands the batch to the writer (swapped in, or appended to a batch the
    // writer has not taken yet) and wakes it. Any thread.
    void FlushLines(std::vector<std::string>& lines) override;
    // The actual output, on the writer thread.
    virtual void ThreadedFlushLines(std::vector<std::string>& lines) = 0;

    // Owner's thread; idempotent. Never from the writer thread.
    void Shutdown();

    const std::string& GetName() const { return m_name; }
    bool StopRequested() const { return m_stopRequested.load(); }
    // Plain millisecond clock at the writer's latest pass.
    uint32_t GetLastWriteTime() const { return m_lastWriteTime.load(); }

    static void writeProc(void* self);
    void writeThreadProc();

protected:
    std::string m_name;
    COSAThread m_writerThread;
    uint32_t m_waitPeriod = 5000; // ms between passes without a wake-up
    COSAEvent m_wakeEvent;
    // Set on the owner's thread, read by the writer (and derived classes,
    // to abandon a batch during shutdown).
    std::atomic<bool> m_stopRequested{false};
    std::atomic<uint32_t> m_lastWriteTime{0};
    std::mutex m_pendingMutex;
    std::vector<std::string> m_pending; // guarded by m_pendingMutex
};
