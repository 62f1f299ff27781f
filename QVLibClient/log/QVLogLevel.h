#pragma once
// Log levels, their names, and reading a level back out of a formatted
// line. Pure functions, any thread.

#include <cstdint>
#include <string>

enum QVLogLevel : int32_t {
    NONE = 0,
    TRACE = 1,
    INFO = 2,
    WARNING = 3,
    IMPORTANT = 4,
    VERY_IMPORTANT = 5,
    ERROR = 6,
    CRITICAL = 7,
    MAXIMUM = 8,
};

// What the name parsers answer when they find no level.
constexpr int32_t QVLOG_LEVEL_NOT_FOUND = 10;

// Selects the preamble's clock: 0 the plain millisecond clock, any other
// value the accurate one.
using QVLogTimeAccuracy = int32_t;

// The level's name ("NONE" ... "MAXIMUM"), "**UNKNOWN**" for any other
// value (negative values included). Static storage.
const char* GetQVLogLevel(const QVLogLevel& level);

// The level whose name equals `name` exactly (case-sensitive), else 10.
int32_t GetQVLogLevel(const std::string& name);

// Level of a formatted line: the first level name (CRITICAL, ERROR,
// VERY_IMPORTANT, IMPORTANT, WARNING, INFO, TRACE in that order of search)
// found before the first ": QVLog :"; 10 when there is no such marker or
// name. NONE and MAXIMUM are never reported.
int32_t ExtractQVLogLevel(const std::string& line);

// "UI" for lines whose message starts "UI : " (they contain
// ": QVLog : UI :"), else "NATIVE".
std::string GetMessageSourceComponent(const std::string& line);
