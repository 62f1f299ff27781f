// A game session's set-up and teardown: the session request's options, the
// native client's creation, the game view built around it (picture, input,
// overlays) with the web view hidden, and everything of the session taken
// down again when it ends. Kite thread throughout; the heavy parts run as
// queued kite-thread tasks.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualJoystick.h"
#include "app/overlays/VirtualKeyboardSprites.h"
#include "app/scene/NativeUIMetrics.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListener.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/Text.h"
#include "kite/ui/WebView.h"

#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "client/services/MetricsRecords.h"
#include "client/services/QVLogNetworkDestination.h"
#include "client/settings/LocalSettings.h"
#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "osa/OSAStrings.h"

#include <memory>

using VorteluneConnection::NativeFrameGeometry;
using VorteluneConnection::NativeVN;

namespace {

// Takes a session from request to teardown in several queued steps. CreateGameView reads the
// options, makes the native client and queues BuildGameView, which builds the view and publishes
// the client in nativeSession near its end; hideWebview queues the switch from page to game.
// stopGameSession brings the page back and queues TearDownGameSession, which deletes the client
// and what surrounds it, then runs the commands that waited. The state, setupQueued,
// teardownQueued and the client pointer decide whether a request starts, waits or is refused;
// nativeLock guards that pointer.
const wchar_t* const kScheme = L"vortelune://";
const char* const kNoInputTimeoutKey = "noInputTimeout";
const char* const kDisconnectPicture = "testcard.png";

// Handed out by reference so that the test setter can assign to it. It starts empty, and while it
// is empty CreateGameView makes a NativeVN itself.
VorteluneScene::NativeClientFactory& nativeClientFactory() {
    static VorteluneScene::NativeClientFactory factory; // kite thread
    return factory;
}

} // namespace

void VorteluneScene::SetNativeClientFactoryForTests(NativeClientFactory factory) {
    nativeClientFactory() = std::move(factory);
}

// ---- small helpers

std::wstring VorteluneScene::SessionCommandName(const std::wstring& request) {
    std::wstring command = WstringBeginsWith(request, kScheme) ? request.substr(std::wcslen(kScheme)) : request;
    return command.substr(0, command.find_first_of(L"=&"));
}

// The table is indexed by the state's number, so its order must follow the enum, and
// CHALLENGE_COMPLETE must stay the last entry or the bound below has to change with it. A number
// outside the table gives UNKNOWN.
const char* VorteluneScene::StateName(int value) {
    static const char* const names[] = {
        "NOT_RUNNING",           "CONNECTED_PRE_AUDIO",   "READY_TO_START",  "SHOWING_INTRO_ANIM_COUNT",
        "SHOWING_INTRO_ANIM_GO", "STARTED_START_PRESSED", "STARTED_RUNNING", "STARTED_PAUSED",
        "CHALLENGE_COMPLETE"};
    return value >= 0 && value <= CHALLENGE_COMPLETE ? names[value] : "UNKNOWN";
}

// Swaps the first and third byte of each pixel in place; green and alpha stay. A 2 x 1 picture
// must be exactly 8 bytes, and bytes 0 and 2, then 4 and 6, change places. The checks come before
// the first write, so a refused picture is unchanged. The sizes are widened before they are
// multiplied, which keeps the product from overflowing an int.
bool VorteluneScene::SwapRedAndBlue(unsigned char* pixels, size_t length, int width, int height, int bitsPerPixel) {
    if (pixels == nullptr || width <= 0 || height <= 0 || bitsPerPixel != 32 ||
        length != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    for (size_t i = 0; i < length; i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    return true;
}

// ---- the request

void VorteluneScene::CreateGameView(const std::wstring& request) {
    // A queued teardown ends whatever session there is: the request is
    // judged once it has run, as if it had come after it.
    if (teardownQueued) {
        // The request is copied into the command because it runs after this call has returned,
        // from RunDeferredSessionCommands. That run enters CreateGameView again from the top, with
        // all its checks.
        if (DeferSessionCommand("session request", [this, request] { CreateGameView(request); }))
            return;
        // The waiting list is full. The stopGameSession call inside finds the teardown queued
        // already and only logs, so what remains is the error for the page and the state.
        reportErrorAndAbort(SESSION_ERROR_REQUEST_WHILE_RUNNING, L"Session request failed",
                            L"Session requested while waiting for existing session");
        return;
    }
    // 1., 2. A session runs, or starts (its set-up queued, its client not yet
    // published), or its client outlived it. The URLs carry the session's
    // tokens: the line names the commands.
    bool clientExists = false;
    {
        // The scope covers just the pointer test. It has to be released before
        // reportErrorAndAbort, whose stopGameSession takes the read side itself.
        WORMCritSectScopeRead hold(nativeLock);
        clientExists = nativeSession != nullptr;
    }
    if (state != NOT_RUNNING || setupQueued || clientExists) {
        QVLogLine(ERROR,
                  "Request to connect to a session - but we are already running/waiting for one: %d (%s) / '%s'. "
                  "This request will be ignored. ('%s')",
                  static_cast<int>(state), StateName(state), toString(SessionCommandName(sessionURL)).c_str(),
                  toString(SessionCommandName(request)).c_str());
        reportErrorAndAbort(SESSION_ERROR_REQUEST_WHILE_RUNNING, L"Session request failed",
                            L"Session requested while waiting for existing session");
        return;
    }
    // 3.
    sessionURL = WstringBeginsWith(request, kScheme) ? request.substr(std::wcslen(kScheme)) : request;
    // 4.
    const kite2d::Size ui = GetNativeUISize();
    // These start afresh for each session, so nothing carries over from the one before.
    // autostartDisabled gets its value from waitForStart further down.
    autostartDisabled = false;
    pointerCaptured = false;
    pointerEnabled = false;
    firstCapture = true;

    // 5.
    auto option = [&request](const wchar_t* name) { return decodeURL(NativeVN::GetURLOption(request, name)); };
    const std::wstring inputMap = option(L"control");
    const std::wstring layout = option(L"gameProfile");
    const bool waitForStart = !option(L"waitForStart").empty();
    // Each metrics option has a second name that is read when the first is empty: with
    // diagnostics=false and no metrics option, the value is false.
    std::wstring metrics = option(L"metrics");
    if (metrics.empty())
        metrics = option(L"diagnostics");
    std::wstring format = option(L"metricsFormat");
    if (format.empty())
        format = option(L"diagnosticsFormat");
    // Without the option the member keeps the format it had. The format is settled before the
    // address because the default address depends on it.
    if (!format.empty())
        metricsOutputFormat = metricsFormat(toString(format).c_str());
    std::wstring address = option(L"metricsURL");
    if (address.empty())
        address = option(L"diagnosticsURL");
    // The request's address comes first, then the one already held, and the default for the format
    // fills in only when both are empty.
    if (!address.empty())
        metricsURL = toString(address);
    else if (metricsURL.empty())
        metricsURL = getDefaultMetricsURL(metricsOutputFormat);
    stateTime = OSA_ReadMillisecondTimer();

    const std::wstring style = option(L"challengeStyle");
    if (style == L"intro") {
        gameStyle = GAME_STYLE_INTRO;
    } else if (style == L"challenge") {
        QVLogLine(ERROR, "CreateGameView: non-compliant challengeStyle parameter 'challenge' should be 'intro'");
        gameStyle = GAME_STYLE_INTRO;
    } else if (style == L"tournament") {
        gameStyle = GAME_STYLE_TOURNAMENT;
    } else if (style == L"test") {
        gameStyle = GAME_STYLE_TEST;
    } else {
        // The page's value stays out of the log, as every request value does.
        if (!style.empty())
            QVLogLine(ERROR, "CreateGameView: invalid challengeStyle parameter (%zu characters): no game style",
                      style.size());
        gameStyle = GAME_STYLE_NONE;
    }

    // 6.
    std::wstring url = request;
    // Only the client's copy of the URL gets this option; BuildGameView is given the request as it
    // came.
    if (gameStyle == GAME_STYLE_TEST)
        url += L"&noaudio=true";
    autostartDisabled = waitForStart;
    // Comes after the metricsFormat option and overrides it, and has to stand before the settings
    // are published below.
    if (metrics == L"false")
        metricsOutputFormat = METRICS_FORMAT_NONE;
    FreeConnectionTest(); // one left by a test that ended before any game event
    PublishMetricsSettings();

    // 7.
    const float fps = MonitorFPS();
    std::unique_ptr<NativeVN> native;
    // The factory returns a bare pointer, which the unique_ptr owns at once. It may be null; step
    // 9 turns that into an engine error.
    if (nativeClientFactory())
        native.reset(nativeClientFactory()(url, inputMap, gameStyle, platformController, fps, KEYBOARD_TYPE_ANSI,
                                           &metricsEvent));
    else
        native = std::make_unique<NativeVN>(url, inputMap, gameStyle, platformController, fps, KEYBOARD_TYPE_ANSI,
                                            &metricsEvent);
    // 8.
    lastMouseTime = OSA_ReadMillisecondTimer();
    // 9.
    if (native == nullptr || native->HaveError()) {
        // Code and message are copied out first, since the reset below frees the client they come
        // from.
        const std::wstring code = native ? native->GetErrorCode() : VorteluneConnection::NATIVE_ERROR_ENGINE;
        const std::wstring message = native ? native->GetError() : L"The native client could not be made";
        native.reset();
        reportErrorAndAbort(code, message, request);
        return;
    }
    // 10.
    native->GetSessionInfo(server, sessionId, gameId, userId, requestId);
    // The log is optional. Teardown empties the user and session fields again but leaves the game
    // and request ids.
    if (eventHubLog != nullptr) {
        eventHubLog->SetUserId(userId);
        eventHubLog->SetSessionId(server); // the records' session field names the server
        eventHubLog->SetGameId(gameId);
        eventHubLog->SetRequestId(requestId);
    }
    // 11.
    frameInvalidTimerRunning = false;
    // Set before the set-up task is queued, so a second request arriving in between fails the
    // state test at the top.
    setGameReadyState(CONNECTED_PRE_AUDIO);
    // 12.
    const std::wstring noVblank = option(L"noVblank");
    // A missing option counts as true and gives interval 0. Any other text, such as false, gives
    // 1.
    SetSwapInterval(noVblank.empty() || noVblank == L"true" ? 0 : 1);

    // 13. Until it publishes the client the task owns it; a task the queue
    // drops unrun frees it.
    auto owned = std::make_shared<std::unique_ptr<NativeVN>>(std::move(native));
    // The task holds the scene's life weakly, so waiting in the queue does not prolong it. The
    // client sits in a shared holder because a lambda that captures a unique_ptr could not be
    // copied.
    const std::weak_ptr<void> alive = lifeToken();
    // Request, size and layout are captured by value, as this function has returned by the time
    // the task runs.
    setupQueued = PerformFunctionInKiteThread([this, alive, owned, request, ui, layout] {
        if (!isStillTheScene(alive))
            return;
        setupQueued = false;
        BuildGameView(*owned, request, ui, layout);
    });
    // No task will build the view, and the client is freed when the last holder of it goes. The
    // state is put back, or every later request would be refused as coming during a session.
    if (!setupQueued) {
        QVLogLine(ERROR, "CreateGameView: the game view could not be queued; the session is dropped");
        setGameReadyState(NOT_RUNNING);
    }
}

bool VorteluneScene::DeferSessionCommand(const char* what, std::function<void()> command) {
    // False means the command was not taken, and the caller has to answer the page itself. The
    // name in what serves the log lines only.
    if (deferredSessionCommands.size() >= kMaxDeferredSessionCommands) {
        QVLogLine(ERROR, "The session's teardown is queued and %zu commands wait for it already; this %s is refused.",
                  deferredSessionCommands.size(), what);
        return false;
    }
    QVLogLine(IMPORTANT, "The session's teardown is queued: this %s waits for it.", what);
    deferredSessionCommands.push_back(std::move(command));
    return true;
}

void VorteluneScene::RunDeferredSessionCommands() {
    // One that stops a session queues its teardown: the rest wait for that.
    while (!teardownQueued && !deferredSessionCommands.empty()) {
        // Taken off the queue before it runs, because it may queue a teardown or add commands.
        // With a stop and then a request waiting, the stop ends the loop and the request stays for
        // the next teardown.
        const std::function<void()> command = std::move(deferredSessionCommands.front());
        deferredSessionCommands.pop_front();
        command();
    }
}

// The page is brought back first so that it is there for the error message. The state changes at
// once, although the teardown is still queued; until that has run, teardownQueued makes new
// requests wait. This also works with no session, since the teardown tests what exists. debugInfo
// goes to the page but not into the log.
void VorteluneScene::reportErrorAndAbort(const std::wstring& code, const std::wstring& message,
                                         const std::wstring& debugInfo) {
    QVLogLine(ERROR, "Could not start game: Code: '%s', Message: '%s'", toString(code).c_str(),
              toString(message).c_str());
    stopGameSession();
    sendErrorMessageToWebview(code, message, debugInfo);
    setGameReadyState(NOT_RUNNING);
}

// ---- the game view

void VorteluneScene::BuildGameView(std::unique_ptr<NativeVN>& native, const std::wstring& request,
                                   const kite2d::Size& ui, const std::wstring& layout) {
    if (!native)
        return;
    auto option = [&request](const wchar_t* name) { return decodeURL(NativeVN::GetURLOption(request, name)); };

    // 1. Save answers come back on an engine thread through the scene.
    native->SetSaveStatusCallback(&VorteluneScene::EngineSaveStatusCallback);

    // 2. A first picture whose buffer does not fit its size is not used:
    // the texture starts black.
    frameGeometry = native->WaitForVideoFrame(frameBuffer, VIDEO_FORMAT_RGBA);
    QVLogLine(IMPORTANT, "Video bitmap created");
    // The scene holds a reference of its own on the texture, given back here before it is replaced
    // and again in the teardown.
    if (gameTexture != nullptr)
        gameTexture->release();
    gameTexture = createTexture(frameBuffer, frameGeometry);
    if (gameTexture == nullptr)
        gameTexture = createTexture(std::vector<uint8_t>(), frameGeometry);
    uploadedFrame = 0;
    displayedFrame = 0;
    refusedFrame = 0xFFFFFFFF;

    // 3.
    QVLogLine(IMPORTANT, "Creating splash screen");
    if (gameSprite != nullptr)
        removeChild(gameSprite, true);
    // Without a texture an empty sprite stands in, so the later steps still have a node to scale
    // and show.
    gameSprite = gameTexture ? kite2d::Sprite::createWithTexture(gameTexture) : kite2d::Sprite::create();
    if (gameSprite != nullptr) {
        gameSprite->setName("GameTexture");
        ScaleGameToScreen(frameGeometry);
        addChild(gameSprite, SCREEN_LAYER_GAME, "GameTexture");
    }

    // 4.
    QVLogLine(IMPORTANT, "Enabling controls");
    initTouch();
    initController();

    // 5.
    if (!autostartDisabled)
        hideWebview();

    // 6.
    debugFontSize = ui.width > 2100 ? 36 : (ui.width > 1500 ? 24 : 14);
    if (option(L"controlEdit") == L"true")
        CreateDebugEditBoxes(option(L"control"), debugFontSize);

    // 7.
    native->touchVibrationEnabled = option(L"rumble") == L"true";

    // 8.
    showLagGraph = option(L"showLagGraph") == L"true";
    if (showLagGraph) {
        SetupLagGraphStuff();
        profiler.ToggleVisibility();
    }
    profiler.PruneOldSessions();
    recalculateDebugItemPosition(ui);

    // 9.
    delete touchButtons;
    // The result can be null, so each use of the buttons below tests the pointer first.
    touchButtons = TouchButtonManager::NewFromJSON(layout, &overlayHost, gameStyle);
    const int referenceHeight = static_cast<int>(GetUIReferenceHeight());
    int buttonOffset = 0;
    // Sets a HUD up and adds it to the HUD layer. A HUD without a root object was not made; the
    // result tells the caller, and only the tournament case logs it.
    auto showHUD = [this](NativeHUD& hud, const kite2d::Size& size) {
        hud.Setup(size);
        if (hud.GetRootObject() != nullptr)
            AddChildLayer(hud.GetRootObject(), SCREEN_LAYER_HUD, "");
        return hud.GetRootObject() != nullptr;
    };
    // The style picks the overlays: none gets the start button, tournament both HUDs, intro the
    // challenge HUD alone and test nothing. With a HUD the offset becomes one reference height,
    // which is passed on to the keyboard and back buttons added below.
    switch (gameStyle) {
    case GAME_STYLE_NONE:
        if (touchButtons != nullptr)
            touchButtons->AddStartButton(referenceHeight);
        break;
    case GAME_STYLE_TOURNAMENT:
        if (!showHUD(tournamentHUD, ui))
            QVLogLine(ERROR, "Could not show tournament HUD! Missing graphic?");
        showHUD(challengeHUD, ui);
        buttonOffset = referenceHeight;
        break;
    case GAME_STYLE_INTRO:
        showHUD(challengeHUD, ui);
        buttonOffset = referenceHeight;
        break;
    case GAME_STYLE_TEST: break;
    default: QVLogLine(ERROR, "Unrecognised game style for touch button setup"); break;
    }

    // 10.
    delete connectionIndicator;
    connectionIndicator = new ConnectionStrengthIndicator(this, SCREEN_LAYER_HUD, 4, referenceHeight);
    avatarDisplay.Recalculate(ui);
    connectionIndicator->Recalculate(ui);

    // 11., 12. The keyboard toggle and the back button (the state machine's
    // back action: pause while playing).
    if (native->IsVirtualKeyboardNeeded()) {
        if (touchButtons != nullptr)
            touchButtons->AddKeyboardButton(&VorteluneScene::KeyboardPressedCallback, buttonOffset, referenceHeight);
        delete virtualKeyboard;
        virtualKeyboard = new VirtualKeyboardSprites();
    }
    if (touchButtons != nullptr)
        touchButtons->AddBackButton(&VorteluneScene::backPressedCallback, buttonOffset, referenceHeight);

    // 13. The picture shown when the server goes, in the engine's byte
    // order (blue first): loaded and swapped once per scene.
    if (disconnectImage.getData() == nullptr) {
        // The outer test matters for the swap as well as the loading: swapping a second time would
        // put red first again. A picture that failed to load leaves the data null and is tried
        // again in the next session.
        if (disconnectImage.initWithImageFile(kDisconnectPicture) &&
            !SwapRedAndBlue(disconnectImage.getData(), static_cast<size_t>(disconnectImage.getDataLen()),
                            disconnectImage.getWidth(), disconnectImage.getHeight(), disconnectImage.getBitPerPixel()))
            QVLogLine(ERROR, "%s is not a %d x %d picture of 4 bytes a pixel; no disconnect picture",
                      kDisconnectPicture, disconnectImage.getWidth(), disconnectImage.getHeight());
    }
    // Checked again because a picture the swap refused still has its data and would otherwise be
    // handed over, now or in a later session. A 640 x 480 picture must hold 640 * 480 * 4 =
    // 1228800 bytes.
    if (disconnectImage.getData() != nullptr && disconnectImage.getBitPerPixel() == 32 &&
        static_cast<size_t>(disconnectImage.getDataLen()) ==
            static_cast<size_t>(disconnectImage.getWidth()) * disconnectImage.getHeight() * 4)
        native->setDisconnectImage(disconnectImage.getData(), disconnectImage.getWidth(), disconnectImage.getHeight());

    // 14.
    showControllerDebug = option(L"showControllerDebug") == L"true";
    if (showControllerDebug)
        controllerDebug.Setup(this);

    // 15.
    WORMCritSectScopeWrite publish(nativeLock);
    // CreateGameView tested the pointer before it queued this task, so it is tested again under
    // the write scope that sets it. Overwriting it would lose the only pointer to the other
    // client.
    if (nativeSession != nullptr) {
        QVLogLine(CRITICAL, "CreateGameView: A session has sprung into life while I was making one. This will make a "
                            "tremendous mess and should never happen, but aborting new session and leaving old "
                            "session alone");
        native.reset();
        return;
    }
    // Ownership passes from the unique_ptr to the bare member here; TearDownGameSession deletes
    // it.
    nativeSession = native.release();
    // The write scope is held to the end; nothing below reads the lock.
    nativeSession->SetNewFrameAvailableCallback(&VorteluneScene::newFrameAvailableCallback, this);
    // The client's polling thread scans the controllers from its start; in
    // this state the kite thread may be the one that does.
    handControllerScans(state);
    QVLogLine(VERY_IMPORTANT, "CreateGameView: Native game session created");
}

// ---- hiding the web view

void VorteluneScene::hideWebview() {
    // 1.
    const std::string noInputTimeout =
        settings ? settings->readSetting(kNoInputTimeoutKey, SETTING_UNENCRYPTED) : std::string();
    // Any text in the setting counts, even 0 or false; only an empty or missing one leaves the
    // timeout alone.
    if (!noInputTimeout.empty()) {
        QVLogLine(IMPORTANT, "Local setting set: Disabling the server input timeout (by sending occasional coin "
                             "inputs)");
        fakeCoin = true;
    }
    // 2. hideWebviewOnKiteThread takes the read scope itself: the lock's
    // read side is not taken twice by one thread.
    const std::weak_ptr<void> alive = lifeToken();
    // BuildGameView calls this before it has published its client. Queuing puts the check below
    // after that step; run directly, it would find no session and leave the page up.
    PerformFunctionInKiteThread([this, alive] {
        if (!isStillTheScene(alive))
            return;
        // A session stopped between its set-up and this task has shown the
        // page again and gone: the page stays.
        {
            WORMCritSectScopeRead hold(nativeLock);
            if (nativeSession == nullptr) {
                QVLogLine(WARNING, "Hide webview: the session has ended; the web view stays.");
                return;
            }
        }
        hideWebviewOnKiteThread();
        // Set here as well because the call above can return early: in the test style the page
        // stays up, but the focus still moves to the game.
        focusMode = FOCUS_MODE_GAME;
    });
}

void VorteluneScene::hideWebviewOnKiteThread() {
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::Application* application = kite2d::Application::getInstance();
    // 1. The test style keeps the page up while the game draws.
    if (gameStyle == GAME_STYLE_TEST) {
        if (application != nullptr)
            application->WebviewHideSkipped();
        if (director != nullptr)
            director->setFramesToDraw(-1);
        return;
    }
    // 2.
    if (focusMode != FOCUS_MODE_UI) {
        // A second hide request ends here, since the first has moved the focus mode on; the web
        // view is not removed twice.
        QVLogLine(WARNING, "Hide webview: Requested, but we're not showing the webview. (%d)", focusMode);
        return;
    }
    // 3.
    focusMode = FOCUS_MODE_GAME;
    if (application != nullptr)
        application->WebviewHidden();
    if (webView != nullptr) {
        webView->setFocus(false);
        RemoveChildLayer(webView, true);
        webView->setFocus(false);
    }
    // 4.
    {
        // The sound comes on and the gamepad is grabbed only after the page has left the screen.
        // The caller must not hold the lock, as this takes the read side.
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr)
            nativeSession->unmute();
        if (director != nullptr)
            director->setFramesToDraw(-1);
        GrabGamepad();
        focusMode = FOCUS_MODE_GAME;
    }
    // 5.
    LogNodeHierarchy(IMPORTANT);
    LogGeneralClientDetails();
    // Reached only when the page was really hidden; the test style and a refused request have
    // returned before this.
    SendWebviewHidden();
    // 6.
    auto* view = director ? dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView()) : nullptr;
    // The cast gives null for a view that is not a GLFW one, and the step is skipped there.
    if (view != nullptr && view->getWindow() != nullptr)
        vlglfwLockFirstResponder(view->getWindow());
}

// ---- the end of a session

void VorteluneScene::stopGameSession() {
    // The scene's destructor frees the session itself; nothing it queued
    // could run.
    if (!_lifeToken)
        return;
    // Several paths can ask for a stop, reportErrorAndAbort among them. One teardown serves them
    // all.
    if (teardownQueued) {
        QVLogLine(WARNING, "stopGameSession: the session's teardown is already queued; nothing more to do.");
        return;
    }
    // 1.
    const uint32_t t0 = OSA_ReadAccurateMillisecondTimer();
    // 2.
    showWebView();
    // 3.
    {
        // The session stops reporting frames to the scene now, ahead of the queued teardown. The
        // read scope is enough, as the pointer itself does not change.
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr)
            nativeSession->SetNewFrameAvailableCallback(nullptr, nullptr);
    }
    // 4.
    const std::weak_ptr<void> alive = lifeToken();
    // When queuing fails the flag stays false, so a later stop can try again.
    teardownQueued = PerformFunctionInKiteThread([this, alive, t0] {
        if (isStillTheScene(alive))
            TearDownGameSession(t0);
    });
}

// Also runs after a request that failed before any view was built, so each part is tested or may
// be null. t0 is the time stopGameSession began; the duration logged at the end therefore includes
// the wait in the queue.
void VorteluneScene::TearDownGameSession(uint32_t t0) {
    // Has to be cleared before RunDeferredSessionCommands at the end, whose loop does not run
    // while it is set.
    teardownQueued = false;
    FreeConnectionTest(); // the script holds the engine client that goes now
    // 1.
    for (kite2d::EventListener** listener : {&mouseListener, &touchListener}) {
        // The loop goes over the addresses of the members, so the null written at its end lands in
        // the member and the next teardown passes it by.
        if (*listener == nullptr)
            continue;
        if (eventDispatcher != nullptr)
            eventDispatcher->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
    // 2.
    removeVKeyboard();
    challengeAnimation.Cleanup(overlayHost);
    // 3.
    delete virtualJoystick;
    // Two failed requests can bring two teardowns with no set-up between them. The null makes the
    // second delete do nothing.
    virtualJoystick = nullptr;
    delete virtualKeyboard;
    virtualKeyboard = nullptr;
    // 4.
    RemoveDebugEditBoxes();
    // 5.
    delete touchButtons;
    touchButtons = nullptr;
    delete connectionIndicator;
    connectionIndicator = nullptr;
    // 6.
    for (NativeHUD* hud : {static_cast<NativeHUD*>(&challengeHUD), static_cast<NativeHUD*>(&tournamentHUD)}) {
        // The root is taken off the scene while the HUD still knows it, before the reset. A HUD
        // this style did not show has no root.
        if (hud->GetRootObject() != nullptr)
            RemoveChildLayer(hud->GetRootObject(), true);
        hud->Reset();
    }

    // 7.
    kite2d::Director* director = kite2d::Director::getInstance();
    {
        // The write scope waits until the readers have left, so none of them is still using the
        // client when it is deleted.
        WORMCritSectScopeWrite hold(nativeLock);
        if (nativeSession != nullptr) {
            delete nativeSession; // its destructor stops its threads
            nativeSession = nullptr;
        }
        // Sent after the client is gone, and also when there was none to delete: a request that
        // failed early ends with gameFinished too.
        sendGameFinished();
        if (director != nullptr)
            director->setFramesToDraw(1); // one more frame clears the picture
        // X refuses the focus to a window that is not on screen.
        if (webView != nullptr && webView->getParent() != nullptr && webView->isVisible())
            webView->setFocus(true);
        if (eventHubLog != nullptr) {
            eventHubLog->SetUserId("");
            eventHubLog->SetSessionId("");
        }
    }
    // 8.
    QVLogLine(IMPORTANT, "Shifting to NOT_RUNNING from %d", static_cast<int>(state));
    setGameReadyState(NOT_RUNNING);
    // 9.
    if (gameSprite != nullptr) {
        // The sprite that draws the texture leaves the scene before the scene gives up its own
        // reference on the texture.
        RemoveChildLayer(gameSprite, true);
        gameSprite = nullptr;
    }
    if (gameTexture != nullptr) {
        gameTexture->release();
        gameTexture = nullptr;
    }
    uploadedFrame = 0;
    displayedFrame = 0;
    frameGeometry = NativeFrameGeometry();
    // 10.
    profiler.SetSessionName(userId + "_" + server + "_" + gameId);
    // The session name had to be set before this. The ids it is made from still describe the
    // session that ended, because only the hub log's fields were emptied above.
    profiler.Destroy(this);
    controllerDebug.Destroy(this);
    // 11.
    removeVKeyboard();
    // 12.
    QVLogLine(IMPORTANT, "All game-session sprites destroyed. Game session cleared in %d ms",
              static_cast<int>(OSA_ReadAccurateMillisecondTimer() - t0));
    // Stays last: a waiting request must find the state at NOT_RUNNING, no client and no teardown
    // queued, or CreateGameView would refuse it or put it off again.
    RunDeferredSessionCommands();
}
