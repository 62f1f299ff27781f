/*
 * Turns a JSON object of client metrics into one of three wire formats and posts it, and also
 * reads game-server replies. SendMetricsJsonWithParams merges the caller's metrics with
 * identifying fields into one record, which goes out as plain JSON, as a line-protocol point or
 * wrapped in an Event Hub envelope. The two converters parse the record again and share one tag
 * table, so both fill missing tags alike. Each send function opens its own CurlSession for a
 * single blocking POST. Endpoint settings live in a locked store, while reply fields are kept in
 * the request layer's state.
 */
#include "client/services/MetricsRecords.h"

#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/CritSect.h"
#include "osa/OSAStrings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <map>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Makes dump() put a replacement character where a string holds invalid UTF-8; the default handler
// would throw out of the send functions.
constexpr auto kReplace = json::error_handler_t::replace;

struct SettingsStore {
    CritSect lock{"MetricsSettings"};
    MetricsEndpointSettings settings; // guarded by lock
};

SettingsStore& Store() {
    // Allocated and never deleted, so threads still running during shutdown can use it.
    static SettingsStore* store = new SettingsStore();
    return *store;
}

// Links a record member to the tag written for it. recordKey must be lower case, because
// TagRecordKey compares it with a lower-cased member name. The two names differ only for the
// server address, "serverip" in the record and "gameserverip" as a tag.
struct TagEntry {
    const char* recordKey;
    const char* tagName;
    const char* defaultValue;
};

// In record-key order, the order tags are written in.
const TagEntry kTagTable[] = {
    {"clientrunid", "clientrunid", "UnknownClientRunID"}, {"clientversion", "clientversion", "2.1.1025.0"},
    {"deviceid", "deviceid", "UnknownDeviceID"},          {"gameid", "gameid", "UnknownGameID"},
    {"serverip", "gameserverip", "UnknownServerIP"},      {"sessionid", "sessionid", "UnknownSessionID"},
    {"timestamp", "timestamp", "UnknownTimestamp"},       {"userid", "userid", "UnknownUserID"},
};
static_assert(sizeof(kTagTable) / sizeof(kTagTable[0]) == 8, "eight tags");

// The record key of the tag table that a member key fills, or null. The
// Event Hub form of the record names the server address "gameserverip".
const char* TagRecordKey(const std::string& memberKey) {
    const std::string lower = ToLower(memberKey);
    // Both spellings of the server address lead to one record key, so records from either naming
    // scheme fill the same tag.
    if (lower == "gameserverip")
        return "serverip";
    for (const TagEntry& e : kTagTable)
        if (lower == e.recordKey)
            return e.recordKey;
    return nullptr;
}

using TagValues = std::map<std::string, std::string>; // record key -> value

// Starts from the defaults, so all eight keys exist whatever the record holds, then overwrites
// them from string members. Names match without regard to case: "UserId" fills "userid".
TagValues BuildTagTable(const json& record) {
    TagValues values;
    for (const TagEntry& e : kTagTable)
        values[e.recordKey] = e.defaultValue;
    for (auto it = record.begin(); it != record.end(); ++it) {
        // A number or null under a tag name is ignored, and the default stays.
        if (!it.value().is_string())
            continue;
        // When two members fill one tag, the later one wins. json iterates in byte order of the
        // keys, so "gameserverip" comes after "ServerIp" and replaces its value.
        if (const char* key = TagRecordKey(it.key()))
            values[key] = it.value().get<std::string>();
    }
    return values;
}

// Dumping a JSON string value yields the text quoted and escaped, ready to be joined into
// hand-built JSON.
std::string JsonString(const std::string& text) { return json(text).dump(-1, ' ', false, kReplace); }

// Turns each kind of parse failure into false plus a log line, so callers need no exception
// handling. out may be null for a mere check, and is written only on success.
bool ParseObject(const std::string& text, json* out) {
    // The parser takes a NUL byte for the end of the text, which would let
    // whatever follows it through unchecked.
    if (text.find('\0') != std::string::npos) {
        QVLogLine(ERROR, "Message contained JSON error: '%s', Message: '%s'", "NUL byte in the text", text.c_str());
        return false;
    }
    try {
        json parsed = json::parse(text);
        // Text such as "[1]" or "5" is valid JSON but has no members to read, so it is refused as
        // well.
        if (!parsed.is_object()) {
            QVLogLine(ERROR, "Message contained JSON error: '%s', Message: '%s'", "not a JSON object", text.c_str());
            return false;
        }
        if (out)
            *out = std::move(parsed);
        return true;
    } catch (const json::exception& e) {
        QVLogLine(ERROR, "Message contained JSON error: '%s', Message: '%s'", e.what(), text.c_str());
        return false;
    }
}

// Local time without a zone. The text takes 19 characters and a terminator, well within the
// buffer; localtime_r is used because localtime shares one static result between threads.
std::string CurrentTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Returns -1 for a character that is no hex digit, which PercentDecode uses to recognise broken
// escapes.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes form-style query text, where '+' means a space, unlike decodeURL, which keeps it.
// "a%2Bb+c" gives "a+b c".
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid, otherwise the '%' is copied as it stands: "100%"
        // and "%4" come out unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else if (text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Takes the query keys u and p out of a write URL.
std::string SplitQueryCredentials(const std::string& url, std::string* user, std::string* password) {
    // "/write?db=x&u=a&p=b#f" returns "/write?db=x#f" with user "a" and password "b". The outputs
    // are written only for keys that are present, and a repeated key takes its last value.
    size_t query = url.find('?');
    if (query == std::string::npos)
        return url;
    size_t fragment = url.find('#', query);
    const std::string q =
        url.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    std::string kept;
    size_t pos = 0;
    // The comparison includes q.size() so that a trailing '&' gives one last empty pair, which is
    // dropped, and the loop ends at the break below.
    while (pos <= q.size()) {
        size_t amp = q.find('&', pos);
        std::string pair = q.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        // Without '=' the position is npos, so the whole pair becomes the key and its value is
        // empty.
        std::string key = pair.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (key == "u")
            *user = PercentDecode(value);
        else if (key == "p")
            *password = PercentDecode(value);
        else if (!pair.empty())
            kept += (kept.empty() ? "" : "&") + pair;
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
    }
    // The '?' returns only if some parameter was kept, and the fragment is put back with its '#'.
    std::string out = url.substr(0, query);
    if (!kept.empty())
        out += "?" + kept;
    if (fragment != std::string::npos)
        out += url.substr(fragment);
    return out;
}

} // namespace

void SetMetricsEndpointSettings(const MetricsEndpointSettings& settings) {
    SettingsStore& s = Store();
    CritSectScope lock(&s.lock);
    s.settings = settings;
}

// Returns a copy made under the lock, so the caller can read it while another thread stores new
// settings.
MetricsEndpointSettings GetMetricsEndpointSettings() {
    SettingsStore& s = Store();
    CritSectScope lock(&s.lock);
    return s.settings;
}

// Matching is exact and case-sensitive, so "JSON" is unknown. "none" differs from unknown:
// SendMetricsJsonWithParams reports success for the one, and logs an error and fails for the
// other.
METRICS_FORMAT metricsFormat(const char* name) {
    if (!name)
        return METRICS_FORMAT_UNKNOWN;
    // Must follow the null test, as building a std::string from a null pointer is undefined.
    const std::string n = name;
    if (n == "json")
        return METRICS_FORMAT_JSON;
    if (n == "line")
        return METRICS_FORMAT_LINE;
    if (n == "eventhub")
        return METRICS_FORMAT_EVENTHUB;
    if (n == "none")
        return METRICS_FORMAT_NONE;
    return METRICS_FORMAT_UNKNOWN;
}

const char* getDefaultMetricsURL(METRICS_FORMAT format) {
    SettingsStore& s = Store();
    CritSectScope lock(&s.lock);
    switch (format) {
    case METRICS_FORMAT_JSON: return s.settings.jsonUrl.c_str();
    case METRICS_FORMAT_LINE: return s.settings.lineUrl.c_str();
    case METRICS_FORMAT_EVENTHUB: return s.settings.eventHubUrl.c_str();
    default: return "";
    }
}

// Accepts an optional minus, digits, an optional fraction and an optional exponent, with white
// space around them. " 12.5e-3 " gives "12.5e-3"; "+5", ".5", "5." and "nan" are refused. The
// digits are copied and not converted, so no precision is lost, and number may be null.
bool MetricsNumberText(const std::string& text, std::string* number) {
    size_t b = 0, e = text.size();
    // The cast matters: isspace and isdigit are undefined for negative values, which a plain char
    // above 127 can have.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    size_t i = b;
    // Moves i past a run of digits and reports whether there was at least one, which is how "5."
    // and "1e" are caught.
    auto digits = [&] {
        size_t start = i;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i > start;
    };
    if (i < e && text[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < e && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    // Anything left over, as in "12 ms", means the text is not a plain number.
    if (i != e)
        return false;
    if (number)
        *number = text.substr(b, e - b);
    return true;
}

std::string EscapeLineProtocolKey(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',':
        case ' ':
        case '=':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '\n':
        case '\r':
            // A line break would end the point: it becomes an escaped space.
            out += "\\ ";
            break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Inside a quoted field value only the backslash and the double quote are special, so commas,
// spaces and line breaks pass unchanged.
std::string EscapeLineProtocolFieldString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool CheckJsonObject(const std::string& text) { return ParseObject(text, nullptr); }

bool SendMetricsJsonWithParams(const std::string& url, const std::string& authorization, const std::string& metricsJson,
                               const std::string& serverIp, const std::string& sessionId, const std::string& gameId,
                               const std::string& userId, const std::string& deviceId, const std::string& clientRunId,
                               const std::string& platform, const std::string& clientVersion, bool paused,
                               bool unreliable, METRICS_FORMAT format) {
    // The caller's text is parsed before the format is looked at, so bad JSON fails even for
    // METRICS_FORMAT_NONE.
    json metrics;
    if (!ParseObject(metricsJson, &metrics))
        return false;

    // The Event Hub form uses lower-case names and "gameserverip"; TagRecordKey recognises both
    // sets, so the converters work with either.
    const bool eventHub = format == METRICS_FORMAT_EVENTHUB;
    // ordered_json keeps the members in the order they are added here, where json would sort them
    // by key.
    ordered_json record = ordered_json::object();
    record[eventHub ? "clientrunid" : "ClientRunId"] = clientRunId;
    record[eventHub ? "clientversion" : "ClientVersion"] = clientVersion;
    record[eventHub ? "deviceid" : "DeviceId"] = deviceId;
    record[eventHub ? "gameid" : "GameId"] = gameId;
    record[eventHub ? "gameserverip" : "ServerIp"] = serverIp;
    record[eventHub ? "sessionid" : "SessionId"] = sessionId;
    record[eventHub ? "timestamp" : "Timestamp"] = CurrentTimestamp();
    record[eventHub ? "userid" : "UserId"] = userId;
    // The client measures neither load.
    record["CpuLoad"] = "0";
    record["MemoryLoad"] = "0";
    record["Paused"] = paused ? "1" : "0";
    record["Unreliable"] = unreliable ? "1" : "0";
    record["Platform"] = platform;
    record["BuildVariant"] = "LIVE";
    // Copies only string members that read as numbers, trimmed but still as strings, plus
    // ConnectionRating with any text. {"Fps":" 60 ","Codec":"h264","Bandwidth":"9"} adds just
    // "Fps":"60". A metric that has the name of a field set above replaces its value.
    for (auto it = metrics.begin(); it != metrics.end(); ++it) {
        if (!it.value().is_string() || it.key() == "Bandwidth" || it.key() == "BandwidthCost")
            continue;
        const std::string& value = it.value().get_ref<const std::string&>();
        std::string number;
        if (MetricsNumberText(value, &number))
            record[it.key()] = number;
        else if (it.key() == "ConnectionRating")
            record[it.key()] = value;
    }
    // dump() escapes control characters, so the text holds no raw NUL byte and passes ParseObject
    // again in the converters.
    const std::string text = record.dump(-1, ' ', false, kReplace);

    switch (format) {
    case METRICS_FORMAT_JSON: return SendMetricsJson(url, text);
    case METRICS_FORMAT_LINE: return SendMetricsLineProtocol(url, JsonToLineProtocol(text));
    case METRICS_FORMAT_EVENTHUB: return SendMetricsEventHub(url, authorization, JsonToEventHub(text));
    // Nothing is sent, yet the call counts as a success, because sending was turned off on
    // purpose.
    case METRICS_FORMAT_NONE: return true;
    default: QVLogLine(ERROR, "Unknown diagnostics format!"); return false;
    }
}

// Writes the measurement and its tags, a space, then the fields. No point time is added at the
// end; the record's timestamp travels as a string field.
std::string JsonToLineProtocol(const std::string& record) {
    json parsed;
    if (!ParseObject(record, &parsed))
        return "";
    TagValues tags = BuildTagTable(parsed);

    std::string line = "client";
    // Pairs of output tag name and record key. The second must be a key of kTagTable, since
    // looking up another one in the map would quietly add an empty value.
    const std::pair<const char*, const char*> measurementTags[] = {
        {"userid", "userid"},         {"gameid", "gameid"},     {"sessionid", "sessionid"},
        {"gameserverip", "serverip"}, {"deviceid", "deviceid"}, {"clientrunid", "clientrunid"},
    };
    for (const auto& t : measurementTags)
        line += std::string(",") + t.first + "=" + EscapeLineProtocolKey(tags[t.second]);
    line += " ";
    // All eight values are repeated as quoted string fields. Each ends in a comma because the
    // record's own fields follow; SendMetricsJsonWithParams supplies some in every record, such as
    // CpuLoad.
    for (const TagEntry& e : kTagTable)
        line += EscapeLineProtocolKey(e.tagName) + "=\"" + EscapeLineProtocolFieldString(tags[e.recordKey]) + "\",";
    bool first = true;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        // Tag members were written above, and repeating them here would give the point two fields
        // of one name. The rest follow in key order, as parsed is a sorted json object.
        if (!it.value().is_string() || TagRecordKey(it.key()))
            continue;
        const std::string& value = it.value().get_ref<const std::string&>();
        if (!first)
            line += ",";
        first = false;
        std::string number;
        line += EscapeLineProtocolKey(it.key()) + "=";
        // Unquoted text makes a numeric field and quoted text a string field: "0" is written as
        // CpuLoad=0.
        if (MetricsNumberText(value, &number))
            line += number;
        else
            line += "\"" + EscapeLineProtocolFieldString(value) + "\"";
    }
    return line;
}

// Parses the record to check it and to fill the tags, but puts the original text into the
// envelope, so member order and number spelling survive.
std::string JsonToEventHub(const std::string& record) {
    json parsed;
    if (!ParseObject(record, &parsed))
        return "";
    TagValues tags = BuildTagTable(parsed);
    std::string out = "{\"database\":\"client_stats\",\"table\":\"client\",\"tags\":{";
    bool first = true;
    for (const TagEntry& e : kTagTable) {
        if (!first)
            out += ", ";
        first = false;
        out += JsonString(e.tagName) + ":" + JsonString(tags[e.recordKey]);
    }
    // The record was just checked to be one JSON object, so it cannot reach
    // outside the "metric" member.
    out += "},\"metric\":" + record + "}";
    return out;
}

// Blocks for the transfer, which the session limits to 60 s, and then for up to about 100 ms if
// the response has not been recognised as complete.
bool SendMetricsJson(const std::string& url, const std::string& record) {
    QVLogLine(LOG_METRICS, "Metrics to: '%s' message : %s", QVLogRedactURL(url).c_str(), record.c_str());
    CurlSession session(getNativeNetworkCAFile());
    return session.postJson(url, record, 100);
}

bool SendMetricsLineProtocol(const std::string& url, const std::string& line) {
    std::string user, password;
    // The credentials leave the URL before it is logged or requested, and reach the server through
    // Basic authentication instead.
    const std::string target = SplitQueryCredentials(url, &user, &password);
    // User and password are replaced together: without a user in the URL, a password found there
    // gives way to the stored one.
    if (user.empty()) {
        MetricsEndpointSettings settings = GetMetricsEndpointSettings();
        user = settings.lineAccount;
        password = settings.linePassword;
    }
    QVLogLine(LOG_METRICS, "Diagnostics to: '%s' message : %s", QVLogRedactURL(target).c_str(), line.c_str());
    CurlSession session(getNativeNetworkCAFile());
    session.SetBasicAuthentication(user, password);
    return session.postFormUrlEncoded(target, line, 100);
}

// The session is new for each event, so the short time-out that PostEventHub sets on its handle
// affects no other POST. With retries, a call can take about five seconds plus the wait.
bool SendMetricsEventHub(const std::string& url, const std::string& authorization, const std::string& event) {
    CurlSession session(getNativeNetworkCAFile());
    return session.PostEventHub(url, authorization, event, 100);
}

// Body callback that tries to parse everything received so far each time a chunk arrives, so a
// reply may be split at any byte. An unknown id returns 0, which makes libcurl abort the transfer.
size_t receiveGetGameServerResponseData(char* data, size_t size, size_t count, void* requestId) {
    const size_t bytes = size * count;
    QVLogLine(NONE, "Received %d bytes game server response data", static_cast<int>(bytes));
    const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(requestId));
    std::string soFar;
    bool complete = false;
    if (!curlsession::AppendResponseData(id, data, bytes, &soFar, &complete))
        return 0;
    // The false argument turns exceptions off, so incomplete JSON yields a discarded value that is
    // not an object: {"serverIP":"a is passed over, and the next chunk "} completes it. An
    // exception must not travel through libcurl's C code.
    json reply = json::parse(soFar, nullptr, false);
    if (reply.is_object()) {
        auto ip = reply.find("serverIP");
        // The type is tested first because get<std::string>() throws on another type. A field that
        // is missing or of the wrong type leaves the stored text alone.
        if (ip != reply.end() && ip->is_string()) {
            std::string v = ip->get<std::string>();
            curlsession::SetGameServerReply(&v, nullptr, nullptr);
        }
        auto port = reply.find("serverPort");
        if (port != reply.end() && (port->is_string() || port->is_number())) {
            // The port may come as text or as a number; dump() turns 5000 into "5000".
            std::string v = port->is_string() ? port->get<std::string>() : port->dump();
            curlsession::SetGameServerReply(nullptr, &v, nullptr);
        }
        auto session = reply.find("sessionid");
        if (session != reply.end() && session->is_string()) {
            std::string v = session->get<std::string>();
            curlsession::SetGameServerReply(nullptr, nullptr, &v);
        }
    }
    // Comes after the fields are stored, so a thread that sees the request finished also finds the
    // reply in place.
    if (complete)
        curlsession::CompleteRequest(id, true);
    return bytes;
}

// Returns the value from the latest reply that carried one, not from a particular request.
std::string getNetworkAPIGameServerIp() {
    std::string ip;
    curlsession::GetGameServerReply(&ip, nullptr, nullptr);
    return ip;
}

std::string getNetworkAPISessionId() {
    std::string id;
    curlsession::GetGameServerReply(nullptr, nullptr, &id);
    return id;
}

std::string getGameSession(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&, const std::string&, unsigned int) {
    return "NoSession";
}

std::wstring serverSessionToVorteluneURL(const std::string& text) {
    // Splits at the first colon: "host:5000" gives the query server=host&port=5000.
    size_t colon = text.find(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    return L"vortelune://?server=" + toWstring(host) + L"&port=" + toWstring(port);
}
