#include "log/QVLogStdoutDestination.h"

#include "log/QVLog.h"

#include <cstdio>

// Unregistered here, before this part of the object goes, so no logging
// thread can reach a half-destroyed destination.
QVLogStdoutDestination::~QVLogStdoutDestination() { QVLogRemoveDestination(this); }

void QVLogStdoutDestination::FlushLines(std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    lines.clear();
}

void QVLogStdoutDestination::LogDestinationDetails() { SelfLog("QVLogStdoutDestination: writes to standard output"); }
