// The scene's senders on the real main scene: its start page is the echo
// page served by the python HTTP peer on 127.0.0.1, and every message the
// scene sends must arrive there with the scene's own values, exactly; the
// static senders without a scene, and messages before the web view exists,
// are logged and dropped.

#include "EchoSceneTest.h"

#include "app/scene/NativeUIMetrics.h"
#include "kite/ui/WebView.h"
#include "osa/OSAStrings.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;

// Adds one check to the base fixture's start: the first text back from the page must be the web
// view's own setPlatform message. With that pinned at number 0, the n-th message a test sends is
// expected back as number n.
class SceneMessagesTest : public echopage::EchoSceneTest {
protected:
    SceneMessagesTest() : echopage::EchoSceneTest("vl-echo-pages") {}

    // The scene with its page loaded: the web view's setPlatform (number 0)
    // has come back. What the scene sent before that is lost, as on a real
    // start.
    void startWithPage() {
        // A failed ASSERT in the base's start returns only from that function, so the fatal flag
        // has to be looked at here before the echoes are read.
        echopage::EchoSceneTest::startWithPage();
        if (HasFatalFailure())
            return;
        // Number 0 missing from the map would read as an empty string here, which fails the
        // comparison instead of throwing.
        ASSERT_EQ(echoes()[0], echopage::kSetPlatform);
    }
};

// Runs a table of senders against the loaded page and compares each echo with the text expected at
// the same place in the table. Afterwards the log is checked too: it may name a message and its
// fields, but must not hold the values.
TEST_F(SceneMessagesTest, EverySenderReachesThePageWithTheScenesValues) {
    // The ASSERTs inside startWithPage end only that call, hence the check after it; without it
    // the test would go on with a scene that may not be there.
    startWithPage();
    if (HasFatalFailure())
        return;
    // Both ids are read from the running scene, so the expected texts below carry whatever ids
    // this run has.
    const std::string device = scene->deviceGuid.str();
    const std::string run = scene->clientRunGuid.str();
    scene->sessionId = "sess 1";
    scene->sessionURL = L"server=127.0.0.1&port=9000";

    // One call and the text it must put on the page. An expected text that does not end in } is
    // only the beginning of the message.
    struct Sent {
        std::function<void()> send;
        std::string expected;
    };
    // Order matters: entry i is compared with page message i + 1. The expected strings are built
    // now, while the lambdas hold references and run later, one after another, so an entry that
    // changes the scene affects those after it. Of the two store results that end as
    // process_error, the one with an empty request id must leave the requestid field out
    // altogether.
    const std::vector<Sent> sent = {
        {[&] { scene->SendDeviceInfo(); },
         "{\"type\": \"init\",\"os\": \"osx\",\"platform\": \"linux\",\"deviceID\": \"" + device +
             "\",\"clientRunID\": \"" + run +
             "\",\"version\": \"2.1.1025.0\",\"store\": \"vortelune\",\"uiController\": \"keyboardEvent\"}"},
        {[&] { scene->SendControllersStatus(true); }, R"({"type": "controllersStatus","status": "grabbed"})"},
        {[&] { scene->SendControllersStatus(false); }, R"({"type": "controllersStatus","status": "released"})"},
        {[&] { scene->SendControllerConfig(); }, R"({"type": "controllerAssignment", "players": []})"},
        {[&] { scene->SendWebviewHidden(); }, R"({"type": "webviewHidden"})"},
        {[&] { scene->SendWebviewShown(); }, R"({"type": "webviewShown"})"},
        {[&] { scene->sendBackPressed(); }, R"({"type": "osButton","button": "back"})"},
        {[&] { scene->sendGameReadyToWebview(); },
         "{\"type\": \"gameReady\",\"sessionId\": \"sess%201\",\"configUrl\": "
         "\"server%3D127.0.0.1%26port%3D9000\",\"clientRunId\": \"" +
             run + "\",\"deviceId\": \"" + device + "\"}"},
        {[&] { scene->sendGameRunning(); }, "{\"type\": \"gameRunning\",\"sessionId\": \"sess%201\","},
        {[&] { scene->sendGamePaused(); }, "{\"type\": \"gamePaused\",\"sessionId\": \"sess%201\","},
        {[&] { scene->sendGameFinished(); }, "{\"type\": \"gameFinished\",\"sessionId\": \"sess%201\","},
        {[&] { scene->sendErrorMessageToWebview(L"E7", L"No server", L"x=1"); },
         R"({  "type": "error", "code": "E7", "message": "No%20server", "debugInfo": "x%3D1"})"},
        {[&] { VorteluneScene::SendPushStatus("none", "unsupported", "", "unsupported"); },
         R"({"type": "pushServiceDetails", "service": "none", "status": "unsupported", "id": "", "error": "unsupported"})"},
        {[&] { VorteluneScene::ProcessStoreResult(L"42", static_cast<StoreResult>(7), L"", L""); },
         R"({"type": "paymentResult" ,"requestid": "42" ,"result": "process_error"})"},
        {[&] { VorteluneScene::ProcessStoreResult(L"", STORE_RESULT_PROCESS_ERROR, L"", L""); },
         R"({"type": "paymentResult" ,"result": "process_error"})"},
        {[&] { VorteluneScene::ProcessStoreCatalogue({}, L""); },
         R"({"type": "storeCatalogue", "error":"No subscription items provided"})"},
        {[&] { VorteluneScene::ProcessStoreCustomerInfo(L"", L"WebsiteStoreManager: Customer info not available"); },
         R"({"type": "storeCustomerInfo", "id": "", "error": "WebsiteStoreManager: Customer info not available"})"},
        {[&] {
             // The details map becomes a nested JSON object, here with the single pair reason and
             // unsupported.
             VorteluneScene::SendUserServiceMessage(L"platformLogin", L"unsupported", L"failure",
                                                    {{L"reason", L"unsupported"}});
         },
         R"({ "type":"platformLogin", "service":"unsupported", "status":"failure", "details": {"reason" : "unsupported" } })"},
        {[&] { scene->SendUIControllerMessage(L"ArrowLeft"); },
         R"({"type":"onKeyboardEvent","keyboardKey":"ArrowLeft"})"},
        {[&] { scene->SendUIEndChallengeMessage(false); }, R"({"type":"challengeEnd","score" : "false"})"},
        {[&] {
             scene->storeName = L"test \"store\"";
             scene->SendDeviceInfo();
         },
         "{\"type\": \"init\",\"os\": \"osx\",\"platform\": \"linux\",\"deviceID\": \"" + device +
             "\",\"clientRunID\": \"" + run +
             "\",\"version\": \"2.1.1025.0\",\"store\": \"test \\u0022store\\u0022\",\"uiController\": "
             "\"keyboardEvent\"}"},
    };
    // Drops the start-up lines, so the log checks at the end see only what these sends wrote.
    log.Clear();
    // All the sends go out back to back, with no frame run by the test between them; the frames
    // run below bring the echoes in.
    for (const Sent& s : sent)
        s.send();
    // The extra one is setPlatform, number 0. A lost message keeps the count short, so the wait
    // runs out and the test stops before the table is compared.
    ASSERT_TRUE(RunFramesUntil([&] { return echoes().size() == sent.size() + 1; }, 15000))
        << echoes().size() - 1 << " of " << sent.size() << " messages arrived";
    // One copy serves the whole comparison, so every entry is checked against the same set of
    // echoes.
    const std::map<int, std::string> echoed = echoes();
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string& got = echoed.at(static_cast<int>(i + 1));
        const std::string& want = sent[i].expected;
        // The three later game-status messages are checked by their start.
        const bool whole = want.back() == '}';
        // The gameRunning, gamePaused and gameFinished texts end in a comma, so the echo is cut to
        // their length first; the others must match to the last character.
        EXPECT_EQ(whole ? got : got.substr(0, want.size()), want) << "message " << i + 1;
    }
    // The 7 comes from the entry with request id 42: a number outside the known results is logged
    // and goes to the page as process_error.
    EXPECT_TRUE(log.Contains("ProcessStoreResult: Unrecognised return result '7'")) << log.Dump();
    // For these messages the log shows the type and the names of the fields, not what the fields
    // held.
    EXPECT_TRUE(log.Contains("Platform login message: 'platformLogin {service, status, details}'")) << log.Dump();
    EXPECT_TRUE(log.Contains("Message to webview: 'gameReady {sessionId, configUrl, clientRunId, deviceId}'"));
    // The session values are looked for in their encoded form, as they stand in the messages sent;
    // the two ids look the same either way.
    for (const std::string& value : {device, run, std::string("sess%201"), std::string("127.0.0.1%26port")})
        EXPECT_FALSE(log.Contains(value)) << value << " logged\n" << log.Dump();
    EXPECT_FALSE(log.Contains("ArrowLeft")) << "key presses are not logged";
}

// The command needs a scene but no loaded page: its effect is read back through the free metrics
// functions.
TEST_F(SceneMessagesTest, FakeNativeUICommandGoesToTheMetrics) {
    ASSERT_NE(makeScene(), nullptr);
    scene->SetFakeNativeUIParameters(L"vortelune://fakeNativeUI?width=1280&height=720&dpi=160");
    EXPECT_TRUE(log.Contains("Faking UI to 1280 x 720, 160 dpi, touch")) << log.Dump();
    // The command says nothing of touch; a dpi above 0 turns it on.
    EXPECT_TRUE(NativeUISupportsTouch());
    // 720 / 135 is 5.33, truncated to 5.
    EXPECT_EQ(GetNativeUIBorder(kite2d::Size(1280, 720)), 5);
    scene->SetFakeNativeUIParameters(L"vortelune://fakeNativeUI?width=0&height=720");
    EXPECT_TRUE(log.Contains("Provided dimensions are invalid - not set.")) << log.Dump();
    // The refused command carried no dpi, which would have read as 0 had it been installed, so 160
    // shows that the earlier screen is still in force.
    EXPECT_EQ(GetNativeUIDPI(), 160) << "the refused command changed nothing";
}

// The two drop paths leave different traces: a valid message is logged and then missed for want of
// a view, while broken JSON stops at the parser.
TEST_F(SceneMessagesTest, BeforeTheWebViewExistsAMessageIsLoggedAndMissed) {
    // The scene made but not yet run: its web view comes with the first
    // frame's queued start-up.
    scene = VorteluneScene::createScene();
    ASSERT_NE(scene, nullptr);
    // The precondition of the test: with a view in place the message would be sent, not missed.
    ASSERT_EQ(scene->webView, nullptr);
    log.Clear();
    scene->SendWebviewHidden();
    EXPECT_TRUE(log.Contains("Message to webview: 'webviewHidden'")) << log.Dump();
    EXPECT_TRUE(log.Contains("jsonToWebview - No webview available. Message will be missed")) << log.Dump();
    // The closing brace is missing, so the text does not parse.
    scene->jsonToWebview(L"{\"type\": \"broken\"");
    EXPECT_TRUE(log.Contains("Json parse error '")) << log.Dump();
    // The one count belongs to SendWebviewHidden above. A second would mean that the view was
    // looked for before the text was parsed.
    EXPECT_EQ(log.Count("No webview available"), 1u) << "invalid JSON is dropped before the view is looked for";
}

TEST_F(SceneMessagesTest, WithoutASceneTheStaticSendersSendNothing) {
    // A scene left over from an earlier test would take the messages and make the checks below
    // meaningless.
    ASSERT_EQ(VorteluneScene::getVorteluneScene(), nullptr);
    VorteluneScene::SendPushStatus("none", "unsupported", "", "unsupported");
    // The request ids are the page's values.
    VorteluneScene::ProcessStoreResult(L"purchase-42", static_cast<StoreResult>(9), L"", L"");
    // A result with a known name keeps it in the log, whereas the unknown 9 above is reported as
    // process_error.
    VorteluneScene::ProcessStoreResult(L"purchase-43", STORE_RESULT_ABANDONED, L"", L"");
    VorteluneScene::ProcessStoreCatalogue({}, L"");
    VorteluneScene::ProcessStoreCustomerInfo(L"", L"e");
    VorteluneScene::SendUserServiceMessage(L"platformToken", L"unsupported", L"failure", {});
    EXPECT_TRUE(log.Contains("ProcessStoreResult: Unrecognised return result '9'")) << log.Dump();
    EXPECT_TRUE(log.Contains("Could not process store result 'process_error' (requestid) because the scene has gone "
                             "away"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("Could not process store result 'abandoned' (requestid) because the scene has gone away"))
        << log.Dump();
    // The common beginning of both request ids, so one check covers the two; the log has the word
    // requestid in place of the value.
    EXPECT_FALSE(log.Contains("purchase-4")) << log.Dump();
    // These three lines are what a send leaves in the log when a scene exists, with or without a
    // web view. None may appear, so the senders must stop before they reach that step.
    EXPECT_FALSE(log.Contains("Message to webview")) << log.Dump();
    EXPECT_FALSE(log.Contains("No webview available")) << log.Dump();
    EXPECT_FALSE(log.Contains("Platform login message")) << log.Dump();
}

} // namespace
