// Messages through a real WebKitGTK web view over the engine's window, under
// the private Xvfb: the page's messageFromNative posts every text it gets,
// and the text its own JSON parser made of it, back to the python HTTP peer
// on 127.0.0.1 that served it. Every message must arrive byte for byte and
// parse to the same value; invalid texts must not arrive at all. Every wait
// is bounded.

#include "app/scene/VorteluneSceneMessagePath.h"
#include "app/scene/VorteluneSceneMessageTexts.h"

#include "client/services/CurlSession.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/ui/WebView.h"
#include "osa/OSAStrings.h"

#include "EchoPage.h"
#include "WindowSceneTestSupport.h"
#include "support/common/LogCapture.h"
#include "support/http/TestServers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using kite2d::experimental::ui::WebView;
using namespace pagemessages;

namespace {

class PageMessagesWindowTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override {
        windowscene::WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        initNativeNetworkAPI("");
        ASSERT_TRUE(peer.Start()) << "python3 http peer";
        webView = WebView::create();
        ASSERT_NE(webView, nullptr);
        webView->retain();
        scene->addChild(webView);
        webView->loadHTMLString(echopage::kPage, peer.Url("/"));
        // Anything sent before the page has loaded is lost: the web view's
        // own setPlatform message, number 0, says it has.
        ASSERT_TRUE(until([&] { return echoes().count(0) == 1; })) << "the page never loaded";
        ASSERT_EQ(echoes()[0], echopage::kSetPlatform);
    }
    void TearDown() override {
        if (webView) {
            webView->removeFromParent();
            webView->release();
        }
        webView = nullptr;
        peer.Stop();
        resetNativeNetworkAPI();
        windowscene::WindowSceneTest::TearDown();
    }

    // Frames (with the web view's pump) until `done` or the time runs out.
    bool until(const std::function<bool()>& done, int milliseconds = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
            usleep(10000);
        }
        return done();
    }

    std::map<int, std::string> posted(const std::string& what) const { return echopage::Posted(peer, what); }
    std::map<int, std::string> echoes() const { return posted("echo"); }

    vltest::PythonHttpPeer peer;
    WebView* webView = nullptr;
};

// kBytes holds U+2028 as UTF-8 bytes one a character (it reaches the page
// unescaped); kHostile adds it as a code point (escaped as \u2028).
const std::wstring kBytes = L"it's \"q\" \\ back\r\nslash \xE2\x80\xA8 </script><script>x()</script> \xC3\xA9";
const std::wstring kHostile = kBytes + L" \u2028";

TEST_F(PageMessagesWindowTest, EveryMessageReachesThePageByteForByte) {
    const std::vector<std::wstring> messages = {
        SaveStateResultMessage(false, kBytes),
        SaveStateResultMessage(true, kHostile),
        InitMessage(L"linux", L"0f8fad5b-d9cb-469f-a165-70867728950e", kHostile, L"vortelune"),
        UserServiceMessage(L"platformToken", L"unsupported", L"failure",
                           {{L"reason", kHostile}, {L"it's", L"</script>"}}),
        GameStatusMessage(L"gameReady", L"s-1", L"server=1.2.3.4&x='a b'\r\n", L"r", L"d"),
        ErrorMessage(L"E1", kBytes, L"\\"),
        OSButtonMessage(L"back"),
        StoreCatalogueMessage({{kHostile, L"sku'1", L"d\\", L"1,99 EUR", L"EUR", SUBSCRIPTION_TERM_ANNUAL}}, L""),
        StoreCustomerInfoMessage(kHostile, L"</script>"),
        PaymentResultMessage(L"7", L"subscribed", L"{\"path\":\"C:\\\\games\\\\\",\"q\":\"'\"}", L"sku"),
        // Raw CR and LF between the tokens, U+2028 bytes inside a string.
        ConnectionTestResultsMessage(L"{\r\n \"note\" : \"it's </script> \xE2\x80\xA8\" ,\r\n\"n\": [1, 2]\r\n}"),
        KeyboardEventMessage(L"ArrowUp"),
        ChallengeEndMessage(true),
        BandwidthMeasureResultsMessage(4096, 33, true),
        ControllerAssignmentMessage({{L"INPUT_FORM_KEYBOARD", L"INPUT_FORM_GAMEPAD_0"}, {}}),
        PushServiceDetailsMessage("none", "unsupported", "", "unsupported"),
        WebviewShownMessage(),
        WebviewHiddenMessage(),
        ControllersStatusMessage(false),
    };
    for (const std::wstring& message : messages)
        ASSERT_TRUE(SendJsonToPage(webView, message)) << toString(message);
    const size_t n = messages.size();
    ASSERT_TRUE(until([&] { return echoes().size() == n + 1 && posted("parsed").size() == n + 1; }))
        << echoes().size() << " of " << n + 1 << " messages arrived";

    const std::map<int, std::string> echoed = echoes();
    const std::map<int, std::string> parsed = posted("parsed");
    for (size_t i = 0; i < n; ++i) {
        const std::string sent = toString(messages[i]);
        const int at = static_cast<int>(i + 1);
        EXPECT_EQ(echoed.at(at), sent) << "message " << at << ": arrived " << echopage::Visible(echoed.at(at))
                                       << "\nsent    " << echopage::Visible(sent);
        const nlohmann::json pageValue = nlohmann::json::parse(parsed.at(at), nullptr, false);
        EXPECT_FALSE(pageValue.is_discarded()) << "message " << at << ": the page said " << parsed.at(at);
        EXPECT_EQ(pageValue, nlohmann::json::parse(sent)) << "message " << at << ": the page's parse differs";
    }
    // What the page's parser made of the escapes.
    const nlohmann::json save = nlohmann::json::parse(parsed.at(1));
    EXPECT_EQ(save["message"], "it's \"q\" \\ back\r\nslash \xE2\x80\xA8 </script><script>x()</script> \xC3\xA9");
    const nlohmann::json init = nlohmann::json::parse(parsed.at(3));
    EXPECT_EQ(init["clientRunID"].get<std::string>().substr(0, 9), "it's \"q\" ");
}

TEST_F(PageMessagesWindowTest, InvalidTextsNeverReachThePage) {
    vltest::LogCapture log;
    const std::wstring invalid[] = {
        L"{\"type\": \"x\"",
        L"null",
        L"",
        L"messageFromNative('x'); alert(1)",
        L"{\"a\":\"\xFF\"}",
        L"{\"type\": \"x\", \"v\": \"\u2028\"}",
    };
    for (const std::wstring& text : invalid)
        EXPECT_FALSE(SendJsonToPage(webView, text)) << toString(text);
    EXPECT_EQ(log.Count("Json parse error"), std::size(invalid)) << log.Dump();
    // A valid message after them is the page's next one: none of the
    // invalid texts got through.
    ASSERT_TRUE(SendJsonToPage(webView, WebviewShownMessage()));
    ASSERT_TRUE(until([&] { return echoes().size() == 2; }));
    EXPECT_EQ(echoes().at(1), "{\"type\": \"webviewShown\"}");
    // Nothing else comes later.
    until([] { return false; }, 500);
    EXPECT_EQ(echoes().size(), 2u);
}

} // namespace
