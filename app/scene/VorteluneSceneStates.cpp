// The game session's states: the one transition function, the start, pause
// and back actions, the challenge intro and its end. Kite thread; every use
// of the native client holds a read scope of nativeLock (scopes nest).

#include "app/scene/VorteluneScene.h"

#include "app/overlays/TouchButtonManager.h"

#include "kite/2d/ActionFade.h"
#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"

#include "log/QVLog.h"

#include <functional>

namespace {

// A value outside the enum matches no member, so callers that care about such values test for them
// separately.
bool inSet(int state, std::initializer_list<int> set) {
    for (int member : set)
        if (state == member)
            return true;
    return false;
}

// The states where nothing plays or the scene polls the controllers
// itself: the native client's own controller poll is suspended.
const std::initializer_list<int> kSuspendSet = {
    VorteluneScene::NOT_RUNNING,    VorteluneScene::CONNECTED_PRE_AUDIO,
    VorteluneScene::READY_TO_START, VorteluneScene::SHOWING_INTRO_ANIM_COUNT,
    VorteluneScene::STARTED_PAUSED, VorteluneScene::CHALLENGE_COMPLETE};

// Pauses or resumes a node and, recursively, all its children.
void forEachInTree(kite2d::Node* node, const std::function<void(kite2d::Node*)>& apply) {
    // The parent comes first, then each subtree in depth. The function passed in should leave the
    // node's child list alone, since the loop walks those children straight afterwards.
    apply(node);
    for (kite2d::Node* child : node->getChildren())
        forEachInTree(child, apply);
}

} // namespace

// The switch has no default, so a value outside the enum reaches the last return and the caller
// still gets a printable string.
const char* VorteluneScene::getStateName(StartGameStage s) {
    switch (s) {
    case NOT_RUNNING: return "NOT_RUNNING";
    case CONNECTED_PRE_AUDIO: return "CONNECTED_PRE_AUDIO";
    case READY_TO_START: return "READY_TO_START";
    case SHOWING_INTRO_ANIM_COUNT: return "SHOWING_INTRO_ANIM_COUNT";
    case SHOWING_INTRO_ANIM_GO: return "SHOWING_INTRO_ANIM_GO";
    case STARTED_START_PRESSED: return "STARTED_START_PRESSED";
    case STARTED_RUNNING: return "STARTED_RUNNING";
    case STARTED_PAUSED: return "STARTED_PAUSED";
    case CHALLENGE_COMPLETE: return "CHALLENGE_COMPLETE";
    }
    return "Unknown state";
}

// `state` is assigned last: the log line and the time stamp test still need the state being left,
// and handControllerScans gets the new one as its argument. Nothing here checks that the move
// makes sense; that is up to the caller.
void VorteluneScene::setGameReadyState(StartGameStage s) {
    QVLogLine(IMPORTANT, "Client state transition: %s (%d) to %s (%d)", getStateName(state), static_cast<int>(state),
              getStateName(s), static_cast<int>(s));
    // stateTime is renewed when a held start or a pause ends and when a pause begins. Going from
    // STARTED_PAUSED to STARTED_RUNNING renews it; going from READY_TO_START to
    // STARTED_START_PRESSED leaves it alone.
    if (state == STARTED_START_PRESSED || state == STARTED_PAUSED || s == STARTED_PAUSED)
        stateTime = stateNow();
    {
        WORMCritSectScopeRead hold(nativeLock);
        handControllerScans(s);
    }
    state = s;
}

// Takes no lock itself, so the caller must hold the read scope. Within the enum,
// SHOWING_INTRO_ANIM_GO, STARTED_START_PRESSED and STARTED_RUNNING are outside the set and switch
// the client's poll back on. Without a client the change is skipped and not kept for later.
void VorteluneScene::handControllerScans(StartGameStage s) {
    SessionClient* client = sessionClient();
    if (client == nullptr || s < NOT_RUNNING || s > CHALLENGE_COMPLETE)
        return;
    if (inSet(s, kSuspendSet))
        client->SuspendGameControllerPoll();
    else
        client->ResumeGameControllerPoll();
}

// NOT_RUNNING, CONNECTED_PRE_AUDIO, STARTED_RUNNING and CHALLENGE_COMPLETE end in the last branch,
// which logs the request and leaves the web view as it is. For an accepted request the view is
// hidden before the game starts, the reverse of what pauseGame does.
void VorteluneScene::requestGameStart() {
    if (inSet(state, {READY_TO_START, SHOWING_INTRO_ANIM_COUNT, SHOWING_INTRO_ANIM_GO, STARTED_START_PRESSED,
                      STARTED_PAUSED})) {
        hideWebview();
        lockAndStartGame();
    } else if (state > CHALLENGE_COMPLETE) {
        QVLogLine(CRITICAL, "requestGameStart: Unimplemented case statement");
    } else {
        QVLogLine(ERROR,
                  "requestGameStart: received start request, but it makes no sense in this context (%d). Explore why "
                  "you're asking.",
                  static_cast<int>(state));
    }
}

void VorteluneScene::lockAndStartGame() {
    WORMCritSectScopeRead hold(nativeLock);
    startGame();
}

// The state picks the outcome: an interrupted intro or a pause is resumed, a READY_TO_START
// session begins, and the rest is logged and refused. The calls from lockAndStartGame and
// UpdateFrame already hold the read scope, which is fine because scopes nest.
void VorteluneScene::startGame() {
    WORMCritSectScopeRead hold(nativeLock);
    SessionClient* client = sessionClient();
    if (client == nullptr) {
        QVLogLine(ERROR, "Start Game: Trying to start game when we don't have a native session. State %d",
                  static_cast<int>(state));
        return;
    }
    startHeldSince = 0;
    // pauseGame leaves the two intro states unchanged, so an intro paused half way comes back here
    // in the state it had. It goes on in that state, and the animation's callbacks still have to
    // move it forward; STARTED_PAUSED alone changes here, to STARTED_RUNNING.
    if (state == SHOWING_INTRO_ANIM_COUNT || state == SHOWING_INTRO_ANIM_GO || state == STARTED_PAUSED) {
        QVLogLine(IMPORTANT, "Resuming play.");
        // The count passes 1, which NativeSessionClient turns into RESUME_OTHER; the other two
        // states pass 0 and get RESUME_NORMAL.
        client->ResumeGame(state == SHOWING_INTRO_ANIM_COUNT ? 1 : 0);
        // The scene may be gone by the time the posted function runs. It therefore carries a weak
        // token and must ask isStillTheScene before it touches the buttons or the node tree.
        const std::weak_ptr<void> alive = lifeToken();
        PerformFunctionInKiteThread([this, alive] {
            if (!isStillTheScene(alive))
                return;
            if (touchButtons != nullptr)
                touchButtons->CancelAll();
            forEachInTree(this, [](kite2d::Node* node) { node->resume(); });
        });
        sendGameRunning();
        if (state == STARTED_PAUSED)
            setGameReadyState(STARTED_RUNNING);
        return;
    }
    if (state == READY_TO_START) {
        // Black until the first picture of the running game: a buffer of the
        // texture's whole size (an empty one would upload nothing, or read
        // past its end).
        if (gameTexture != nullptr && gameTexture->getPixelsWide() > 0 && gameTexture->getPixelsHigh() > 0) {
            // Four entries per pixel, so 1280 by 720 needs 3,686,400. Both sides are widened to
            // size_t first, which keeps the product from being formed in int.
            const size_t width = static_cast<size_t>(gameTexture->getPixelsWide());
            const size_t height = static_cast<size_t>(gameTexture->getPixelsHigh());
            frameBuffer.assign(width * height * 4, 0);
            gameTexture->updateWithData(frameBuffer.data(), 0, 0, static_cast<int>(width), static_cast<int>(height));
        } else {
            frameBuffer.clear();
        }
        // These styles open with the intro: the session stays paused through the count until the
        // first callback resumes it. The state has to be set before createIntroAnim, whose
        // callbacks move it on to SHOWING_INTRO_ANIM_GO and STARTED_RUNNING; set afterwards, it
        // could overwrite theirs.
        if (gameStyle == GAME_STYLE_INTRO || gameStyle == GAME_STYLE_TOURNAMENT || gameStyle == GAME_STYLE_TEST) {
            setGameReadyState(SHOWING_INTRO_ANIM_COUNT);
            pauseGameSession();
            createIntroAnim();
        } else {
            takeOverPauseControl();
            client->ResumeGame(0);
            // UpdateFrame measures the held press from here: with a start at 5000, the release
            // goes out in the first frame at 5151 or later.
            startPressTime = stateNow();
            if (touchButtons != nullptr)
                touchButtons->CancelAll();
            // A press sent here needs a matching release. UpdateFrame sends it when the time is
            // up, or pauseGame does if a pause comes first.
            if (client->ShouldSendInitialStart())
                client->StartButtonEvent(-1, true);
            client->BeginHUDTimers();
            if (challengeOverlays.redrawHUDs)
                challengeOverlays.redrawHUDs();
            setGameReadyState(STARTED_START_PRESSED);
        }
        sendGameRunning();
        return;
    }
    QVLogLine(ERROR, "StartGame: Trying to start game that is not ready or paused. (state %d)",
              static_cast<int>(state));
}

// Pauses the client without touching `state`. That lets startGame hold the game during the count,
// and UpdateFrame hold it in READY_TO_START when autostart is disabled.
void VorteluneScene::pauseGameSession() {
    WORMCritSectScopeRead hold(nativeLock);
    if (SessionClient* client = sessionClient()) {
        sendGamePaused();
        client->PauseGame();
    }
}

// After the refusals the order is state, web view, nodes, client. CONNECTED_PRE_AUDIO,
// READY_TO_START and the two intro states pass the checks too and run the whole sequence with
// their state unchanged; for the intro, startGame relies on that when it resumes.
void VorteluneScene::pauseGame() {
    if (gameStyle == GAME_STYLE_TEST)
        return;
    {
        WORMCritSectScopeRead hold(nativeLock);
        if (sessionClient() == nullptr) {
            QVLogLine(ERROR, "Trying to pause game when we don't have a native session");
            return;
        }
        if (state == CHALLENGE_COMPLETE) {
            QVLogLine(ERROR, "Trying to pause game when it's completed a challenge - will get stuck!");
            return;
        }
        if (state == NOT_RUNNING) {
            QVLogLine(WARNING, "Trying to pause game when it's not actually running.");
            return;
        }
    }
    if (state == STARTED_RUNNING) {
        setGameReadyState(STARTED_PAUSED);
    } else if (state == STARTED_START_PRESSED) {
        // Paused while the initial start is held: the press ends here, or
        // the frame update would mark the paused game running and the
        // page's start would be refused.
        WORMCritSectScopeRead hold(nativeLock);
        if (SessionClient* client = sessionClient())
            if (client->ShouldSendInitialStart())
                client->StartButtonEvent(-1, false);
        setGameReadyState(STARTED_PAUSED);
    }
    showWebView();
    // The walk starts at the scene, so it pauses the scene as well. The resume() after it takes
    // the scene alone back out: the children stay frozen while the scene's own updates go on.
    forEachInTree(this, [](kite2d::Node* node) { node->pause(); });
    resume();
    pauseGameSession();
    sendGameReadyToWebview();
}

// Hands the overlay two callbacks that must come in this order. The first moves the count to
// SHOWING_INTRO_ANIM_GO and resumes the client, the second moves on to STARTED_RUNNING;
// finishCurrentAnim refuses the second if the first has not come.
void VorteluneScene::createIntroAnim() {
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive] {
        if (!isStillTheScene(alive)) {
            QVLogLine(CRITICAL, "Attempt to create intro anim with no scene. Disaster.");
            return;
        }
        if (challengeOverlays.intro) {
            challengeOverlays.intro(resumeDuringChallengeAnimStatic, challengeIntroComplete);
        } else {
            // No animation to show: "GO" and the end come at once.
            resumeDuringChallengeAnimStatic();
            challengeIntroComplete();
        }
    });
}

// Being static, it holds no scene and looks up the current one when called. A callback that comes
// after the scene has gone finds null and does nothing.
void VorteluneScene::resumeDuringChallengeAnimStatic() {
    if (VorteluneScene* scene = getVorteluneScene()) {
        scene->takeOverPauseControl();
        scene->resumePlay();
    }
}

// SHOWING_INTRO_ANIM_GO is outside kSuspendSet, so this transition also restarts the client's
// controller poll, before the game itself is resumed. The HUD timers wait for finishCurrentAnim.
void VorteluneScene::resumePlay() {
    setGameReadyState(SHOWING_INTRO_ANIM_GO);
    WORMCritSectScopeRead hold(nativeLock);
    if (SessionClient* client = sessionClient()) {
        if (touchButtons != nullptr)
            touchButtons->CancelAll();
        client->ResumeGame(0);
    } else {
        QVLogLine(ERROR, "Trying to resume game when we don't have a native session");
    }
}

void VorteluneScene::challengeIntroComplete() {
    if (VorteluneScene* scene = getVorteluneScene())
        scene->finishCurrentAnim();
}

// The state test also stops a repeated callback: the first leaves STARTED_RUNNING behind, so a
// second is logged and does not begin the HUD timers again.
void VorteluneScene::finishCurrentAnim() {
    WORMCritSectScopeRead hold(nativeLock);
    SessionClient* client = sessionClient();
    if (client == nullptr) {
        QVLogLine(ERROR, "Animation sequence finished but there's no game. Aborting.");
        return;
    }
    if (state != SHOWING_INTRO_ANIM_GO) {
        QVLogLine(ERROR, "Animation sequence finished but We don't think we're showing an anim...: %d",
                  static_cast<int>(state));
        return;
    }
    if (challengeOverlays.cleanup)
        challengeOverlays.cleanup();
    setGameReadyState(STARTED_RUNNING);
    client->BeginHUDTimers();
    if (challengeOverlays.redrawHUDs)
        challengeOverlays.redrawHUDs();
}

// Both ways into a new game pass here before ResumeGame(0): startGame for the styles without an
// intro, and the intro's first callback for the others.
void VorteluneScene::takeOverPauseControl() {
    WORMCritSectScopeRead hold(nativeLock);
    if (SessionClient* client = sessionClient())
        client->ClientTakeOverPauseControl();
    else
        QVLogLine(ERROR, "Tried to take over pause control with no NativeVN!");
}

void VorteluneScene::relinquishPauseControl() {
    WORMCritSectScopeRead hold(nativeLock);
    if (SessionClient* client = sessionClient())
        client->ClientRelinquishPauseControl();
    else
        QVLogLine(ERROR, "Tried to relinquish pause control with no NativeVN!");
}

// The state changes inside the posted function, once the scene has been checked, and not in the
// call itself. `scored` is copied into that function and goes out with the end message.
void VorteluneScene::endChallenge(bool scored) {
    QVLogLine(IMPORTANT, "Challenge Complete: Received (%s) : Transition from %d", scored ? "score" : "failed",
              static_cast<int>(state));
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, scored] {
        if (!isStillTheScene(alive)) {
            QVLogLine(ERROR, "Attempt to animate out of challenge when there's no vortelune scene");
            return;
        }
        QVLogLine(IMPORTANT, "Challenge Complete: Processing");
        setGameReadyState(CHALLENGE_COMPLETE);
        SendUIEndChallengeMessage(scored);
        // The outro returns its length in milliseconds: 2001 gives a fade of 2.0 seconds, while 1
        // or 0 gives none. Without an outro, endGameCallback is called directly.
        int length = 0;
        if (challengeOverlays.outro)
            length = challengeOverlays.outro(endGameCallback);
        else
            endGameCallback();
        // An outro of no length fades at once (its length less one would
        // wrap).
        const float fadeSeconds = length > 1 ? static_cast<float>(length - 1) / 1000.0f : 0.0f;
        if (gameSprite != nullptr) {
            // The engine's interval actions end a zero-length run at their
            // start value, so no length is no action.
            if (fadeSeconds > 0.0f)
                gameSprite->runAction(kite2d::FadeOut::create(fadeSeconds));
            else
                gameSprite->setOpacity(0);
        }
    });
}

// Back pauses a game in play, goes out through sendBackPressed where there is nothing to pause,
// and after a challenge ends the game without waiting for the outro. The three tests together
// cover the enum, so the error is left for values outside it.
void VorteluneScene::backPressed() {
    if (inSet(state, {SHOWING_INTRO_ANIM_COUNT, SHOWING_INTRO_ANIM_GO, STARTED_START_PRESSED, STARTED_RUNNING}))
        pauseGame();
    else if (inSet(state, {NOT_RUNNING, CONNECTED_PRE_AUDIO, READY_TO_START, STARTED_PAUSED}))
        sendBackPressed();
    else if (state == CHALLENGE_COMPLETE)
        endGame();
    else
        QVLogLine(ERROR, "Unrecognised game state %d when releasing a key", static_cast<int>(state));
}

void VorteluneScene::backPressedCallback() {
    if (VorteluneScene* scene = getVorteluneScene()) {
        QVLogLine(IMPORTANT, "Back touch button pressed");
        scene->backPressed();
    }
}

void VorteluneScene::endGameCallback() {
    if (VorteluneScene* scene = getVorteluneScene())
        scene->endGame();
}
