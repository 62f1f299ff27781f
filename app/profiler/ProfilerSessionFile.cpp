/*
 * Converts a step history to and from the bytes of a session file, and session ids and dates to
 * and from file names. Encoding writes a header, the rows and the stamps; decoding checks the
 * header against the real size before it allocates or copies. File names use '_' only as a field
 * separator, which is what lets the date be read back from the end of a name and compared with
 * today for pruning.
 */
#include "app/profiler/ProfilerSessionFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vortelune::profiler {

namespace {

// Shifting the bytes out one by one fixes the order as little-endian whatever the host's byte
// order; GetU32 is the exact reverse.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool Refuse(std::string* why, const std::string& reason) {
    if (why)
        *why = reason;
    return false;
}

// Takes an unsigned char because isalnum is undefined for negative values, which a plain char may
// hold for non-ASCII bytes.
bool IsNameChar(unsigned char c) { return std::isalnum(c) != 0 || c == '-'; }

// Nine digits at most keep std::stoi in ParseSessionFileName within int, since 999999999 is below
// 2147483647; longer fields would make it throw.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<uint8_t> EncodeSessionFile(const ProfilerHistory& history, uint32_t rows) {
    // Capping at rowCount keeps both loops inside the history's arrays.
    rows = std::min(rows, history.rowCount);
    const size_t values = static_cast<size_t>(rows) * kHistoryColumns;
    std::vector<uint8_t> out;
    out.reserve(kSessionHeaderBytes + (values + rows) * 4);
    PutU32(out, kSessionMagic);
    PutU32(out, kSessionVersion);
    // The smallest file that decodes has 321 rows: 42372 history bytes and 1284 stamp bytes, 43672
    // with the header.
    PutU32(out, rows * kHistoryColumns * 4);
    PutU32(out, rows * 4);
    for (size_t i = 0; i < values; ++i)
        PutU32(out, history.columns[i]);
    for (uint32_t i = 0; i < rows; ++i)
        PutU32(out, history.stamps[i]);
    return out;
}

bool DecodeSessionFile(const uint8_t* data, size_t size, SessionFileContents* out, std::string* why) {
    if (data == nullptr || size < kSessionHeaderBytes)
        return Refuse(why, "shorter than its header");
    const uint32_t magic = GetU32(data), version = GetU32(data + 4);
    const uint32_t historyBytes = GetU32(data + 8), stampBytes = GetU32(data + 12);
    if (magic != kSessionMagic)
        return Refuse(why, "not a profiler session file");
    if (version != kSessionVersion)
        return Refuse(why, "version " + std::to_string(version) + " is not 1");
    constexpr uint32_t rowBytes = kHistoryColumns * 4;
    if (historyBytes % rowBytes != 0 || stampBytes % 4 != 0)
        return Refuse(why, "counts are not whole rows");
    const uint32_t rows = historyBytes / rowBytes;
    if (stampBytes / 4 != rows)
        return Refuse(why, "history and time stamps disagree on the row count");
    if (rows < kMinFileRows || rows > kMaxFileRows)
        return Refuse(why, std::to_string(rows) + " rows, not 321 to 65536");
    // This match is what lets the loops below read without bounds checks: together they consume
    // exactly historyBytes + stampBytes after the header. It also refuses trailing bytes.
    if (static_cast<uint64_t>(size) != kSessionHeaderBytes + static_cast<uint64_t>(historyBytes) + stampBytes)
        return Refuse(why, "file size " + std::to_string(size) + " disagrees with its header");
    SessionFileContents contents;
    contents.columns.resize(historyBytes / 4);
    contents.stamps.resize(rows);
    const uint8_t* p = data + kSessionHeaderBytes;
    for (uint32_t& v : contents.columns) {
        v = GetU32(p);
        p += 4;
    }
    for (uint32_t& v : contents.stamps) {
        v = GetU32(p);
        p += 4;
    }
    *out = std::move(contents);
    return true;
}

// An underscore in the id becomes '-' as well, so it cannot be mistaken for a field separator
// later.
std::string SafeSessionName(const std::string& sessionId) {
    std::string safe = sessionId;
    for (char& c : safe)
        if (!IsNameChar(static_cast<unsigned char>(c)))
            c = '-';
    return safe;
}

// tm_mon counts from 0 and gets 1 added, while tm_yday is written as it is, from 0. Session S on 5
// March 2024 gives "S_05_03_2024_64.profile.bin".
std::string SessionFileName(const std::string& sessionId, const std::tm& when) {
    char date[64];
    std::snprintf(date, sizeof date, "_%02d_%02d_%d_%d%s", when.tm_mday, when.tm_mon + 1, when.tm_year + 1900,
                  when.tm_yday, kSessionSuffix);
    std::string name = SafeSessionName(sessionId);
    // Only the session part is shortened, so the date and suffix survive whole. A 26-character
    // date part, as in the example above, leaves 229 characters for the name.
    const size_t room = kSessionNameBuffer - 1 - std::min(std::char_traits<char>::length(date), kSessionNameBuffer - 1);
    if (name.size() > room)
        name.resize(room);
    return name + date;
}

std::string SessionListLabel(const std::string& path) {
    const size_t suffix = std::char_traits<char>::length(kSessionSuffix);
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < suffix)
        return "";
    name.resize(name.size() - suffix);
    const size_t last = name.rfind('_');
    if (last != std::string::npos)
        name.resize(last);
    return name;
}

// A label without '_' comes back whole, because find then returns npos and substr takes
// everything.
std::string SessionListName(const std::string& label) { return label.substr(0, label.find('_')); }

bool ParseSessionFileName(const std::string& name, SessionFileDate* date) {
    const size_t suffix = std::char_traits<char>::length(kSessionSuffix);
    // The length test comes first so that the subtraction after it cannot wrap below zero.
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSessionSuffix) != 0)
        return false;
    std::string rest = name.substr(0, name.size() - suffix);
    // Four fields from the end, so the session part is whatever is left.
    int fields[4] = {0, 0, 0, 0};
    // For "S_05_03_2024_64" the passes read 64, 2024, 3 and 5 and leave "S". The numbers are not
    // checked against a calendar, so a day of 99 is accepted.
    for (int f = 3; f >= 0; --f) {
        const size_t cut = rest.rfind('_');
        if (cut == std::string::npos)
            return false;
        const std::string field = rest.substr(cut + 1);
        if (!AllDigits(field))
            return false;
        fields[f] = std::stoi(field);
        rest.resize(cut);
    }
    // An empty session part passes this test, which matches the name SessionFileName builds for an
    // empty id.
    if (!std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return IsNameChar(c); }))
        return false;
    date->day = fields[0];
    date->month = fields[1];
    date->year = fields[2];
    date->dayOfYear = fields[3];
    return true;
}

// Both day numbers count from 0, as tm_yday does. A file of day 64 is kept on day 71 and expires
// on day 72. Files of earlier years, however old, are kept while today's number is 7 or less, so
// one from late December is not deleted right after New Year.
bool IsSessionExpired(const SessionFileDate& file, int thisYear, int todayDayOfYear) {
    if (file.year == thisYear && file.dayOfYear + 7 < todayDayOfYear)
        return true;
    return todayDayOfYear > 7 && file.year < thisYear;
}

} // namespace vortelune::profiler
