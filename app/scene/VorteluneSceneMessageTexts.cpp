/*
 * Builds the JSON texts sent to the page by plain concatenation, without a JSON library, so each
 * builder has to place its own commas, quotes and brackets. Values put between quotes go through
 * Json or Url first, or are words and numbers fixed by the code. Store results and catalogue
 * entries pass through small converters (StoreResultName, PriceNumber, toWstring) on the way into
 * their messages. Nothing here keeps state or sends anything; a slip in the punctuation shows only
 * when SendJsonToPage parses the text and drops it.
 */
#include "app/scene/VorteluneSceneMessageTexts.h"

#include "app/scene/VorteluneSceneMessagePath.h"
#include "client/services/CurlSession.h"
#include "osa/OSAStrings.h"

std::wstring toWstring(SubscriptionTerm term) {
    switch (term) {
    case SUBSCRIPTION_TERM_MONTHLY: return L"monthly";
    case SUBSCRIPTION_TERM_ANNUAL: return L"annual";
    }
    // Reached by a value that matches neither case, such as an integer cast to the enum, so the
    // catalogue's term member is never left empty.
    return L"invalid";
}

namespace pagemessages {

namespace {

std::wstring Json(const std::wstring& text) { return encodeJSON(text); }
std::wstring Url(const std::wstring& text) { return encodeURL(text); }
std::wstring Bool(bool value) { return value ? L"true" : L"false"; }

} // namespace

std::wstring InitMessage(const std::wstring& platform, const std::wstring& deviceId, const std::wstring& clientRunId,
                         const std::wstring& store) {
    return L"{\"type\": \"init\",\"os\": \"" + Json(L"osx") + L"\",\"platform\": \"" + Json(platform) +
           L"\",\"deviceID\": \"" + Json(deviceId) + L"\",\"clientRunID\": \"" + Json(clientRunId) +
           L"\",\"version\": \"" + Json(L"2.1.1025.0") + L"\",\"store\": \"" + Json(store) +
           L"\",\"uiController\": \"" + Json(L"keyboardEvent") + L"\"}";
}

std::wstring ControllersStatusMessage(bool grabbed) {
    // The explicit std::wstring starts the chain because two wide literals cannot be added with +.
    return std::wstring(L"{\"type\": \"controllersStatus\",\"status\": \"") + (grabbed ? L"grabbed" : L"released") +
           L"\"}";
}

std::wstring ControllerAssignmentMessage(const std::vector<std::vector<std::wstring>>& players) {
    std::wstring text = L"{\"type\": \"controllerAssignment\", \"players\": [";
    for (size_t player = 0; player < players.size(); ++player) {
        if (player > 0)
            text += L",";
        // The index is written as a string, not a number. A player without controllers still gets
        // an entry, so positions hold: {{"A"}, {}} gives {"player" : "0", "controllers" :
        // ["A"]},{"player" : "1", "controllers" : []}.
        text += L"{\"player\" : \"" + std::to_wstring(player) + L"\", \"controllers\" : [";
        for (size_t i = 0; i < players[player].size(); ++i) {
            if (i > 0)
                text += L",";
            text += L"\"" + Json(players[player][i]) + L"\"";
        }
        text += L"]}";
    }
    return text + L"]}";
}

std::wstring WebviewHiddenMessage() { return L"{\"type\": \"webviewHidden\"}"; }

std::wstring WebviewShownMessage() { return L"{\"type\": \"webviewShown\"}"; }

std::wstring OSButtonMessage(const std::wstring& button) {
    // Parsing the JSON takes off the outer layer only, so the page receives the button still
    // percent-encoded.
    return L"{\"type\": \"osButton\",\"button\": \"" + Json(Url(button)) + L"\"}";
}

std::wstring GameStatusMessage(const std::wstring& type, const std::wstring& sessionId, const std::wstring& configUrl,
                               const std::wstring& clientRunId, const std::wstring& deviceId) {
    // Percent-encoding already turns a quote into %22 and a backslash into %5C, so these values
    // need no Json call to stay inside their strings.
    return L"{\"type\": \"" + Url(type) + L"\",\"sessionId\": \"" + Url(sessionId) + L"\",\"configUrl\": \"" +
           Url(configUrl) + L"\",\"clientRunId\": \"" + Url(clientRunId) + L"\",\"deviceId\": \"" + Url(deviceId) +
           L"\"}";
}

std::wstring ErrorMessage(const std::wstring& code, const std::wstring& message, const std::wstring& debugInfo) {
    return L"{  \"type\": \"error\", \"code\": \"" + Url(code) + L"\", \"message\": \"" + Url(message) +
           L"\", \"debugInfo\": \"" + Url(debugInfo) + L"\"}";
}

std::wstring PushServiceDetailsMessage(const char* service, const char* status, const char* id, const char* error) {
    std::wstring text = L"{\"type\": \"pushServiceDetails\"";
    const struct {
        const wchar_t* name;
        const char* value;
    } members[] = {{L"service", service}, {L"status", status}, {L"id", id}, {L"error", error}};
    // The test is for null, not for empty: an empty text is still written as "". Since type always
    // comes first, each member can bring its own leading comma.
    for (const auto& member : members)
        if (member.value)
            text += std::wstring(L", \"") + member.name + L"\": \"" + Json(toWstring(member.value)) + L"\"";
    return text + L"}";
}

std::wstring StoreResultName(int result) {
    switch (result) {
    case STORE_RESULT_SUBSCRIBED: return L"subscribed";
    case STORE_RESULT_ALREADY_SUBSCRIBED: return L"already_subscribed";
    case STORE_RESULT_ABANDONED: return L"abandoned";
    case STORE_RESULT_PROCESS_ERROR: return L"process_error";
    default: return L"";
    }
}

std::wstring PaymentResultMessage(const std::wstring& requestId, const std::wstring& resultName,
                                  const std::wstring& supplementary, const std::wstring& sku) {
    std::wstring text = L"{\"type\": \"paymentResult\" ";
    if (!requestId.empty())
        text += L",\"requestid\": \"" + Json(requestId) + L"\" ";
    text += L",\"result\": \"" + Json(resultName) + L"\"";
    // Bad supplementary text would make the whole message fail the parse in SendJsonToPage and
    // lose the result with it, so only this member is left out. IsValidJSON also refuses the
    // literal null.
    if (!supplementary.empty() && IsValidJSON(toString(supplementary), nullptr))
        text += L",\"supplementary\": " + supplementary;
    if (!sku.empty())
        text += L",\"skuid\": \"" + Json(sku) + L"\" ";
    return text + L"}";
}

// Works in two passes: first keep digits and turn both separators into dots, then split at the
// last dot. "$1,299.00" becomes "1.299.00", whose last dot is at index 5, so whole is "1299",
// fraction "00" and the result "1299.00".
std::wstring PriceNumber(const std::wstring& price) {
    std::wstring reduced;
    for (wchar_t c : price) {
        if (c >= L'0' && c <= L'9')
            reduced += c;
        else if (c == L'.' || c == L',')
            reduced += L'.';
    }
    // Only the last separator is a decimal point; earlier ones group
    // thousands.
    const size_t point = reduced.rfind(L'.');
    std::wstring whole;
    std::wstring fraction;
    for (size_t i = 0; i < reduced.size(); ++i) {
        if (reduced[i] == L'.')
            continue;
        (point != std::wstring::npos && i > point ? fraction : whole) += reduced[i];
    }
    // JSON forbids leading zeros, so "007" becomes "7". All zeros or no digits at all give "0",
    // which also puts the digit JSON requires before the point: ".99" comes out as "0.99".
    const size_t firstSignificant = whole.find_first_not_of(L'0');
    whole = firstSignificant == std::wstring::npos ? L"0" : whole.substr(firstSignificant);
    return fraction.empty() ? whole : whole + L"." + fraction;
}

std::wstring StoreCatalogueMessage(const std::vector<CatalogueEntry>& entries, const std::wstring& error) {
    std::wstring problem = error;
    // A given error wins even when there are entries; the stock text only fills in when both are
    // empty.
    if (entries.empty() && problem.empty())
        problem = L"No subscription items provided";
    if (!problem.empty())
        return L"{\"type\": \"storeCatalogue\", \"error\":\"" + Json(problem) + L"\"}";
    std::wstring text = L"{\"type\": \"storeCatalogue\", \"catalogue\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        const CatalogueEntry& e = entries[i];
        if (i > 0)
            text += L",";
        // The price stands without quotes, which works because PriceNumber returns at least one
        // digit for any input.
        text += L"{\"title\": \"" + Json(e.title) + L"\", \"sku\": \"" + Json(e.sku) + L"\", \"description\": \"" +
                Json(e.description) + L"\", \"price\": " + PriceNumber(e.price) + L" , \"currencyString\": \"" +
                Json(e.currencyString) + L"\", \"term\": \"" + Json(toWstring(e.term)) + L"\"}";
    }
    return text + L"]}";
}

std::wstring StoreCustomerInfoMessage(const std::wstring& id, const std::wstring& error) {
    return L"{\"type\": \"storeCustomerInfo\", \"id\": \"" + Json(id) + L"\", \"error\": \"" + Json(error) + L"\"}";
}

std::wstring UserServiceMessage(const std::wstring& type, const std::wstring& service, const std::wstring& status,
                                const std::map<std::wstring, std::wstring>& details) {
    std::wstring text = L"{ \"type\":\"" + Json(type) + L"\", \"service\":\"" + Json(service) + L"\", \"status\":\"" +
                        Json(status) + L"\"";
    if (!details.empty()) {
        text += L", \"details\": {";
        bool first = true;
        // The map iterates in key order, so equal details always give the same text. The keys are
        // escaped like the values, as they may hold quotes too.
        for (const auto& entry : details) {
            if (!first)
                text += L",";
            first = false;
            text += L"\"" + Json(entry.first) + L"\" : \"" + Json(entry.second) + L"\"";
        }
        text += L" }";
    }
    return text + L" }";
}

std::wstring ConnectionTestResultsMessage(const std::wstring& metricsJson) {
    // Empty or broken metrics spoil the whole text, not just this member: "metrics":} does not
    // parse, and the message is dropped on sending.
    return L"{\"type\":\"connectionTestResults\",\"metrics\":" + metricsJson + L"}";
}

std::wstring KeyboardEventMessage(const std::wstring& key) {
    return L"{\"type\":\"onKeyboardEvent\",\"keyboardKey\":\"" + Json(key) + L"\"}";
}

std::wstring ChallengeEndMessage(bool scored) {
    // The value is quoted, so the page gets the string "false", which counts as true in a bare
    // script condition. SaveStateResultMessage does the same, while BandwidthMeasureResultsMessage
    // writes a real boolean; the forms are not interchangeable.
    return L"{\"type\":\"challengeEnd\",\"score\" : \"" + Bool(scored) + L"\"}";
}

std::wstring BandwidthMeasureResultsMessage(unsigned long bytes, unsigned milliseconds, bool cancelled) {
    return L"{\"type\":\"bandwidthMeasureResults\",\"bytesDownloaded\":" + std::to_wstring(bytes) +
           L",\"millisecsTaken\":" + std::to_wstring(milliseconds) + L",\"cancelled\":" + Bool(cancelled) + L"}";
}

std::wstring SaveStateResultMessage(bool success, const std::wstring& message) {
    return L"{\"type\":\"saveStateResult\",\"success\" : \"" + Bool(success) + L"\",\"message\" : \"" + Json(message) +
           L"\"}";
}

} // namespace pagemessages
