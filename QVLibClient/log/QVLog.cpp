/*
 * Turns printf-style messages into single lines with a preamble of time, sequence number, thread
 * name and level, and hands each line to the registered destinations. The logging calls end in
 * QVLog::Log, which builds the line without holding the destinations lock and takes it again to
 * deliver. Thread names and the sequence share one mutex, the destination set has a read/write
 * lock, and the two are not held together here. g_threshold caches the lowest level the
 * destinations ask for and must follow changes to the set. Destinations are not owned, so they
 * must be removed before they are destroyed.
 */
#include "log/QVLog.h"

#include "log/QVLogDestination.h"
#include "log/QVLogLifetime.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAClock.h"
#include "osa/WORMCritSect.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <vector>

namespace qvlog_internal {
std::atomic<int32_t> g_threshold{MAXIMUM};
} // namespace qvlog_internal

namespace {
struct LoggerState {
    std::mutex nameMutex;
    std::map<pthread_t, std::string> threadNames; // guarded by nameMutex
    uint32_t sequence = 0; // guarded by nameMutex
    WORMCritSect destinationsLock{"QVLogDestinations"};
    std::set<QVLogDestination*> destinations; // guarded by destinationsLock
};

// Made on first use and never destroyed, so lines logged during static
// initialisation or by threads still running at exit find it alive.
LoggerState& State() {
    static LoggerState* state = new LoggerState;
    return *state;
}

using qvlog_internal::g_threshold;

// Thread ids are reused once a thread has ended, so a new thread could
// inherit a dead thread's entry; only threads that registered on their own
// read their entry.
thread_local bool t_registered = false;

// Caller holds the destinations write lock.
void RecomputeThresholdLocked(LoggerState& s) {
    // Starting at MAXIMUM gives an empty set the same threshold as at startup.
    int32_t t = MAXIMUM;
    for (QVLogDestination* d : s.destinations)
        t = std::min<int32_t>(t, d->GetLowestLevel());
    g_threshold.store(t, std::memory_order_relaxed);
}

void AppendPadded(std::string& out, const std::string& field, size_t width) {
    // Pads on the left and never cuts: "1234" in width 8 gets four leading spaces, while a longer
    // field pushes the rest of the line to the right.
    if (field.size() < width)
        out.append(width - field.size(), ' ');
    out += field;
}

// Messages keep at most this many bytes, escapes included.
constexpr size_t kMostMessageBytes = 4095;

void VLogLine(int level, const char* format, va_list args) QVLOG_PRINTF(2, 0);
void VLogLine(int level, const char* format, va_list args) { QVLog::Log(1, level, format, args); }
} // namespace

void QVLogLine(int level, const char* format, ...) {
    if (!QVLogIsWorthLogging(level))
        return;
    va_list args;
    va_start(args, format);
    VLogLine(level, format, args);
    va_end(args);
}

void QVLogLine(int level, const std::string& text) {
    if (!QVLogIsWorthLogging(level))
        return;
    // Passed as an argument, not as the format, so a percent sign in the text is printed as it is.
    QVLogLine(level, "%s", text.c_str());
}

void QVLogTiming(int level, const char* format, ...) {
    if (!QVLogIsWorthLogging(level))
        return;
    va_list args;
    va_start(args, format);
    VLogLine(level, format, args);
    va_end(args);
}

void QVLog::Log(QVLogTimeAccuracy accuracy, int level, const char* format, va_list args) {
    if (!QVLogIsWorthLogging(level))
        return;
    LoggerState& s = State();
    {
        WORMCritSectScopeRead read(s.destinationsLock);
        // Leaves before a sequence number is used up or anything is formatted.
        if (s.destinations.empty())
            return;
    }
    std::string line = CreatePreamble(accuracy, level);
    const size_t preamble = line.size();

    // At most 4095 bytes of message survive; longer messages are cut.
    char message[kMostMessageBytes + 2] = {0};
    std::vsnprintf(message, kMostMessageBytes + 1, format, args);
    line += message;
    line += '\n';
    size_t end = line.find_last_not_of(" \t\n\r");
    // Trims trailing blanks and line ends, including the newline just added. With an empty message
    // this also eats the preamble's last space, leaving the line shorter than preamble; the size
    // test below keeps substr from throwing then.
    line.erase(end == std::string::npos ? 0 : end + 1);
    // Text from outside (the page, a server) reaches messages.
    if (line.size() > preamble) {
        // Only the message is escaped. The limit is applied again because escapes can make the
        // text longer than what vsnprintf kept.
        const std::string escaped = QVLogEscapeControls(line.substr(preamble), kMostMessageBytes);
        line.resize(preamble);
        line += escaped;
    }

    const QVLogLevel lineLevel = static_cast<QVLogLevel>(level);
    // The set may have changed since the first check, so the lock is taken again. Destinations run
    // under it and must not add or remove destinations from inside Log.
    WORMCritSectScopeRead read(s.destinationsLock);
    for (QVLogDestination* d : s.destinations)
        d->Log(lineLevel, line);
}

void QVLog::Log(const char* format, va_list args) { Log(1, LOG_DEFAULT, format, args); }

std::string QVLog::CreatePreamble(QVLogTimeAccuracy accuracy, int level) {
    const uint32_t now = accuracy ? OSA_ReadAccurateMillisecondTimer() : OSA_ReadMillisecondTimer();
    uint32_t sequence;
    std::string name;
    {
        LoggerState& s = State();
        std::lock_guard<std::mutex> g(s.nameMutex);
        // Numbered here but delivered later, so lines from different threads can reach a
        // destination out of sequence order.
        sequence = s.sequence++;
        // Creates an empty entry for an unknown thread. After QVLogCleanup a registered thread
        // also gets an empty one, so its name stays blank until it registers again.
        std::string& entry = s.threadNames[pthread_self()];
        if (!t_registered)
            entry.clear();
        name = entry;
    }
    const QVLogLevel lvl = static_cast<QVLogLevel>(level);
    std::string out;
    out.reserve(64 + name.size());
    AppendPadded(out, std::to_string(now), 8);
    out += " : ";
    AppendPadded(out, std::to_string(sequence), 6);
    out += " : ";
    AppendPadded(out, name, 16);
    out += " : ";
    AppendPadded(out, GetQVLogLevel(lvl), 12);
    out += " : QVLog : ";
    return out;
}

void QVLog::Flush() {
    LoggerState& s = State();
    WORMCritSectScopeRead read(s.destinationsLock);
    for (QVLogDestination* d : s.destinations)
        d->Flush();
}

void QVLog::LogDestinationDetails() {
    LoggerState& s = State();
    WORMCritSectScopeRead read(s.destinationsLock);
    for (QVLogDestination* d : s.destinations)
        d->LogDestinationInfo();
}

void QVLogDestinationDetails() { QVLog::LogDestinationDetails(); }

void QVLogStruct(int level, const uint8_t* bytes, size_t length) {
    if (!QVLogIsWorthLogging(level))
        return;
    static std::atomic<uint32_t> blockCounter{0};
    const uint32_t block = blockCounter.load();
    QVLogLine(level, "const uint8_t PACKET_%03u[] = ", block);
    QVLogLine(level, "{");
    size_t i = 0;
    if (bytes) {
        // Written as i + 8 <= length because length - 8 would wrap for short input. A length of 19
        // gives two full rows and a last row of three; null bytes print just the braces.
        for (; i + 8 <= length; i += 8)
            QVLogLine(level, "\t0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X,", bytes[i],
                      bytes[i + 1], bytes[i + 2], bytes[i + 3], bytes[i + 4], bytes[i + 5], bytes[i + 6], bytes[i + 7]);
        if (i < length) {
            std::string row = "\t";
            char hex[8];
            for (; i < length; ++i) {
                std::snprintf(hex, sizeof hex, "0x%02x, ", bytes[i]);
                row += hex;
            }
            QVLogLine(level, row);
        }
    }
    QVLogLine(level, "};\n");
    blockCounter.fetch_add(1);
}

extern "C" void QVLogLineAvLog(const void* text, int length) {
    (void)text;
    (void)length;
}

void QVLogRegisterThread(const std::string& name) {
    LoggerState& s = State();
    std::lock_guard<std::mutex> g(s.nameMutex);
    s.threadNames[pthread_self()] = name;
    // The flag is thread-local, so a thread has to register itself; nobody can name it from
    // another thread.
    t_registered = true;
}

void QVLogAddDestination(QVLogDestination* destination) {
    if (!destination)
        return;
    LoggerState& s = State();
    WORMCritSectScopeWrite write(s.destinationsLock);
    s.destinations.insert(destination);
    const int32_t lowest = destination->GetLowestLevel();
    // A new destination can only lower the minimum, so one comparison replaces the full
    // recomputation.
    if (lowest < g_threshold.load(std::memory_order_relaxed))
        g_threshold.store(lowest, std::memory_order_relaxed);
}

void QVLogRemoveDestination(QVLogDestination* destination) {
    if (!destination)
        return;
    LoggerState& s = State();
    WORMCritSectScopeWrite write(s.destinationsLock);
    s.destinations.erase(destination);
    // Removing the destination with the lowest level can raise the threshold, which takes a pass
    // over those that remain.
    RecomputeThresholdLocked(s);
}

// Needed after a registered destination changes its lowest level, since the cached threshold does
// not notice that by itself.
void QVLogRecalculateThreshold() {
    LoggerState& s = State();
    WORMCritSectScopeWrite write(s.destinationsLock);
    RecomputeThresholdLocked(s);
}

void QVLogCleanup() {
    LoggerState& s = State();
    {
        std::lock_guard<std::mutex> g(s.nameMutex);
        s.threadNames.clear();
    }
    {
        WORMCritSectScopeWrite write(s.destinationsLock);
        // Forgets the pointers without flushing or deleting the destinations; the state object
        // itself stays, so destinations can be added again afterwards.
        s.destinations.clear();
        g_threshold.store(MAXIMUM, std::memory_order_relaxed);
    }
    QVLogClearLifetimeEvents();
}
