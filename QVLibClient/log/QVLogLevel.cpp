/*
 * Converts between level values and names through one table indexed by value, and reads level and
 * source back from the text of a finished line.
 */
#include "log/QVLogLevel.h"

namespace {
constexpr const char* kLevelNames[] = {
    "NONE", "TRACE", "INFO", "WARNING", "IMPORTANT", "VERY_IMPORTANT", "ERROR", "CRITICAL", "MAXIMUM",
};
static_assert(sizeof kLevelNames / sizeof kLevelNames[0] == MAXIMUM + 1, "one name per level");
} // namespace

const char* GetQVLogLevel(const QVLogLevel& level) {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
    // above 8.
    auto v = static_cast<uint32_t>(level);
    if (v > static_cast<uint32_t>(MAXIMUM))
        return "**UNKNOWN**";
    return kLevelNames[v];
}

int32_t GetQVLogLevel(const std::string& name) {
    for (int32_t i = 0; i <= MAXIMUM; ++i)
        if (name == kLevelNames[i])
            return i;
    return QVLOG_LEVEL_NOT_FOUND;
}

int32_t ExtractQVLogLevel(const std::string& line) {
    size_t marker = line.find(": QVLog :");
    if (marker == std::string::npos)
        return QVLOG_LEVEL_NOT_FOUND;
    // VERY_IMPORTANT is searched before the IMPORTANT inside it.
    static const QVLogLevel kSearch[] = {CRITICAL, ERROR, VERY_IMPORTANT, IMPORTANT, WARNING, INFO, TRACE};
    // Only the text before the marker is searched, so a level name inside the message, as in ":
    // INFO : QVLog : ERROR seen", does not count and INFO is reported.
    const std::string head = line.substr(0, marker);
    for (QVLogLevel l : kSearch)
        if (head.find(kLevelNames[l]) != std::string::npos)
            return l;
    return QVLOG_LEVEL_NOT_FOUND;
}

std::string GetMessageSourceComponent(const std::string& line) {
    return line.find(": QVLog : UI :") != std::string::npos ? "UI" : "NATIVE";
}
