// The command table's matching, the page check and the log form of a
// command text, as pure functions.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string matched(const std::wstring& text) {
    const VorteluneScene::PageCommand* entry = VorteluneScene::FindPageCommand(text);
    if (entry == nullptr)
        return "(none)";
    std::string name;
    for (const wchar_t* c = entry->name; *c; ++c)
        name += static_cast<char>(*c);
    return name;
}

TEST(PageCommandTable, TextsRunTheFirstEntryWhoseNameFollowsThePrefix) {
    struct Case {
        const wchar_t* text;
        const char* entry;
    };
    const Case cases[] = {
        {L"vortelune://control?control=%7B%7D", "control"},
        {L"vortelune://startgame", "startgame"},
        {L"vortelune://startGame", "startGame"},
        {L"vortelune://StartGame", "(none)"},
        {L"vortelune://endgame", "endgame"},
        {L"vortelune://endGame?x=1", "endGame"},
        // Whatever follows the name does not matter.
        {L"vortelune://quitNow", "quit"},
        {L"vortelune://serverX", "server"},
        {L"vortelune://server?user=u&session=s", "server"},
        {L"vortelune://noServer=1", "noServer"},
        {L"vortelune://nativeCreationError", "nativeCreationError"},
        // A name that begins another: the earlier entry.
        {L"vortelune://kochavaJSON?eventName=a&json=%7B%7D", "kochavaJSON"},
        {L"vortelune://kochava?name=b", "kochava"},
        {L"vortelune://screenCaptureDisable", "screenCaptureDisable"},
        {L"vortelune://screenCaptureEnable", "screenCaptureEnable"},
        {L"vortelune://getPushServiceID", "getPushServiceID"},
        {L"vortelune://unregisterPushServiceID", "unregisterPushServiceID"},
        {L"vortelune://simulatePause", "simulatePause"},
        {L"vortelune://logMessage?level=INFO&message=hi", "logMessage"},
        {L"vortelune://fakeNativeUI?width=800&height=600&dpi=96", "fakeNativeUI"},
        {L"vortelune://updateTournamentPosition?position=3", "updateTournamentPosition"},
        // Not a command: another scheme, a missing or partial name, case.
        {L"vortelune://", "(none)"},
        {L"vortelune://quie", "(none)"},
        {L"Vortelune://quit", "(none)"},
        {L"https://vortelune://quit", "(none)"},
        {L"", "(none)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matched(c.text), c.entry) << "text: " << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

TEST(PageCommandTable, HoldsEveryCommandOnceInItsOrder) {
    const char* const order[] = {"control",
                                 "needKeyboardFocus",
                                 "atlogin",
                                 "startgame",
                                 "startGame",
                                 "endgame",
                                 "endGame",
                                 "testgame",
                                 "testGame",
                                 "saveState",
                                 "deviceInfo",
                                 "grabControllers",
                                 "releaseControllers",
                                 "noServer",
                                 "server",
                                 "nativeCreationError",
                                 "quit",
                                 "setViewMode",
                                 "testLogging",
                                 "platformLogin",
                                 "platformToken",
                                 "clearCache",
                                 "causeCrash",
                                 "setStoredValue",
                                 "clearStoredValue",
                                 "payment",
                                 "openURL",
                                 "bringToFront",
                                 "clearLoginCredentials",
                                 "configureLogging",
                                 "configureMetrics",
                                 "storeCatalogue",
                                 "getStoreCustomerInfo",
                                 "kochavaJSON",
                                 "kochava",
                                 "identityLink",
                                 "fakeStore",
                                 "fakeNativeUI",
                                 "logMessage",
                                 "bandwidthMeasure",
                                 "screenCaptureDisable",
                                 "screenCaptureEnable",
                                 "simulatePause",
                                 "updateUserDetails",
                                 "getPushServiceID",
                                 "unregisterPushServiceID",
                                 "updateTournamentPosition"};
    const auto& table = VorteluneScene::PageCommands();
    ASSERT_EQ(table.size(), sizeof order / sizeof order[0]);
    for (size_t i = 0; i < table.size(); ++i) {
        const std::wstring name = table[i].name;
        EXPECT_EQ(std::string(name.begin(), name.end()), order[i]) << "entry " << i;
        EXPECT_NE(table[i].run, nullptr) << order[i];
        // Each name, as a command text of its own, reaches its own entry
        // (or an earlier one it begins with, which the order must avoid).
        EXPECT_EQ(matched(L"vortelune://" + name), order[i]);
    }
}

TEST(PageCommandParameters, WholeNamesAreMatchedNotTheirEndings) {
    // A parameter name that ends a longer one is not found inside it: the
    // id of this payment is 7, not the sku's 5.
    const std::wstring payment = L"vortelune://payment?skuid=5&id=7";
    EXPECT_EQ(VorteluneConnection::NativeVN::GetURLOption(payment, L"id"), L"7");
    EXPECT_EQ(VorteluneConnection::NativeVN::GetURLOption(payment, L"skuid"), L"5");
    EXPECT_EQ(VorteluneConnection::NativeVN::GetURLOption(payment, L"missing"), L"");
    EXPECT_EQ(VorteluneConnection::NativeVN::GetLongURLOption(L"vortelune://fakeNativeUI?width=800&dpi=x", L"width"),
              800);
    EXPECT_EQ(VorteluneConnection::NativeVN::GetLongURLOption(L"vortelune://fakeNativeUI?width=800&dpi=x", L"dpi"), 0);
}

TEST(PageCommandLogForm, NamesTheCommandAndItsParametersNeverTheirValues) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"vortelune://endgame", "vortelune://endgame"},
        {"vortelune://server?user=alice&session=s3cr3t&waitForStart=1",
         "vortelune://server?{user, session, waitForStart}"},
        {"vortelune://server=host.example&token=abc", "vortelune://server?{token}"},
        {"vortelune://configureLogging?url=https%3A%2F%2Fx&sas=SharedAccessSignature%20sr%3Dabc",
         "vortelune://configureLogging?{url, sas}"},
        {"vortelune://setStoredValue?name=refresh&value=tok&", "vortelune://setStoredValue?{name, value}"},
        {"vortelune://odd?a&b=", "vortelune://odd?{a, b}"},
        {"vortelune://bad\x01name?x'=1", "vortelune://bad?name?{x?}"},
        {"not a command secret", "(not a command, 20 bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VorteluneScene::DescribeCommandForLog(c.text), c.logged) << "text: " << c.text;

    std::string many = "vortelune://x?";
    for (int i = 0; i < 100; ++i)
        many += "p" + std::to_string(i) + "=v&";
    const std::string logged = VorteluneScene::DescribeCommandForLog(many);
    EXPECT_NE(logged.find("+76}"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("=v"), std::string::npos) << logged;
}

TEST(PageCommandSource, OnlyTheFrontEndsOriginAndTheBundledPagesAreTrusted) {
    const std::wstring start = L"http://127.0.0.1:8123/pages/testpage.html";
    const std::string resources = "/opt/vortelune/Resources/";
    struct Case {
        const char* page;
        bool trusted;
        const char* origin;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123/pages/testpage.html", true, "http://127.0.0.1:8123"},
        {"http://127.0.0.1:8123/other/page.html?x=1#y", true, "http://127.0.0.1:8123"},
        {"HTTP://127.0.0.1:8123/", true, "http://127.0.0.1:8123"},
        {"http://127.0.0.1:8124/pages/testpage.html", false, "http://127.0.0.1:8124"},
        {"https://127.0.0.1:8123/", false, "https://127.0.0.1:8123"},
        {"http://localhost:8123/", false, "http://localhost:8123"},
        {"http://evil@127.0.0.1:8123/", true, "http://127.0.0.1:8123"},
        {"http://127.0.0.1:8123@evil.example/", false, "http://evil.example"},
        {"file:///opt/vortelune/Resources/nointernet.html", true, "file://"},
        {"file:///opt/vortelune/Resources/sub%20dir/page.html", true, "file://"},
        {"file:///opt/vortelune/Resources/../../../etc/passwd.html", false, "file://"},
        {"file:///opt/vortelune/Resources%2F..%2Fsecret.html", false, "file://"},
        {"file:///opt/vortelune/ResourcesEvil/page.html", false, "file://"},
        {"file:///tmp/page.html", false, "file://"},
        {"about:blank", false, "about:"},
        {"data:text/html,<p>x", false, "data:"},
        {"", false, "(none)"},
    };
    for (const Case& c : cases) {
        std::string origin;
        EXPECT_EQ(VorteluneScene::IsTrustedCommandPage(c.page, start, resources, &origin), c.trusted)
            << "page: " << c.page;
        EXPECT_EQ(origin, c.origin) << "page: " << c.page;
    }
    // The default ports are the same origin as none.
    EXPECT_TRUE(VorteluneScene::IsTrustedCommandPage("https://play.example:443/x", L"https://play.example/", resources,
                                                     nullptr));
    // A bundled start page trusts no network page, and no resources folder
    // trusts no file.
    EXPECT_FALSE(VorteluneScene::IsTrustedCommandPage("http://127.0.0.1:8123/", L"ms-appx-web:///testpage.html",
                                                      resources, nullptr));
    EXPECT_FALSE(
        VorteluneScene::IsTrustedCommandPage("file:///opt/vortelune/Resources/nointernet.html", start, "", nullptr));
}

} // namespace
