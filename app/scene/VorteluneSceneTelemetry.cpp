// The page's logging and metrics commands (configureLogging,
// configureMetrics, logMessage, testLogging) and what they share: the level
// names and the address rule. Kite thread, except the static checks (any
// thread).

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"
#include "client/native/SessionURL.h"
#include "client/services/CurlSession.h"
#include "client/services/QVLogNetworkDestination.h"
#include "log/QVLog.h"
#include "log/QVLogLevel.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAStrings.h"

#include <algorithm>
#include <cctype>

using VorteluneConnection::NativeVN;

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string decodedOption(const std::wstring& command, const wchar_t* name) {
    return toString(decodeURL(NativeVN::GetURLOption(command, name)));
}

} // namespace

// Names match exactly and in capitals: "WARN" gives WARNING, while "warn", an empty name or an
// unknown one falls back to IMPORTANT, the same level as "INFO".
int VorteluneScene::MapUILogLevel(const std::string& name) {
    // Built once on the first call and only read afterwards, so calls from several threads can
    // share it.
    static const std::map<std::string, int> kLevels = {{"FATAL", CRITICAL}, {"ERROR", ERROR}, {"WARN", WARNING},
                                                       {"INFO", IMPORTANT}, {"DEBUG", INFO},  {"TRACE", TRACE}};
    const auto found = kLevels.find(name);
    return found == kLevels.end() ? IMPORTANT : found->second;
}

// Accepts https to a non-empty authority, and http only to this machine: "localhost", "[::1]" or a
// full 127.x.y.z. PublishMetricsSettings applies the same rule, so a change here reaches both
// logging and metrics.
bool VorteluneScene::IsAllowedTelemetryAddress(const std::string& url) {
    const std::string text = lower(url);
    const bool https = text.compare(0, 8, "https://") == 0;
    const bool http = text.compare(0, 7, "http://") == 0;
    if (!https && !http)
        return false;
    std::string authority = text.substr(https ? 8 : 7);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (authority.empty())
        return false;
    if (https)
        return true;
    // A user part would let "http://127.0.0.1@elsewhere" pass as loopback.
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host;
    // An IPv6 host has colons of its own, so it is cut at the bracket and not at the first colon.
    // The brackets stay on for the comparison with "[::1]".
    if (authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.x.y.z written as four decimal parts.
    int parts = 0;
    size_t at = 0;
    // The <= gives a trailing dot one more, empty part: "127.0.0." reaches at == 8 == size and is
    // refused there. An empty host is refused the same way.
    while (at <= host.size()) {
        size_t end = host.find('.', at);
        if (end == std::string::npos)
            end = host.size();
        const std::string part = host.substr(at, end - at);
        // The length and digit tests come before std::stoi, which would throw on an empty or
        // non-numeric part.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        if (parts == 0 && part != "127")
            return false;
        ++parts;
        at = end + 1;
    }
    // Short forms fail here: "127.1" passes each part's test but counts only 2.
    return parts == 4;
}

// Gathers the whole configuration first and hands it over only after the checks, so a refused
// command leaves the logger's current one in place.
void VorteluneScene::SetLoggingDetails(const std::wstring& command) {
    EventHubDetails details;
    details.url = decodedOption(command, L"url");
    details.sas = decodedOption(command, L"sas");
    details.environment = decodedOption(command, L"environment");
    details.region = decodedOption(command, L"region");
    details.buildNumber = decodedOption(command, L"buildNumber");
    details.buildHash = decodedOption(command, L"buildHash");
    details.level = MapUILogLevel(decodedOption(command, L"logLevel"));

    if (!details.Valid()) {
        QVLogLine(ERROR, "Logging config: invalid");
        details.LogDetails(ERROR);
        return;
    }
    if (!IsAllowedTelemetryAddress(details.url)) {
        QVLogLine(ERROR, "Logging config: refused, the address must be https (or http to this machine)");
        return;
    }
    QVLogLine(IMPORTANT, "Logging config changed");
    details.LogDetails(IMPORTANT);
    if (eventHubLog == nullptr) {
        QVLogLine(ERROR, "Logging config: logger not set up. Ignoring config.");
        return;
    }
    eventHubLog->ChangeConfig(details);
    // Follows ChangeConfig so that the client's details are logged under the new configuration.
    LogGeneralClientDetails();
}

void VorteluneScene::SetMetricsDetails(const std::wstring& command) {
    const std::string url = decodedOption(command, L"url");
    const std::string sas = decodedOption(command, L"sas");
    // Checked before any member changes. PublishMetricsSettings would also refuse the address, but
    // it puts back only the URL, which would leave the new token beside the old address.
    if (!IsAllowedTelemetryAddress(url)) {
        QVLogLine(ERROR, "Metrics config: refused, the address must be https (or http to this machine)");
        return;
    }
    metricsOutputFormat = METRICS_FORMAT_EVENTHUB;
    metricsURL = url;
    metricsSAS = sas;
    // The metrics thread reads the published copy, not these members, so the three values take
    // effect together and only through this call.
    PublishMetricsSettings();
    QVLogLine(IMPORTANT, "Configured metrics for EVENT_HUB_METRICS (%s)", QVLogRedactURL(metricsURL).c_str());
}

void VorteluneScene::LogUIMessage(const std::wstring& command) {
    const int level = MapUILogLevel(toString(NativeVN::GetURLOption(command, L"level")));
    // Not the network API's decoder, which logMessage may come before. The
    // logger escapes the text's control characters, so it stays one line.
    const std::string message =
        VorteluneConnection::sessionurl::PercentDecode(toString(NativeVN::GetURLOption(command, L"message")));
    // The page's text is an argument, never the format string, so a percent sign in it stays plain
    // text.
    QVLogLine(level, "UI : %s", message.c_str());
}

void VorteluneScene::SendTestLogMessage() {
    QVLogLine(MAXIMUM, "Begin Logging Message Test");
    // Levels 0 to 7 are cast to QVLogLevel below, so this count has to stay in step with that
    // enum.
    constexpr int kLevels = 8;
    for (int level = 0; level < kLevels; ++level)
        QVLogLine(level, "Test Log Message Level: %d / %s", level, GetQVLogLevel(static_cast<QVLogLevel>(level)));
    QVLogLine(MAXIMUM, "End Logging Message Test : Issued %d messages at increasing log levels", kLevels);
    QVLogDestinationDetails();
}
