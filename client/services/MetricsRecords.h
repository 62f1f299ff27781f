#pragma once
// Metrics records and posting: the record built from the engine's
// diagnostics JSON and the session's identifiers, posted as JSON, as one
// InfluxDB line-protocol line, or as an Azure Event Hubs event.
//
// Records are written with a JSON serialiser and line-protocol values are
// escaped, so no identifier or metric value can add members, fields or
// points. Posting blocks the calling thread (the metrics thread) for one
// POST; nothing here keeps state between calls except the endpoint settings.

#include <cstddef>
#include <string>

enum METRICS_FORMAT : int {
    METRICS_FORMAT_JSON = 0, // "json": the record as JSON
    METRICS_FORMAT_LINE = 1, // "line": InfluxDB line protocol
    METRICS_FORMAT_EVENTHUB = 2, // "eventhub": Azure Event Hubs event
    METRICS_FORMAT_NONE = 3, // "none": nothing is sent
    METRICS_FORMAT_UNKNOWN = 4, // any other name
};

// Endpoint hosts and the metrics database account are settings. The account
// goes out in the Authorization header (HTTP Basic), never in a URL.
struct MetricsEndpointSettings {
    std::string jsonUrl = "http://localhost:5000";
    std::string lineUrl = "http://localhost:8086/write?db=client_stats&precision=s";
    std::string lineAccount; // empty: no account
    std::string linePassword;
    std::string eventHubUrl = "https://vortelune-metrics.servicebus.windows.net"; // to be configured
};
// Set at start-up, before the metrics thread runs.
void SetMetricsEndpointSettings(const MetricsEndpointSettings& settings);
MetricsEndpointSettings GetMetricsEndpointSettings();

// Exact, case-sensitive "json", "line", "eventhub", "none"; else 4.
METRICS_FORMAT metricsFormat(const char* name);
// The configured default endpoint of a format; "" for 3 and unknown values.
// The text stays valid until the next SetMetricsEndpointSettings.
const char* getDefaultMetricsURL(METRICS_FORMAT format);

// Builds the record and posts it in `format`; true when the POST succeeded
// (always for format 3). A metricsJson that is not a JSON object is logged
// and gives false; an unknown format logs "Unknown diagnostics format!".
// `authorization` is the Event Hub shared access signature (format 2 only).
bool SendMetricsJsonWithParams(const std::string& url, const std::string& authorization, const std::string& metricsJson,
                               const std::string& serverIp, const std::string& sessionId, const std::string& gameId,
                               const std::string& userId, const std::string& deviceId, const std::string& clientRunId,
                               const std::string& platform, const std::string& clientVersion, bool paused,
                               bool unreliable, METRICS_FORMAT format);

// One line-protocol line for a record ("" when it is not a JSON object).
std::string JsonToLineProtocol(const std::string& record);
// The Event Hubs event for a record ("" when it is not a JSON object).
std::string JsonToEventHub(const std::string& record);

bool SendMetricsJson(const std::string& url, const std::string& record);
// Credentials given as the query keys u and p of `url` are taken out of it
// and sent in the Authorization header; without them the configured account
// is used.
bool SendMetricsLineProtocol(const std::string& url, const std::string& line);
bool SendMetricsEventHub(const std::string& url, const std::string& authorization, const std::string& event);

// True when `text` is parsed entirely as a number (optional '-', digits,
// optional fraction and exponent; surrounding blanks allowed); *number then
// gets its original digits.
bool MetricsNumberText(const std::string& text, std::string* number);
// Line-protocol escaping: tag keys, tag values and field keys (backslash,
// comma, space, equals; line breaks become escaped spaces), and the body of
// a quoted field string (backslash, double quote).
std::string EscapeLineProtocolKey(const std::string& text);
std::string EscapeLineProtocolFieldString(const std::string& text);
// True when `text` parses as a JSON object; otherwise logs "Message contained
// JSON error: '%s', Message: '%s'" at ERROR.
bool CheckJsonObject(const std::string& text);

// Game-server session reply helpers (the client does not call them).
size_t receiveGetGameServerResponseData(char* data, size_t size, size_t count, void* requestId);
std::string getNetworkAPIGameServerIp();
std::string getNetworkAPISessionId();
std::string getGameSession(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                           const std::string& e, const std::string& f, const std::string& g, unsigned int waitMs);
// "host:port" -> L"vortelune://?server=host&port=port" (no colon: both the text).
std::wstring serverSessionToVorteluneURL(const std::string& text);
