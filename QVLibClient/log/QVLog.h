#pragma once
// QVLog: the one logging framework of the system.
//
// A line is written only when its level reaches the global threshold: the
// smallest lowest level of the registered destinations, MAXIMUM (8) while
// none is registered. The gate is one relaxed atomic load, so a disabled
// level costs nothing; guard expensive text with QVLogIsWorthLogging.
// A passing line gets the preamble
//   "<time:8> : <sequence:6> : <thread:16> : <level:12> : QVLog : "
// (right-aligned minimum widths), its message cut at 4095 bytes and its
// trailing white space removed, and is handed to every destination.
// Any thread may log at any time; logging never fails towards the caller.
// Levels may be a QVLogLevel or one of the exported int levels of
// QVLogTopics.h.

#include "log/QVLogLevel.h"
#include "log/QVLogTopics.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#define QVLOG_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

class QVLogDestination;

namespace qvlog_internal {
// Written under the destinations write lock, read without a lock.
extern std::atomic<int32_t> g_threshold;
} // namespace qvlog_internal

inline bool QVLogIsWorthLogging(int level) {
    return level >= qvlog_internal::g_threshold.load(std::memory_order_relaxed);
}

// printf-style line at `level` (accurate clock in the preamble).
void QVLogLine(int level, const char* format, ...) QVLOG_PRINTF(2, 3);
// The text as it is (logged through "%s").
void QVLogLine(int level, const std::string& text);
// Same as QVLogLine; used for key and joystick trace lines.
void QVLogTiming(int level, const char* format, ...) QVLOG_PRINTF(2, 3);

class QVLog {
public:
    // The whole path of one line (see the top of this file).
    static void Log(QVLogTimeAccuracy accuracy, int level, const char* format, va_list args) QVLOG_PRINTF(3, 0);
    // At the level held in LOG_DEFAULT, accurate clock.
    static void Log(const char* format, va_list args) QVLOG_PRINTF(1, 0);
    // Builds a preamble and uses one sequence number.
    static std::string CreatePreamble(QVLogTimeAccuracy accuracy, int level);
    // Flush() on every registered destination.
    static void Flush();
    // LogDestinationInfo() on every registered destination.
    static void LogDestinationDetails();
};

// Logs `length` bytes as the text of a C byte-array initialiser
// ("const uint8_t PACKET_nnn[] = ", "{", rows of 8 bytes, "};").
void QVLogStruct(int level, const uint8_t* bytes, size_t length);

// Sink for the video decoder library's log hook: drops everything.
extern "C" void QVLogLineAvLog(const void* text, int length);

// Names the calling thread in the preamble (replacing an earlier name).
// Every long-lived thread calls it first thing.
void QVLogRegisterThread(const std::string& name);

// Registers a destination (not owned; null ignored; a pointer is held at
// most once) and lowers the threshold to its lowest level. Never call these
// from inside a destination's Log or FlushLines.
void QVLogAddDestination(QVLogDestination* destination);
// Unregisters it (null ignored) and recomputes the threshold.
void QVLogRemoveDestination(QVLogDestination* destination);
// Recomputes the threshold after a registered destination changed its
// lowest level (QVLogDestination::SetLowestLevel calls it).
void QVLogRecalculateThreshold();
// QVLog::LogDestinationDetails().
void QVLogDestinationDetails();
// Forgets thread names, destinations (neither flushed nor deleted) and
// lifetime events; the threshold returns to 8.
void QVLogCleanup();
