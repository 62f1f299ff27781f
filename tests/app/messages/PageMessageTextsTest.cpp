// The messages to the page: each message's exact text as a table of cases,
// every text checked by nlohmann's parser as well, values with quotes,
// backslashes, line breaks, U+2028 and "</script>" read back from the
// parsed message; and the send path's checks and log lines without a web
// view.

#include "app/scene/VorteluneSceneMessagePath.h"
#include "app/scene/VorteluneSceneMessageTexts.h"

#include "client/services/CurlSession.h"
#include "osa/OSAStrings.h"

#include "support/common/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace pagemessages;

namespace {

// GoogleTest runs SetUp once before the first test and TearDown after the last, so all tests in
// the binary share one network API. Without it the cases whose values are percent-encoded could
// not be built.
class Network : public ::testing::Environment {
public:
    // encodeURL works once the network API is up, as after the scene's init.
    void SetUp() override { initNativeNetworkAPI(""); }
    void TearDown() override { resetNativeNetworkAPI(); }
};
// The variable exists so that the registration runs during static initialisation, before the test
// run starts. GoogleTest takes ownership of the Network object and deletes it, so nothing here may
// delete it.
const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new Network);

// The expected texts of the Init and GameReady cases spell out both ids literally, so a change to
// either constant has to be repeated there.
const std::wstring kDevice = L"0f8fad5b-d9cb-469f-a165-70867728950e";
const std::wstring kRun = L"7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Built in the test, after the network API (encodeURL) is up.
struct TextCase {
    // Also the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<std::wstring()> build;
    // Compared byte for byte, including the uneven spacing around colons and commas that differs
    // from message to message.
    const char* expected;
};

// An empty fixture: it only ties the TextCase parameter to the tests, since each case carries what
// it needs.
class MessageTextTest : public ::testing::TestWithParam<TextCase> {};

// Each case is judged three ways: against the exact text, by the send path's own IsValidJSON, and
// by a direct nlohmann parse. The checks are EXPECTs, so a wrong text still reports whether it is
// at least valid JSON.
TEST_P(MessageTextTest, ExactText) {
    const TextCase& c = GetParam();
    const std::string text = toString(c.build());
    EXPECT_EQ(text, c.expected) << c.name;
    std::string error;
    EXPECT_TRUE(IsValidJSON(text, &error)) << c.name << ": " << error;
    // With the last argument false, nlohmann returns a discarded value for bad input instead of
    // throwing, which keeps a failure tied to the case's name.
    EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << c.name;
}

// The outer index becomes the player number in the message and the inner order is kept: the second
// list here comes out as player "1" with one controller.
std::vector<std::vector<std::wstring>> TwoPlayers() {
    return {{L"INPUT_FORM_KEYBOARD", L"INPUT_FORM_MOUSE", L"INPUT_FORM_GAMEPAD_0"}, {L"INPUT_FORM_GAMEPAD_1"}};
}

// One ordinary item and one with odd values. In the Catalogue case "1,99 EUR" becomes the bare
// number 1.99 and "free" becomes 0. The CatalogueErrorWinsOverItems case passes the same items
// with an error text, and then no item is written.
std::vector<CatalogueEntry> TwoItems() {
    CatalogueEntry monthly{L"Monthly", L"m1", L"All games", L"1,99 EUR", L"EUR", SUBSCRIPTION_TERM_MONTHLY};
    // The term 5 is cast in to be a value without a name of its own; the message writes it as
    // "invalid" rather than leaving the member out.
    CatalogueEntry odd{L"Free", L"f", L"Try", L"free", L"", static_cast<SubscriptionTerm>(5)};
    return {monthly, odd};
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageTextTest,
    ::testing::Values(
        TextCase{
            "Init", [] { return InitMessage(L"linux", kDevice, kRun, L"vortelune"); },
            R"({"type": "init","os": "osx","platform": "linux","deviceID": "0f8fad5b-d9cb-469f-a165-70867728950e","clientRunID": "7c9e6679-7425-40de-944b-e07fc1f90ae7","version": "2.1.1025.0","store": "vortelune","uiController": "keyboardEvent"})"},
        TextCase{
            "InitStoreWithQuote", [] { return InitMessage(L"linux", L"d", L"r", L"my \"store\""); },
            R"({"type": "init","os": "osx","platform": "linux","deviceID": "d","clientRunID": "r","version": "2.1.1025.0","store": "my \u0022store\u0022","uiController": "keyboardEvent"})"},
        TextCase{"ControllersGrabbed", [] { return ControllersStatusMessage(true); },
                 R"({"type": "controllersStatus","status": "grabbed"})"},
        TextCase{"ControllersReleased", [] { return ControllersStatusMessage(false); },
                 R"({"type": "controllersStatus","status": "released"})"},
        TextCase{"NoPlayers", [] { return ControllerAssignmentMessage({}); },
                 R"({"type": "controllerAssignment", "players": []})"},
        TextCase{
            "TwoPlayers", [] { return ControllerAssignmentMessage(TwoPlayers()); },
            R"({"type": "controllerAssignment", "players": [{"player" : "0", "controllers" : ["INPUT_FORM_KEYBOARD","INPUT_FORM_MOUSE","INPUT_FORM_GAMEPAD_0"]},{"player" : "1", "controllers" : ["INPUT_FORM_GAMEPAD_1"]}]})"},
        TextCase{
            "PlayerWithoutControllers",
            [] {
                // Two players with empty lists, unlike the empty outer list of NoPlayers: each
                // still gets an entry, so the numbering of the players after it does not shift.
                return ControllerAssignmentMessage({{}, {}});
            },
            R"({"type": "controllerAssignment", "players": [{"player" : "0", "controllers" : []},{"player" : "1", "controllers" : []}]})"},
        TextCase{"WebviewHidden", [] { return WebviewHiddenMessage(); }, R"({"type": "webviewHidden"})"},
        TextCase{"WebviewShown", [] { return WebviewShownMessage(); }, R"({"type": "webviewShown"})"},
        TextCase{"BackButton", [] { return OSButtonMessage(L"back"); }, R"({"type": "osButton","button": "back"})"},
        TextCase{"ButtonUrlEncoded", [] { return OSButtonMessage(L"a b/\"c\""); },
                 R"({"type": "osButton","button": "a%20b%2F%22c%22"})"},
        TextCase{
            "GameReady",
            [] {
                // The run id comes before the device id here, while InitMessage takes the device
                // first; both are wide strings, so the compiler would not notice a swap. The
                // request is passed unencoded and the message encodes it once: "=" becomes %3D and
                // "&" becomes %26, while dots stay.
                return GameStatusMessage(L"gameReady", L"sess-42", L"server=1.2.3.4&port=8000&challengeStyle=1", kRun,
                                         kDevice);
            },
            R"({"type": "gameReady","sessionId": "sess-42","configUrl": "server%3D1.2.3.4%26port%3D8000%26challengeStyle%3D1","clientRunId": "7c9e6679-7425-40de-944b-e07fc1f90ae7","deviceId": "0f8fad5b-d9cb-469f-a165-70867728950e"})"},
        TextCase{"GameFinishedWithoutSession", [] { return GameStatusMessage(L"gameFinished", L"", L"", L"r", L"d"); },
                 R"({"type": "gameFinished","sessionId": "","configUrl": "","clientRunId": "r","deviceId": "d"})"},
        TextCase{
            "Error", [] { return ErrorMessage(L"E42", L"Can't connect: \"x\"", L"line1\nline2\\"); },
            R"({  "type": "error", "code": "E42", "message": "Can%27t%20connect%3A%20%22x%22", "debugInfo": "line1%0Aline2%5C"})"},
        TextCase{
            "PushUnsupported", [] { return PushServiceDetailsMessage("none", "unsupported", "", "unsupported"); },
            R"({"type": "pushServiceDetails", "service": "none", "status": "unsupported", "id": "", "error": "unsupported"})"},
        TextCase{"PushOnlyStatus", [] { return PushServiceDetailsMessage(nullptr, "unsupported", nullptr, nullptr); },
                 R"({"type": "pushServiceDetails", "status": "unsupported"})"},
        TextCase{"PushNothing", [] { return PushServiceDetailsMessage(nullptr, nullptr, nullptr, nullptr); },
                 R"({"type": "pushServiceDetails"})"},
        TextCase{"PaymentWithId", [] { return PaymentResultMessage(L"42", L"process_error", L"", L""); },
                 R"({"type": "paymentResult" ,"requestid": "42" ,"result": "process_error"})"},
        TextCase{"PaymentBare", [] { return PaymentResultMessage(L"", L"process_error", L"", L""); },
                 R"({"type": "paymentResult" ,"result": "process_error"})"},
        TextCase{
            "PaymentFull",
            [] { return PaymentResultMessage(L"7", L"subscribed", L"{\"receipt\":\"abc\"}", L"sku.monthly"); },
            R"({"type": "paymentResult" ,"requestid": "7" ,"result": "subscribed","supplementary": {"receipt":"abc"},"skuid": "sku.monthly" })"},
        TextCase{"PaymentSupplementaryNotJson",
                 [] { return PaymentResultMessage(L"", L"abandoned", L"{broken", L"k"); },
                 R"({"type": "paymentResult" ,"result": "abandoned","skuid": "k" })"},
        TextCase{"PaymentSupplementaryNull", [] { return PaymentResultMessage(L"", L"abandoned", L"null", L""); },
                 R"({"type": "paymentResult" ,"result": "abandoned"})"},
        TextCase{"CatalogueEmpty", [] { return StoreCatalogueMessage({}, L""); },
                 R"({"type": "storeCatalogue", "error":"No subscription items provided"})"},
        TextCase{"CatalogueError",
                 [] { return StoreCatalogueMessage({}, L"WebsiteStoreManager: No catalogue available from native"); },
                 R"({"type": "storeCatalogue", "error":"WebsiteStoreManager: No catalogue available from native"})"},
        TextCase{"CatalogueErrorWinsOverItems", [] { return StoreCatalogueMessage(TwoItems(), L"offline"); },
                 R"({"type": "storeCatalogue", "error":"offline"})"},
        TextCase{
            "Catalogue", [] { return StoreCatalogueMessage(TwoItems(), L""); },
            R"({"type": "storeCatalogue", "catalogue":[{"title": "Monthly", "sku": "m1", "description": "All games", "price": 1.99 , "currencyString": "EUR", "term": "monthly"},{"title": "Free", "sku": "f", "description": "Try", "price": 0 , "currencyString": "", "term": "invalid"}]})"},
        TextCase{
            "CustomerInfo",
            [] { return StoreCustomerInfoMessage(L"", L"WebsiteStoreManager: Customer info not available"); },
            R"({"type": "storeCustomerInfo", "id": "", "error": "WebsiteStoreManager: Customer info not available"})"},
        TextCase{
            "PlatformLogin",
            [] {
                // The details become a nested object. With an empty map, as in the next case, the
                // "details" member is missing altogether rather than written as {}.
                return UserServiceMessage(L"platformLogin", L"unsupported", L"failure", {{L"reason", L"unsupported"}});
            },
            R"({ "type":"platformLogin", "service":"unsupported", "status":"failure", "details": {"reason" : "unsupported" } })"},
        TextCase{"PlatformTokenNoDetails",
                 [] { return UserServiceMessage(L"platformToken", L"unsupported", L"failure", {}); },
                 R"({ "type":"platformToken", "service":"unsupported", "status":"failure" })"},
        TextCase{
            "DetailsInKeyOrderAndEscaped",
            [] {
                return UserServiceMessage(L"platformToken", L"svc\"", L"ok", {{L"token", L"a\"b\\c"}, {L"id", L"1"}});
            },
            R"({ "type":"platformToken", "service":"svc\u0022", "status":"ok", "details": {"id" : "1","token" : "a\u0022b\u005cc" } })"},
        TextCase{"ConnectionTest", [] { return ConnectionTestResultsMessage(L"{\"rtt\":12,\"loss\":[0,1]}"); },
                 R"({"type":"connectionTestResults","metrics":{"rtt":12,"loss":[0,1]}})"},
        TextCase{"KeyboardEvent", [] { return KeyboardEventMessage(L"ArrowUp"); },
                 R"({"type":"onKeyboardEvent","keyboardKey":"ArrowUp"})"},
        TextCase{"ChallengeScored", [] { return ChallengeEndMessage(true); },
                 R"({"type":"challengeEnd","score" : "true"})"},
        TextCase{"ChallengeFailed", [] { return ChallengeEndMessage(false); },
                 R"({"type":"challengeEnd","score" : "false"})"},
        TextCase{
            "Bandwidth", [] { return BandwidthMeasureResultsMessage(1048576, 2500, false); },
            R"({"type":"bandwidthMeasureResults","bytesDownloaded":1048576,"millisecsTaken":2500,"cancelled":false})"},
        TextCase{"BandwidthCancelled", [] { return BandwidthMeasureResultsMessage(300, 12, true); },
                 R"({"type":"bandwidthMeasureResults","bytesDownloaded":300,"millisecsTaken":12,"cancelled":true})"},
        TextCase{"SaveStateWithQuote", [] { return SaveStateResultMessage(false, L"Server says: can't save"); },
                 R"({"type":"saveStateResult","success" : "false","message" : "Server says: can't save"})"},
        TextCase{"SaveStateOk", [] { return SaveStateResultMessage(true, L""); },
                 R"({"type":"saveStateResult","success" : "true","message" : ""})"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Codes outside 0 to 3, negative ones included, give an empty name and not one of the four real
// results.
TEST(StoreResultNameTest, NamesOfTheFourCodesAndNoneForOthers) {
    EXPECT_EQ(toString(StoreResultName(0)), "subscribed");
    EXPECT_EQ(toString(StoreResultName(1)), "already_subscribed");
    EXPECT_EQ(toString(StoreResultName(2)), "abandoned");
    EXPECT_EQ(toString(StoreResultName(3)), "process_error");
    EXPECT_EQ(toString(StoreResultName(7)), "");
    EXPECT_EQ(toString(StoreResultName(-1)), "");
}

// The price is written into the catalogue as a bare number, so the result must follow JSON's
// grammar whatever the store's text looks like. The rows fix the rules: characters other than
// digits and separators are dropped ("1e5" gives 15, "-3" gives 3). Where both separators occur,
// the last is the decimal point, so "1.234,56" gives 1234.56 and "1,299.00" gives 1299.00. Leading
// zeros go, trailing decimals stay, a bare ".5" gains a zero, and a text without digits gives 0.
TEST(PriceNumberTest, PriceTextsBecomeJsonNumbers) {
    const struct {
        const wchar_t* price;
        const char* number;
    } cases[] = {
        {L"1,99 EUR", "1.99"},
        {L"free", "0"},
        {L"$4.99", "4.99"},
        {L"", "0"},
        {L"0.99", "0.99"},
        {L"19", "19"},
        {L"100.00", "100.00"},
        {L"1.234,56 \u20ac", "1234.56"},
        {L"1,299.00", "1299.00"},
        {L"007", "7"},
        {L".5", "0.5"},
        {L"12.", "12"},
        {L"-3", "3"},
        {L"1e5", "15"},
        {L"\u0669\u0660", "0"}, // Arabic-Indic digits are not digits here
    };
    for (const auto& c : cases) {
        const std::string number = toString(PriceNumber(c.price));
        // The price goes through encodeJSON for the failure text because the euro sign and the
        // Arabic-Indic digits do not fit toString's one byte a character.
        EXPECT_EQ(number, c.number) << "price '" << toString(encodeJSON(std::wstring(c.price))) << "'";
        // Guards the expected column as well: 007, .5 and 12. are not JSON numbers, so a row
        // expecting such a form would fail here.
        EXPECT_TRUE(nlohmann::json::parse(number, nullptr, false).is_number()) << number;
    }
}

// ---- values read back from the parsed message

// A value with everything that could break a string: quotes, a backslash,
// CR, LF, a tab, U+2028 as UTF-8 bytes one a character (how wide texts made
// by toWstring hold it), "</script>", é in UTF-8.
const std::wstring kBytes = L"it's \"quoted\" \\ back\r\nslash\t\xE2\x80\xA8 </script><script>x()</script> \xC3\xA9";
// The narrow twin of kBytes, byte for byte; the two must be edited together. A hex escape runs on
// over every hex digit that follows, so the space after \xA8 also serves to end it.
const std::string kBytesUtf8 = "it's \"quoted\" \\ back\r\nslash\t\xE2\x80\xA8 </script><script>x()</script> \xC3\xA9";
// The same with U+2028 as a code point too (json values only: the url form
// and toString take one byte a character).
const std::wstring kHostile = kBytes + L" \u2028";
// The code point at the end of kHostile is expected as the same three UTF-8 bytes that kBytes
// already spells out one a character, so both ways of holding U+2028 must come out alike.
const std::string kHostileUtf8 = kBytesUtf8 + " \xE2\x80\xA8";

// Reads one member back the way a receiver would, through a JSON parser, with the place given as a
// JSON pointer such as "/players/0/controllers/0". Failures are returned as text in angle brackets
// instead of thrown, so the caller's comparison fails and shows the reason.
std::string Member(const std::wstring& message, const std::string& pointer) {
    const std::string text = toString(message);
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return "<not JSON: " + text + ">";
    const nlohmann::json* at = &value;
    try {
        // at() throws when the path does not exist, whereas operator[] on a const value would not
        // report a missing key.
        at = &value.at(nlohmann::json::json_pointer(pointer));
    } catch (const std::exception& e) {
        return std::string("<") + e.what() + ">";
    }
    // A string is returned unescaped and without its quotes, ready to compare with the original;
    // other kinds of value come back as their JSON text.
    return at->is_string() ? at->get<std::string>() : at->dump();
}

// Puts the hostile value into one member at a time, so a builder that skips the escaping for just
// that member is caught by name. The push message takes narrow text, so it gets the UTF-8 form.
// One row puts a quote into a details key, because keys need escaping as much as values; a JSON
// pointer can hold the quote as it is.
TEST(MessageValuesTest, JsonValuesComeBackAsTheyWere) {
    const struct {
        const char* name;
        std::wstring message;
        const char* pointer;
        std::string expected;
    } cases[] = {
        {"init store", InitMessage(L"linux", kDevice, kRun, kHostile), "/store", kHostileUtf8},
        {"init device", InitMessage(L"linux", kHostile, kRun, L"s"), "/deviceID", kHostileUtf8},
        {"assignment", ControllerAssignmentMessage({{kHostile}}), "/players/0/controllers/0", kHostileUtf8},
        {"push", PushServiceDetailsMessage(nullptr, nullptr, kBytesUtf8.c_str(), nullptr), "/id", kBytesUtf8},
        {"payment id", PaymentResultMessage(kHostile, L"abandoned", L"", L""), "/requestid", kHostileUtf8},
        {"payment sku", PaymentResultMessage(L"", L"abandoned", L"", kHostile), "/skuid", kHostileUtf8},
        {"catalogue error", StoreCatalogueMessage({}, kHostile), "/error", kHostileUtf8},
        {"catalogue title", StoreCatalogueMessage({{kHostile, L"s", L"d", L"1", L"c", SUBSCRIPTION_TERM_ANNUAL}}, L""),
         "/catalogue/0/title", kHostileUtf8},
        {"customer id", StoreCustomerInfoMessage(kHostile, L""), "/id", kHostileUtf8},
        {"login service", UserServiceMessage(L"platformLogin", kHostile, L"failure", {}), "/service", kHostileUtf8},
        {"login detail", UserServiceMessage(L"platformLogin", L"s", L"failure", {{L"k", kHostile}}), "/details/k",
         kHostileUtf8},
        {"login detail key", UserServiceMessage(L"platformLogin", L"s", L"failure", {{L"a\"b", L"v"}}), "/details/a\"b",
         "v"},
        {"keyboard key", KeyboardEventMessage(kHostile), "/keyboardKey", kHostileUtf8},
        {"save message", SaveStateResultMessage(false, kHostile), "/message", kHostileUtf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Member(c.message, c.pointer), c.expected) << c.name << ": " << toString(c.message);
}

// These members are wrapped twice, so they are unwrapped in reverse: Member removes the JSON
// layer, then decodeURL the percent-encoding. The result must equal the original bytes.
TEST(MessageValuesTest, UrlValuesDecodeToWhatTheyWere) {
    // Contains "&" and "=" as well as a space, quotes and a line break: the separators must
    // survive as part of one value.
    const std::wstring request = L"server=1.2.3.4&token=a b&c=\"d\"\r\n</script>";
    const std::wstring message = GameStatusMessage(L"gamePaused", kBytes, request, kRun, kDevice);
    EXPECT_EQ(decodeURL(Member(message, "/sessionId")), kBytesUtf8);
    EXPECT_EQ(decodeURL(Member(message, "/configUrl")), toString(request));
    // The type is not percent-encoded, so it is compared without decodeURL.
    EXPECT_EQ(Member(message, "/type"), "gamePaused");
    const std::wstring error = ErrorMessage(kBytes, L"m", L"g");
    EXPECT_EQ(decodeURL(Member(error, "/code")), kBytesUtf8);
    EXPECT_EQ(decodeURL(Member(OSButtonMessage(kBytes), "/button")), kBytesUtf8);
}

// ---- the send path without a web view

TEST(JsonValidityTest, ParsesAsJsonAndIsNotNull) {
    // "null" is correct JSON but is still refused, and so are texts with anything after the first
    // value.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"{}", true},
        {"[]", true},
        {"\"text\"", true},
        {"12", true},
        {"{\"a\":\"\xE2\x80\xA8\"}", true},
        {"{\r\n\"a\" : 1\r\n}", true},
        {"null", false},
        {"", false},
        {"{", false},
        {"{} trailing", false},
        {"{'a':1}", false},
        {"{\"a\":\"\xFF\"}", false}, // not UTF-8
        {"{\"a\":\"line\nbreak\"}", false}, // raw control character in a string
        {"{\"n\":1e999}", false}, // beyond the double range: refused, not thrown
    };
    for (const auto& c : cases) {
        // Filled beforehand so that the valid rows show that a success empties the error text and
        // leaves no message from an earlier call.
        std::string error = "left over";
        EXPECT_EQ(IsValidJSON(c.text, &error), c.valid) << "'" << c.text << "': " << error;
        if (c.valid)
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_NE(error, "") << c.text;
    }
    // The error pointer is optional; a caller that only wants the verdict passes null.
    EXPECT_FALSE(IsValidJSON("[", nullptr));
    // The length 8 covers the seven characters of {"a":1} and the NUL. Without it the string would
    // end at the NUL and be valid JSON.
    EXPECT_FALSE(IsValidJSON(std::string("{\"a\":1}\0", 8), nullptr)) << "an embedded NUL";
}

// A message that cannot be delivered returns false and is not kept for later. The log shows the
// type's value and only the names of the other members, because the values include session ids and
// tokens.
TEST(SendPathTest, WithoutAWebViewTheMessageIsLoggedWithoutValuesAndMissed) {
    vltest::LogCapture log;
    const std::wstring message =
        GameStatusMessage(L"gameReady", L"secret-session", L"server=1.2.3.4&token=t0k3n", L"run-guid", L"device-guid");
    EXPECT_FALSE(SendJsonToPage(nullptr, message));
    EXPECT_TRUE(log.Contains("Message to webview: 'gameReady {sessionId, configUrl, clientRunId, deviceId}'"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("jsonToWebview - No webview available. Message will be missed")) << log.Dump();
    for (const char* value : {"secret-session", "t0k3n", "1.2.3.4", "run-guid", "device-guid"})
        EXPECT_FALSE(log.Contains(value)) << value << " logged:\n" << log.Dump();
}

// Each row fails the validity check, which comes before both the description in the log and the
// look at the view. That order is why neither of those lines may appear even though the view is
// null.
TEST(SendPathTest, InvalidTextsAreLoggedAndDropped) {
    const struct {
        const char* name;
        std::wstring text;
        // Tells the reasons apart: \xFF fits in a byte but is not UTF-8, while the code point
        // U+2028 does not fit in a byte at all. 1e999 follows the grammar but overflows a double;
        // it can arrive through metrics, which are embedded as given.
        const char* error; // part of the parse error
    } cases[] = {
        {"broken", L"{\"type\": \"gameReady\"", "parse error"},
        {"null", L"null", "literal null"},
        {"empty", L"", "parse error"},
        {"not UTF-8", L"{\"type\": \"x\",\"v\": \"\xFF\"}", "UTF-8"},
        {"beyond a byte", L"{\"type\": \"x\",\"v\": \"\u2028\"}", "above U+00FF"},
        {"number overflow", L"{\"type\":\"connectionTestResults\",\"metrics\":{\"rtt\":1e999}}", "overflow"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so that the count of one below belongs to this row alone.
        vltest::LogCapture log;
        EXPECT_FALSE(SendJsonToPage(nullptr, c.text)) << c.name;
        EXPECT_EQ(log.Count("Json parse error '"), 1u) << c.name << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains(c.error)) << c.name << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains("You're trying to pass a duff JSON string.")) << c.name;
        EXPECT_FALSE(log.Contains("Message to webview")) << c.name << "\n" << log.Dump();
        EXPECT_FALSE(log.Contains("No webview available")) << c.name << ": checked before the view";
    }
}

// Only the description is left out for key presses, so that neither the message nor the key is
// logged; the line about the absent web view still appears.
TEST(SendPathTest, KeyboardEventsAreNotLogged) {
    vltest::LogCapture log;
    SendJsonToPage(nullptr, KeyboardEventMessage(L"ArrowDown"));
    EXPECT_FALSE(log.Contains("Message to webview")) << log.Dump();
    EXPECT_FALSE(log.Contains("ArrowDown")) << log.Dump();
    EXPECT_TRUE(log.Contains("No webview available")) << log.Dump();
}

// Members are listed in the order of the message, not sorted: "service" comes before "details".
// Only the top level is named, so the "token" key inside the details does not show. A message with
// nothing but a type gets no braces.
TEST(SendPathTest, DescriptionsNameTheTypeAndMembersOnly) {
    EXPECT_EQ(DescribeForLog(toString(WebviewShownMessage())), "webviewShown");
    EXPECT_EQ(DescribeForLog(toString(UserServiceMessage(L"platformToken", L"s", L"failure", {{L"token", L"xyz"}}))),
              "platformToken {service, status, details}");
    // Texts without a type to name get a fixed phrase, so none of their content reaches the log
    // either.
    EXPECT_EQ(DescribeForLog("[1,2]"), "(a JSON array)");
    EXPECT_EQ(DescribeForLog("{broken"), "(not JSON)");
}

} // namespace
