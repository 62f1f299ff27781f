// The page's command texts through the scene's dispatch: the callback and
// refusal lines (names, never values), the control and endgame handlers,
// and the small handlers' lines and messages.

#include "StatesTestSupport.h"

namespace {

using scenetest::SceneTest;
using statestest::SessionTest;

TEST_F(SceneTest, WithoutASceneEveryCommandIsRefusedAndLogMessageGetsNoCallbackLine) {
    VorteluneScene::RunPageCommand("vortelune://logMessage?level=INFO&message=hello%20page");
    EXPECT_FALSE(log.Contains("Callback")) << log.Dump();
    EXPECT_TRUE(log.Contains("Attempt to call webview callback with no scene! : 'vortelune://logMessage?{level, "
                             "message}'"))
        << log.Dump();
    VorteluneScene::RunPageCommand("vortelune://server?user=alice&session=secret1");
    EXPECT_TRUE(log.Contains("Callback: 'vortelune://server?{user, session}'")) << log.Dump();
    EXPECT_FALSE(log.Contains("alice"));
    EXPECT_FALSE(log.Contains("secret1"));
}

TEST_F(SessionTest, CallbackLinesNameTheCommandAndRedactTokens) {
    VorteluneScene::RunPageCommand(
        "vortelune://configureLogging?url=https%3A%2F%2Fhub&sas=SharedAccessSignature%20sr%3Dx%26sig%3DSECRETSIG");
    EXPECT_TRUE(log.Contains("Callback (Redacted) 'vortelune://configureLogging?{...'")) << log.Dump();
    EXPECT_FALSE(log.Contains("SECRETSIG"));
    VorteluneScene::RunPageCommand("vortelune://StartGame?x=VALUE1");
    EXPECT_TRUE(log.Contains("Unrecognised vortelune command: 'vortelune://StartGame?{x}'")) << log.Dump();
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
}

TEST_F(SessionTest, NoLineOfAnyCommandHoldsAParameterValue) {
    const char* const commands[] = {
        "vortelune://setStoredValue?name=VALUEA&value=VALUEB",
        "vortelune://payment?payment=VALUEA&id=VALUEB",
        "vortelune://openURL?openURL=https%3A%2F%2FVALUEA",
        "vortelune://saveState?slot=VALUEA&region=VALUEB",
        "vortelune://control?control=VALUEA",
        "vortelune://control?x=VALUEB",
        "vortelune://noSuchThing?token=VALUEA",
        "vortelune://kochavaJSON?eventName=VALUEA&json=%7B%22VALUEB%22%3A1%7D",
        "vortelune://getStoreCustomerInfo?token=VALUEA&user=VALUEB",
        "vortelune://platformToken?service=VALUEA",
        "vortelune://updateUserDetails?avatar=VALUEA",
        "vortelune://bandwidthMeasure?url=VALUEA&cancel=VALUEB",
    };
    for (const char* command : commands)
        VorteluneScene::RunPageCommand(command);
    // The stored-value and openURL handlers' own lines name what they store
    // and open (a secret-named key's value never: tests/app/storage).
    const char* const handlerLines[] = {"Setting Stored Value '", "opening URL '", "openURL: "};
    for (const std::string& line : log.Messages()) {
        bool handlerLine = false;
        for (const char* start : handlerLines)
            handlerLine = handlerLine || line.rfind(start, 0) == 0;
        if (handlerLine)
            continue;
        EXPECT_EQ(line.find("VALUEA"), std::string::npos) << line;
        EXPECT_EQ(line.find("VALUEB"), std::string::npos) << line;
    }
    EXPECT_EQ(log.Count("Callback: 'vortelune://"), sizeof commands / sizeof commands[0]);
}

TEST_F(SessionTest, ControlChangesTheInputMapOfARunningSession) {
    // The decoded map reaches the client.
    VorteluneScene::RunPageCommand("vortelune://control?control=%7B%22player%22%3A0%7D&other=1");
    EXPECT_EQ(client.Calls(), "ResetInputMapper:{\"player\":0}");
    EXPECT_TRUE(log.Contains("Changing input map to : '"));

    // No control parameter: nothing changes.
    client.ClearCalls();
    VorteluneScene::RunPageCommand("vortelune://control?mapping=abc");
    EXPECT_EQ(client.Calls(), "");
    EXPECT_TRUE(log.Contains("Could not find 'control' member in input map 'vortelune://control?{mapping}'"))
        << log.Dump();

    // No native client yet.
    scene->sessionClientForTests = nullptr;
    VorteluneScene::RunPageCommand("vortelune://control?control=%7B%7D");
    EXPECT_TRUE(log.Contains("Trying to change input map before we have a native client"));
}

TEST_F(SessionTest, EndgameStopsOnlyARunningSession) {
    const char* const forms[] = {"vortelune://endgame", "vortelune://endGame"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        log.Clear();
        putInState(VorteluneScene::NOT_RUNNING);
        VorteluneScene::RunPageCommand(form);
        EXPECT_TRUE(log.Contains("Trying to end game when it's not actually running.")) << log.Dump();

        log.Clear();
        putInState(VorteluneScene::STARTED_RUNNING);
        VorteluneScene::RunPageCommand(form);
        EXPECT_FALSE(log.Contains("Trying to end game")) << log.Dump();
    }
    log.Clear();
    scene->sessionClientForTests = nullptr;
    VorteluneScene::RunPageCommand("vortelune://endgame");
    EXPECT_TRUE(log.Contains("Trying to end game when we don't have a native session - safe to do this, but thought "
                             "you'd like to know."));
}

TEST_F(SessionTest, SmallHandlersLogAndAnswer) {
    struct Case {
        const char* command;
        const char* line; // "" for none
        const char* messages;
    };
    const Case cases[] = {
        {"vortelune://testgame", "Cannot run test game in live build", ""},
        {"vortelune://testGame", "Cannot run test game in live build", ""},
        {"vortelune://clearCache", "ClearCache: Only implemented on windows at the momemnt", ""},
        {"vortelune://clearLoginCredentials", "User logout noted. Don't need to do anything now, but might one day.",
         ""},
        {"vortelune://screenCaptureDisable", "Disabling screen capture requested, but not supported on this platform",
         ""},
        {"vortelune://getPushServiceID", "You can't enable device notifications on non-Android platforms",
         "pushServiceDetails"},
        {"vortelune://unregisterPushServiceID", "Resetting push notifications not yet supported", "pushServiceDetails"},
        {"vortelune://deviceInfo", "", "init"},
        {"vortelune://grabControllers", "", "controllersStatus"},
        {"vortelune://releaseControllers", "", "controllersStatus"},
        {"vortelune://needKeyboardFocus", "", ""},
        {"vortelune://atlogin", "", ""},
        {"vortelune://screenCaptureEnable", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        log.Clear();
        seenLines = 0;
        VorteluneScene::RunPageCommand(c.command);
        if (*c.line)
            EXPECT_TRUE(log.Contains(c.line)) << log.Dump();
        EXPECT_FALSE(log.Contains("Unrecognised vortelune command"));
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(SessionTest, StartAndPauseCommandsDriveTheStates) {
    putInState(VorteluneScene::READY_TO_START);
    VorteluneScene::RunPageCommand("vortelune://startGame");
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_START_PRESSED);
    putInState(VorteluneScene::STARTED_RUNNING);
    VorteluneScene::RunPageCommand("vortelune://simulatePause");
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_PAUSED);
    VorteluneScene::RunPageCommand("vortelune://startgame");
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING);
    EXPECT_EQ(messages(), "gameRunning,gamePaused,gameReady,gameRunning");
}

} // namespace
