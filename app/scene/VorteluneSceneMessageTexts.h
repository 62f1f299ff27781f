#pragma once
// The exact texts of the messages the application sends the page's
// messageFromNative: one builder per message, from the values to the JSON
// text, blanks and member order as the page reads them (some messages put a
// blank after the colon, some before, some none; "deviceID" in init but
// "deviceId" in the game-status messages).
//
// Texts are wide, one character a byte of UTF-8 or a code point; the send
// path narrows them (toString). Value forms:
//  - json: escaped with encodeJSON (characters below 32 or from 256 up, the
//    backslash and the double quote become \uXXXX), so any text is safe;
//  - url: percent-encoded with encodeURL (needs initNativeNetworkAPI first);
//  - int / bool: written without quotes.
// Texts that go in as they stand are JSON already (the connection-test
// metrics, a payment's supplementary JSON) and are checked by the send path.
//
// Pure functions of their arguments; any thread.

#include "app/scene/StoreTypes.h"

#include <map>
#include <string>
#include <vector>

namespace pagemessages {

// {"type": "init",...}: platform name, device and client-run GUID texts,
// the store's name; all json.
std::wstring InitMessage(const std::wstring& platform, const std::wstring& deviceId, const std::wstring& clientRunId,
                         const std::wstring& store);

// {"type": "controllersStatus","status": "grabbed"} or "released".
std::wstring ControllersStatusMessage(bool grabbed);

// {"type": "controllerAssignment", "players": [...]}: one list of
// controller names (INPUT_FORM_KEYBOARD, INPUT_FORM_GAMEPAD_0, ...) per
// player, player 0 first; the names are json.
std::wstring ControllerAssignmentMessage(const std::vector<std::vector<std::wstring>>& players);

std::wstring WebviewHiddenMessage();
std::wstring WebviewShownMessage();

// {"type": "osButton","button": "<b>"}: the button url-encoded, then json.
std::wstring OSButtonMessage(const std::wstring& button);

// gameReady, gameRunning, gamePaused, gameFinished: the type, session id,
// session request (without "vortelune://"), client-run and device GUIDs,
// all url.
std::wstring GameStatusMessage(const std::wstring& type, const std::wstring& sessionId, const std::wstring& configUrl,
                               const std::wstring& clientRunId, const std::wstring& deviceId);

// {  "type": "error", ...}: a session error's code, message and debug
// information, all url.
std::wstring ErrorMessage(const std::wstring& code, const std::wstring& message, const std::wstring& debugInfo);

// {"type": "pushServiceDetails", ...}: each member only when its value is
// not null; json.
std::wstring PushServiceDetailsMessage(const char* service, const char* status, const char* id, const char* error);

// The name of a store result ("subscribed", "already_subscribed",
// "abandoned", "process_error"); empty for any other code.
std::wstring StoreResultName(int result);

// {"type": "paymentResult" ,...}: requestid only when not empty, the result
// name always, supplementary (inserted as it is) only when not empty and
// valid JSON, skuid only when not empty; texts json.
std::wstring PaymentResultMessage(const std::wstring& requestId, const std::wstring& resultName,
                                  const std::wstring& supplementary, const std::wstring& sku);

// The JSON number of a price text: its digits with "." or "," as the
// decimal point, every other character dropped; "0" when no digit is left.
// A text with several separators keeps the last as the decimal point (the
// others group thousands: "1.234,56" is 1234.56), and leading zeros go, so
// the number is always valid JSON.
std::wstring PriceNumber(const std::wstring& price);

// {"type": "storeCatalogue", ...}: the error (json) when not empty, else the
// catalogue; an empty list without an error is the error "No subscription
// items provided".
std::wstring StoreCatalogueMessage(const std::vector<CatalogueEntry>& entries, const std::wstring& error);

// {"type": "storeCustomerInfo", "id": "<i>", "error": "<e>"}, json.
std::wstring StoreCustomerInfoMessage(const std::wstring& id, const std::wstring& error);

// platformLogin and platformToken: { "type":"<t>", "service":"<sv>",
// "status":"<st>", "details": {"<k>" : "<v>" } }, details only when the map
// is not empty, in key order. Every text is json (the page's own service
// names and a platform's details are outside text).
std::wstring UserServiceMessage(const std::wstring& type, const std::wstring& service, const std::wstring& status,
                                const std::map<std::wstring, std::wstring>& details);

// {"type":"connectionTestResults","metrics":<m>}: the native session's
// diagnostics JSON inserted as it is.
std::wstring ConnectionTestResultsMessage(const std::wstring& metricsJson);

// {"type":"onKeyboardEvent","keyboardKey":"<k>"}, json.
std::wstring KeyboardEventMessage(const std::wstring& key);

// {"type":"challengeEnd","score" : "true"} or "false".
std::wstring ChallengeEndMessage(bool scored);

// {"type":"bandwidthMeasureResults","bytesDownloaded":<n>,
// "millisecsTaken":<ms>,"cancelled":<true|false>}.
std::wstring BandwidthMeasureResultsMessage(unsigned long bytes, unsigned milliseconds, bool cancelled);

// {"type":"saveStateResult","success" : "<b>","message" : "<m>"}, m json.
std::wstring SaveStateResultMessage(bool success, const std::wstring& message);

} // namespace pagemessages
