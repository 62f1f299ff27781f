// What the page may do to the client's settings and its log, posted by the
// echo page (the python HTTP peer on 127.0.0.1) through the real WebKitGTK
// view: the client's own settings stay the client's, a start address from
// the settings is used only when it is https or a bundled page, and the
// page's text reaches the log as one line of escapes.

#include "StorageTestSupport.h"

#include "client/settings/LocalSettings.h"
#include "client/settings/PlainStore.h"
#include "kite/platform/FileUtils.h"
#include "kite/ui/WebView.h"
#include "log/QVLogLevel.h"

namespace {

using scenetest::RunFramesUntil;

class PageSettingsTest : public storagetest::EchoSceneTest {
protected:
    // The page posts a command; `literal` is the inside of a single-quoted
    // JavaScript string (its escapes are the script's).
    void pagePosts(const std::string& literal) {
        scene->webView->evaluateJS("window.webkit.messageHandlers.vortelune.postMessage('" + literal + "');");
    }
    bool waitForLog(const std::string& part) {
        return RunFramesUntil([&] { return log.Contains(part); }, 10000);
    }
};

TEST_F(PageSettingsTest, ThePageCannotSetOrClearTheClientsOwnSettings) {
    LocalSettings::writeSettingUnencrypted("viewMode", "Maximised");
    LocalSettings::writeSettingUnencrypted("noInputTimeout", "30000");
    startWithPage();
    if (HasFatalFailure())
        return;
    const std::string device = LocalSettings::readSettingUnencrypted("DeviceUuid");
    ASSERT_FALSE(device.empty());

    pagePosts("vortelune://setStoredValue?name=startAddress&value=" +
              storagetest::Encode(peer.Url("/pages/mine.html")));
    pagePosts("vortelune://setStoredValue?name=DeviceUuid&value=00000000-0000-0000-0000-000000000001");
    pagePosts("vortelune://setStoredValue?name=noInputTimeout&value=1");
    pagePosts("vortelune://setStoredValue?name=viewMode&value=TrueFullscreen");
    for (const char* key : {"DeviceUuid", "noInputTimeout", "viewMode", "startAddress"})
        pagePosts(std::string("vortelune://clearStoredValue?name=") + key);
    // A key of the page's own, after them: once it is in, all of them ran.
    pagePosts("vortelune://setStoredValue?name=pageNote&value=kept");
    ASSERT_TRUE(waitForLog("Setting Stored Value 'pageNote'")) << log.Dump();

    EXPECT_EQ(LocalSettings::readSettingUnencrypted("pageNote"), "kept");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("startAddress"), "");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("DeviceUuid"), device);
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("noInputTimeout"), "30000");
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "Maximised");
    EXPECT_EQ(log.Count("Attempt to set the client's own setting: '"), 4u) << log.Dump();
    EXPECT_EQ(log.Count("Attempt to clear the client's own setting: '"), 4u) << log.Dump();
    // The window mode keeps its own command.
    pagePosts("vortelune://setViewMode?mode=TrueFullscreen");
    ASSERT_TRUE(waitForLog("Setting View Mode: 'TrueFullscreen'")) << log.Dump();
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viewMode"), "TrueFullscreen");
    for (const char* key : {"viewMode", "noInputTimeout", "pageNote"})
        LocalSettings::writeSettingUnencrypted(key, "");
}

TEST_F(PageSettingsTest, AStoredStartAddressIsUsedOnlyWhenHttpsOrABundledPage) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"https://play.example/", true},
        {"HTTPS://play.example:8443/front?x=1", true},
        {"https://user@play.example/", true},
        {"ms-appx-web:///testpage.html", true},
        {"ms-appx-web:///Assets/Resources/nointernet.html", true},
        {"http://127.0.0.1:8080/front.html", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://play.example/a b", false},
        {"ms-appx-web:///", false},
        {"ms-appx-web:///../../etc/passwd", false},
        {"ms-appx-web:////etc/passwd", false},
        {"file:///tmp/front.html", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VorteluneScene::IsUsableStartAddress(c.address), c.usable) << "address '" << c.address << "'";

    // The page of an older setting, on loopback over plain http, whose
    // commands would run as the front end's.
    const std::string page = peer.Url("/pages/echo.html");
    LocalSettings::writeSettingUnencrypted("startAddress", page + "?token=t0k3n");
    VorteluneScene::setStartAddressOverride(L"");
    // The scene only: its web view would be made in its first frame.
    scene = VorteluneScene::createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(VorteluneScene::getStartAddress(), VorteluneScene::kDefaultStartAddress);
    EXPECT_TRUE(log.Contains("Stored start address '" + page + "' not used")) << log.Dump();
    EXPECT_FALSE(log.Contains("t0k3n")) << log.Dump();
    const std::string resources = kite2d::FileUtils::getInstance()->getDefaultResourceRootPath();
    EXPECT_FALSE(VorteluneScene::IsTrustedCommandPage(page, VorteluneScene::getStartAddress(), resources, nullptr));
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("startAddress"), page + "?token=t0k3n") << "the setting stays";
    VorteluneScene::DestroyVorteluneScene();
    scene = nullptr;
    scenetest::RunFramesFor(50);
    VorteluneScene::AllowNewSceneForTests();

    // A bundled page is used as it stands.
    VorteluneScene::setStartAddressOverride(L"");
    LocalSettings::writeSettingUnencrypted("startAddress", "ms-appx-web:///testpage.html");
    log.Clear();
    ASSERT_NE(makeScene(), nullptr);
    EXPECT_EQ(VorteluneScene::getStartAddress(), L"ms-appx-web:///testpage.html");
    EXPECT_FALSE(log.Contains("Stored start address")) << log.Dump();
    ASSERT_TRUE(waitForWebView());
    EXPECT_TRUE(RunFramesUntil([&] { return log.Contains("Showing web view : 'ms-appx-web:///testpage.html'"); },
                               5000))
        << log.Dump();
    LocalSettings::writeSettingUnencrypted("startAddress", "");
}

TEST_F(PageSettingsTest, ARefusedStoredStartAddressIsLoggedOncePerValue) {
    startWithPage();
    if (HasFatalFailure())
        return;
    // Every page command looks the start address up: with no address from
    // the command line, the stored one is read each time.
    VorteluneScene::setStartAddressOverride(L"");
    const std::string first = peer.Url("/pages/echo.html");
    const std::string second = peer.Url("/pages/other.html");
    LocalSettings::writeSettingUnencrypted("startAddress", first);
    log.Clear();
    size_t posted = 0;
    auto postProbes = [&](int count) {
        for (int i = 0; i < count; ++i, ++posted)
            pagePosts("vortelune://logMessage?level=ERROR&message=probe" + std::to_string(posted));
        return RunFramesUntil([&] { return log.Count("Command from an untrusted page dropped") == posted; }, 10000);
    };
    ASSERT_TRUE(postProbes(4)) << log.Dump();
    EXPECT_EQ(log.Count("Stored start address '" + first + "' not used"), 1u) << log.Dump();
    // Another refused value is named once in its turn.
    LocalSettings::writeSettingUnencrypted("startAddress", second);
    ASSERT_TRUE(postProbes(3)) << log.Dump();
    EXPECT_EQ(log.Count("Stored start address '" + second + "' not used"), 1u) << log.Dump();
    EXPECT_EQ(log.Count("Stored start address"), 2u) << log.Dump();
    // Still refused: the page's commands ran as an untrusted page's.
    EXPECT_FALSE(log.Contains("UI : probe")) << log.Dump();
    EXPECT_EQ(VorteluneScene::getStartAddress(), VorteluneScene::kDefaultStartAddress);
    LocalSettings::writeSettingUnencrypted("startAddress", "");
}

TEST_F(PageSettingsTest, PageTextReachesTheLogAsOneLineOfEscapes) {
    startWithPage();
    if (HasFatalFailure())
        return;
    // A forged line of the client's own form, in colour, in a stored
    // value's name (logged as it stands) and in the page's own log line.
    const std::string forged = "\\n 1234567 :     99 :       KiteThread :     CRITICAL : QVLog : "
                               "\\x1b[31mINJECTED\\x1b[0m\\r";
    pagePosts("vortelune://setStoredValue?name=forged" + forged + "&value=1");
    pagePosts("vortelune://logMessage?level=INFO&message=said%0A 1234567 : 98 : KiteThread : CRITICAL : QVLog : "
              "%1B[31mINJECTED%07%C2%9B");
    ASSERT_TRUE(RunFramesUntil([&] { return log.Count("INJECTED") >= 2; }, 10000)) << log.Dump();

    size_t lines = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find("INJECTED") == std::string::npos)
            continue;
        ++lines;
        EXPECT_EQ(line.find_first_of("\n\r\x1b\x07"), std::string::npos) << echopage::Visible(line);
        EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << echopage::Visible(line);
        EXPECT_NE(ExtractQVLogLevel(line), CRITICAL) << line;
    }
    EXPECT_EQ(lines, 2u) << log.Dump();
    EXPECT_TRUE(log.Contains("Setting Stored Value 'forged\\n 1234567 :     99 :       KiteThread :     CRITICAL : "
                             "QVLog : \\x1b[31mINJECTED\\x1b[0m\\r'"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("UI : said\\n 1234567 : 98 : KiteThread : CRITICAL : QVLog : \\x1b[31mINJECTED\\x07"
                             "\\u009b"))
        << log.Dump();
}

} // namespace
