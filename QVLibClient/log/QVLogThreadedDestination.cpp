/*
 * Logging threads leave batches in m_pending and signal m_wakeEvent; the writer thread takes
 * everything pending in one swap and writes it without holding the mutex. Stopping uses the same
 * event, with m_stopRequested set before the signal.
 */
#include "log/QVLogThreadedDestination.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"

QVLogThreadedDestination::QVLogThreadedDestination(const std::string& name, QVLogLevel lowestLevel,
                                                   QVLogLevel immediateLevel, uint64_t flushSize)
    : QVLogDestination(lowestLevel, immediateLevel, flushSize), m_name(name) {
    // The writer starts before the derived constructor has run. It calls the derived
    // ThreadedFlushLines only for a non-empty batch, so nothing may be flushed until construction
    // is complete.
    if (m_writerThread.CreateThread(writeProc, this, "writeProc"))
        m_writerThread.SetPriority(COSAThread::PRIORITY_LOW);
    else
        QVLogLine(ERROR, "%s: could not start its writer thread", m_name.c_str());
}

QVLogThreadedDestination::~QVLogThreadedDestination() {
    QVLogRemoveDestination(this);
    if (m_writerThread.Started()) {
        // The derived part is gone: drop what is pending rather than let the
        // writer call into it.
        {
            std::lock_guard<std::mutex> g(m_pendingMutex);
            m_pending.clear();
        }
        m_stopRequested = true;
        m_wakeEvent.SetEvent();
        COSAThread::StopThread(m_writerThread);
    }
}

void QVLogThreadedDestination::FlushLines(std::vector<std::string>& lines) {
    {
        std::lock_guard<std::mutex> g(m_pendingMutex);
        // Swapping avoids moving each line; otherwise the new lines go behind the waiting ones,
        // which keeps their order.
        if (m_pending.empty()) {
            m_pending.swap(lines);
        } else {
            m_pending.insert(m_pending.end(), std::make_move_iterator(lines.begin()),
                             std::make_move_iterator(lines.end()));
            lines.clear();
        }
    }
    m_wakeEvent.SetEvent();
}

void QVLogThreadedDestination::Shutdown() {
    // Unregistering comes first so that the logger adds no lines after the final Flush. That Flush
    // must precede the stop flag, because the writer's last pass takes only what is already
    // pending.
    QVLogRemoveDestination(this);
    Flush();
    m_stopRequested = true;
    m_wakeEvent.SetEvent();
    COSAThread::StopThread(m_writerThread);
}

void QVLogThreadedDestination::writeProc(void* self) {
    static_cast<QVLogThreadedDestination*>(self)->writeThreadProc();
}

void QVLogThreadedDestination::writeThreadProc() {
    QVLogLine(IMPORTANT, "%s thread proc: Start", m_name.c_str());
    QVLogRegisterThread(m_name);
    for (;;) {
        // A stop raised while a batch was being written skips the wait, so the last pass begins at
        // once.
        if (!m_stopRequested)
            m_wakeEvent.WaitEvent(m_waitPeriod);
        // Read before taking the batch: a batch handed over before Shutdown
        // raised the flag is then always written once more.
        const bool stop = m_stopRequested;
        std::vector<std::string> batch;
        {
            std::lock_guard<std::mutex> g(m_pendingMutex);
            batch.swap(m_pending);
        }
        m_lastWriteTime = OSA_ReadMillisecondTimer();
        if (!batch.empty())
            ThreadedFlushLines(batch);
        if (stop)
            break;
    }
    // By now this destination is unregistered, so the line reaches only the others.
    QVLogLine(IMPORTANT, "%s thread proc: End", m_name.c_str());
}
