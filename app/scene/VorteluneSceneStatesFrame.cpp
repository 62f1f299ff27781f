// The per-frame session driver: the native client's errors and events, the
// first valid picture, the initial start press, the frame-invalid timeout,
// the cursor, and the controller's back, keyboard, debug and start
// requests. Kite thread, from the per-frame update.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/overlays/TouchButtonManager.h"

#include "client/native/CursorTypes.h"

#include "kite/base/Director.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/WebView.h"

#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <string>

namespace {

constexpr uint32_t kInitialStartPressMs = 151; // released after more than 150
constexpr uint32_t kStartHeldAsBackMs = 1000;
constexpr uint32_t kFakeCoinPeriodMs = 20000;
constexpr uint32_t kFakeCoinPressMs = 100;
constexpr uint32_t kCursorIdleMs = 5000;
constexpr uint32_t kToggleDebounceMs = 101;

// The challenge's two results, as the game server's event text begins.
const wchar_t* const kChallengeFailPrefix = L"{\"event\":\"CHA\",\"data\":\"\\\"fail\\\":";
// Both prefixes are compared as raw text from the first character, not parsed, so an added space
// or another order of keys would not match. The data value is quoted text inside a JSON string,
// hence the doubled escaping.
const wchar_t* const kChallengeScorePrefix = L"{\"event\":\"CHA\",\"data\":\"\\\"score\\\":";

// DISABLED and DISABLED_RAW are the two results UpdateFrame treats as a captured pointer, so a new
// capturing type must map to one of them. An unlisted type shows the normal cursor and logs on
// each call.
kite2d::MouseMode mouseModeForCursorType(int type) {
    switch (type) {
    case CURSOR_TYPE_DEFAULT: return kite2d::MouseMode::NORMAL;
    case CURSOR_TYPE_NONE: return kite2d::MouseMode::HIDDEN;
    case CURSOR_TYPE_CROSSHAIR: return kite2d::MouseMode::NORMAL;
    case CURSOR_TYPE_HIDDEN_RAW: return kite2d::MouseMode::DISABLED_RAW;
    case CURSOR_TYPE_HIDDEN_POINTER: return kite2d::MouseMode::DISABLED;
    default: QVLogLine(CRITICAL, "Missing case in cursor function"); return kite2d::MouseMode::NORMAL;
    }
}

// Without a director, or with a view that is not a GLFW one, `view` is null and the cursor is left
// alone.
void setMouseMode(kite2d::MouseMode mode) {
    kite2d::Director* director = kite2d::Director::getInstance();
    if (auto* view = director ? dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView()) : nullptr)
        view->setCursorVisible(mode);
}

// A toggle honoured at most once in kToggleDebounceMs; the clock starts at
// the first request.
bool debounced(bool& started, uint32_t& last, uint32_t now) {
    if (!started) {
        started = true;
        last = now;
        return true;
    }
    // With `last` at 1000, a request at 1100 is refused and one at 1101 is taken. A refusal leaves
    // `last` unchanged, so repeated requests do not lengthen the wait. If the clock has wrapped
    // below `last`, the request passes.
    if (now > last && now - last < kToggleDebounceMs)
        return false;
    last = now;
    return true;
}

} // namespace

// The test for a session and the later health reading share one read scope, so the second
// sessionClient() call can be used without another null test.
void VorteluneScene::UpdateHUD() {
    WORMCritSectScopeRead hold(nativeLock);
    if (sessionClient() == nullptr)
        return;
    if (challengeOverlays.updateHUDs)
        challengeOverlays.updateHUDs();
    if (touchButtons != nullptr)
        touchButtons->Update();
    if (connectionIndicator != nullptr)
        connectionIndicator->Update(sessionClient()->GetConnectionHealth());
}

// Client state is read under one read scope, while back, keyboard and debug requests are only
// noted in locals and carried out after that scope ends. The early returns for a missing object, a
// client error or a frame timeout skip those requests for that frame.
void VorteluneScene::UpdateFrame() {
    if (webView != nullptr && webView->getParent() != nullptr) {
        kite2d::Director* director = kite2d::Director::getInstance();
        kite2d::GLView* view = director ? director->getOpenGLView() : nullptr;
        if (view != nullptr) {
            const kite2d::Size frame = view->getFrameSize();
            // Hiding and showing the web view happens once per change of frame size, and only
            // while the view is attached to a parent; the stored size keeps it from repeating
            // every frame.
            if (frame.width != lastFrameSize.width || frame.height != lastFrameSize.height) {
                lastFrameSize = frame;
                webView->setVisible(false);
                webView->setVisible(true);
            }
        }
    }

    bool backAction = false;
    int keyboardRequest = 0;
    bool debugToggle = false;
    {
        WORMCritSectScopeRead hold(nativeLock);
        SessionClient* client = sessionClient();
        if (client == nullptr || gameTexture == nullptr || gameSprite == nullptr)
            return;
        // Asked before any other use of the client, and the return keeps the rest of the frame
        // away from a session that has just been reported as failed.
        if (client->HaveError()) {
            reportErrorAndAbort(client->GetErrorCode(), client->GetError(), L"In-game error");
            return;
        }
        const uint32_t now = stateNow();

        // A coin now and then keeps the server's no-input timeout from ending
        // an idle session.
        if (fakeCoin) {
            if (!coinClockStarted) {
                coinClockStarted = true;
                lastCoinTime = now;
            }
            // The first coin falls due more than 20000 ms after the clock starts. A press at 30000
            // sets the release for 30100, and it goes out in the first frame past that; the signed
            // difference keeps the comparison right when the clock wraps.
            if (now - lastCoinTime > kFakeCoinPeriodMs) {
                client->CoinButtonEvent(-1, true);
                lastCoinTime = now;
                coinReleaseTime = now + kFakeCoinPressMs;
                coinReleasePending = true;
                QVLogLine(IMPORTANT, "Faking coin button press");
            } else if (coinReleasePending && static_cast<int32_t>(now - coinReleaseTime) > 0) {
                client->CoinButtonEvent(-1, false);
                coinReleasePending = false;
            }
        }

        if (gameStyle == GAME_STYLE_TEST)
            StepConnectionTest(now);

        // Zero means there is no valid picture. The first such frame starts the timer and later
        // ones measure it, while any nonzero number stops it, so a later return to zero gets the
        // full timeout again.
        if (uploadedFrame != 0) {
            frameInvalidTimerRunning = false;
        } else if (frameInvalidTimerRunning) {
            const uint32_t elapsed = now - frameInvalidSince;
            if (elapsed > frameInvalidTimeoutMs) {
                QVLogLine(ERROR,
                          "The current frame number remained invalid for %ums, exceeding the %ums timeout. Reporting a "
                          "connection error.",
                          elapsed, frameInvalidTimeoutMs);
                reportErrorAndAbort(SESSION_ERROR_NO_VALID_FRAME,
                                    L"A connection could not be established with the server",
                                    L"A connection could not be established with the server");
                return;
            }
        } else {
            frameInvalidTimerRunning = true;
            frameInvalidSince = now;
            QVLogLine(IMPORTANT, "Frame invalid timer started");
        }

        if (state != STARTED_RUNNING && state != STARTED_PAUSED && uploadedFrame != 0 && client->IsStreamLive()) {
            // The two tests in this block are not exclusive: autostart can take
            // CONNECTED_PRE_AUDIO through startGame to STARTED_START_PRESSED within one frame.
            // READY_TO_START must be set first, because startGame refuses CONNECTED_PRE_AUDIO.
            if (state == CONNECTED_PRE_AUDIO) {
                setGameReadyState(READY_TO_START);
                sendGameReadyToWebview();
                if (autostartDisabled) {
                    QVLogLine(IMPORTANT, "Autostart disabled. Pausing.");
                    pauseGameSession();
                } else {
                    QVLogLine(IMPORTANT, "Autostart : off we go");
                    startGame();
                }
            }
            if (state == STARTED_START_PRESSED) {
                // When startGame ran in this same frame, it read the clock after `now` was taken.
                // With `now` at 5000 and the press at 5002, the unsigned difference would be
                // 4294967294 and release the press at once; moving the press to 5000 gives 0
                // instead.
                if (static_cast<int32_t>(now - startPressTime) < 0)
                    startPressTime = now;
                // With no initial start wanted there is no press to time, so the game counts as
                // running straight away.
                if (!client->ShouldSendInitialStart()) {
                    setGameReadyState(STARTED_RUNNING);
                } else if (now - startPressTime >= kInitialStartPressMs) {
                    client->StartButtonEvent(-1, false);
                    setGameReadyState(STARTED_RUNNING);
                }
            }
        }

        // Idling counts only while the game has the focus, and it hides the cursor whatever the
        // state. pointerCaptured then keeps its last value, since neither of the other branches
        // runs.
        const bool idle = focusMode == FOCUS_MODE_GAME && now - GetLastTouchOrMouseTime() > kCursorIdleMs;
        if (idle) {
            setMouseMode(kite2d::MouseMode::HIDDEN);
        } else if (state == STARTED_RUNNING) {
            kite2d::MouseMode mode = mouseModeForCursorType(client->GetCursorType());
            pointerCaptured = mode == kite2d::MouseMode::DISABLED || mode == kite2d::MouseMode::DISABLED_RAW;
            if (pointerCaptured) {
                // The first capture switches the pointer on. After that pointerEnabled decides:
                // when it is off, the cursor stays normal although the game asks for capture, and
                // pointerCaptured still records the request.
                if (firstCapture) {
                    pointerEnabled = true;
                    firstCapture = false;
                } else if (!pointerEnabled) {
                    mode = kite2d::MouseMode::NORMAL;
                }
            }
            setMouseMode(mode);
        } else {
            pointerCaptured = false;
            setMouseMode(kite2d::MouseMode::NORMAL);
        }

        if (touchButtons != nullptr) {
            // While the virtual keyboard is active, only the menu button type is hidden or shown.
            // Outside game focus the buttons are left as they are.
            const TouchButtonType type = virtualKeyboardActive ? TOUCH_BUTTON_TYPE_MENU : TOUCH_BUTTON_TYPE_ALL;
            if (idle)
                touchButtons->Hide(type);
            else if (focusMode == FOCUS_MODE_GAME)
                touchButtons->Show(type);
        }

        std::wstring event;
        // At most one event is taken per frame. In the test style any event ends the connection
        // test, whatever its text.
        if (client->CheckEventQueue(event)) {
            QVLogLine(IMPORTANT, "Received JSON event : '%s'", toString(event).c_str());
            if (gameStyle == GAME_STYLE_TEST) {
                endConnectionTest();
            } else if (WstringBeginsWith(event, kChallengeFailPrefix)) {
                endChallenge(false);
            } else if (WstringBeginsWith(event, kChallengeScorePrefix)) {
                endChallenge(true);
            } else {
                const std::wstring logged = L"{  \"type\": \"gameEvent\", \"event\": \"" + encodeJSON(event) + L"\"}";
                QVLogLine(WARNING, "Unrecognised challenge message: '%s'", toString(logged).c_str());
            }
        }

        if (client->ReadControllerBack()) {
            QVLogLine(IMPORTANT, "Controller back button pressed");
            backAction = true;
        }

        const int keyboard = client->ReadControllerKeyboard();
        // Outside game focus the request is dropped before the debounce, so it does not use up the
        // interval.
        if (keyboard != 0 && focusMode == FOCUS_MODE_GAME) {
            if (debounced(keyboardClockStarted, lastKeyboardToggle, now)) {
                QVLogLine(IMPORTANT, "Keyboard toggle triggered");
                keyboardRequest = keyboard;
            } else {
                QVLogLine(IMPORTANT, "Keyboard toggle ignored: debounce");
            }
        }

        if (client->ReadControllerDebug() && debounced(debugClockStarted, lastDebugToggle, now)) {
            QVLogLine(IMPORTANT, "Debug toggle button pressed");
            debugToggle = true;
        }

        // startHeldSince times the hold and startHeldActedOn marks it as used; letting go clears
        // both. In a playing state, a hold that began at 4000 counts as back in the first frame at
        // 5000 or later.
        if (client->ReadHostControllerStart() && state >= NOT_RUNNING && state <= CHALLENGE_COMPLETE) {
            const bool startIsBack = state == SHOWING_INTRO_ANIM_COUNT || state == SHOWING_INTRO_ANIM_GO ||
                                     state == STARTED_START_PRESSED || state == STARTED_RUNNING ||
                                     state == CHALLENGE_COMPLETE;
            if (startIsBack) {
                if (startHeldSince == 0) {
                    // Zero stands for "not held", so a hold that begins when the clock reads 0 is
                    // stored as 1.
                    startHeldSince = now != 0 ? now : 1;
                } else if (!startHeldActedOn && now - startHeldSince >= kStartHeldAsBackMs) {
                    // Once per hold: held on, it would pause (or end) again
                    // on every frame.
                    QVLogLine(IMPORTANT, "Start button held long enough to count as back button");
                    backAction = true;
                    startHeldActedOn = true;
                }
            } else if ((state == READY_TO_START || state == STARTED_PAUSED) && startHeldSince == 0 &&
                       !startHeldActedOn) {
                // Only a fresh press gets here. After a long hold has paused the game both hold
                // fields are still set, so the same hold cannot start it again until the button is
                // released.
                QVLogLine(IMPORTANT,
                          "updateFrame : Start button pressed during state %d. Game will start triggered from native, "
                          "not UI",
                          static_cast<int>(state));
                hideWebviewOnKiteThread();
                startGame();
                // The press that started the game does not then count as back.
                startHeldActedOn = true;
            }
        } else {
            startHeldSince = 0;
            startHeldActedOn = false;
        }
    }

    // The back button and a long start hold in the same frame make a single back action.
    if (backAction) {
        if (touchButtons != nullptr)
            touchButtons->ResetStartButton();
        backPressed();
    }
    if (keyboardRequest != 0)
        KeyboardPressed(keyboardRequest);
    // The posted function captures nothing and looks the scene up when it runs, so it does nothing
    // if the scene has gone by then.
    if (debugToggle && showLagGraph)
        PerformFunctionInKiteThread([] {
            if (VorteluneScene* scene = getVorteluneScene()) {
                scene->SetupLagGraphStuff();
                scene->profiler.ToggleVisibility();
            }
        });
}
