#pragma once
// Destination that writes each flushed line, with a newline, to standard
// output (for tools and by-hand runs; the application never creates one).
// FlushLines runs on the thread whose line flushes the buffer (see
// QVLogDestination); a failed write is not reported.

#include "log/QVLogDestination.h"

class QVLogStdoutDestination : public QVLogDestination {
public:
    QVLogStdoutDestination(QVLogLevel lowestLevel, QVLogLevel immediateLevel, uint64_t flushSize)
        : QVLogDestination(lowestLevel, immediateLevel, flushSize) {}
    ~QVLogStdoutDestination() override;

    void FlushLines(std::vector<std::string>& lines) override;
    void LogDestinationDetails() override;
};
