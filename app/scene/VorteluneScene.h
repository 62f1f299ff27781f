#pragma once
// VorteluneScene: the application's one scene, alive from launch to exit. It
// owns what the user sees (the web front end, the game picture, the
// overlays under its "NativeNode") and what a session needs (the native
// client behind the "Native" lock, the controller back end, the settings
// store, the device identity, the metrics thread).
//
// Threads: everything here runs on the kite thread (the process's main
// thread) unless it says otherwise. Other threads reach the scene only
// through PerformFunctionInKiteThread; static callbacks handed to other
// subsystems look the scene up with getVorteluneScene() and do nothing when
// it is gone.
//
// The "Native" lock: every use of nativeSession holds a read scope of
// nativeLock for as long as it uses the pointer; only code that changes the
// pointer (publishing a new client, deleting it at teardown, the
// destructor) and the virtual keyboard's joystick navigation take the write
// scope.
//
// The operations of each area live in their own files:
// VorteluneScene.cpp (single instance, construction, init, destruction,
// layers, the kite-thread hand-off), VorteluneSceneLifecycle.cpp (client
// details, background and foreground), VorteluneSceneWebView.cpp (showing the
// front end, loading addresses, the failure page), VorteluneSceneMessages*.cpp
// (messages to the page); the sections below name the files of the others.

#include "app/overlays/PointerPressOwner.h"
#include "app/overlays/AvatarDisplay.h"
#include "app/overlays/ChallengeAnimation.h"
#include "app/overlays/ChallengeHUD.h"
#include "app/overlays/ControllerDebugManager.h"
#include "app/overlays/GamepadNotifications.h"
#include "app/overlays/ScreenLayers.h"
#include "app/overlays/TouchOverlayHost.h"
#include "app/overlays/TournamentHUD.h"
#include "app/profiler/DebugGraphManager.h"
#include "app/scene/StoreTypes.h"

#include "kite/2d/Scene.h"
#include "kite/base/EventKeyboard.h"
#include "kite/math/Size.h"
#include "kite/platform/Image.h"
#include "kite/ui/EditBoxDelegate.h"

#include "client/input/InputTypes.h"
#include "client/native/NativeFrameGeometry.h"
#include "client/services/MetricsRecords.h"
#include "engine/QVInputBase.h" // INPUT_FORM
#include "log/QVLogLevel.h"
#include "engine/QVKeyCode.h"
#include "osa/CritSect.h"
#include "osa/OSAEvent.h"
#include "osa/OSAGuid.h"
#include "osa/OSAThread.h"
#include "osa/OSATimeProvider.h"
#include "osa/WORMCritSect.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kite2d {
class Controller;
class Event;
class EventMouse;
class Touch;
class EventDispatcher;
class EventListener;
class EventListenerController;
class Mat4;
class Node;
class Renderer;
class Sprite;
class Texture2D;
namespace ui {
class EditBox;
class Text;
} // namespace ui
namespace experimental {
namespace ui {
class WebView;
} // namespace ui
} // namespace experimental
} // namespace kite2d

namespace VorteluneConnection {
class NativeVN;
} // namespace VorteluneConnection

class BandwidthMeter;
class CQVInputSink;
namespace vortelune {
class ConnectionTestExecutor;
} // namespace vortelune
class ConnectionStrengthIndicator;
class KiteController;
class LocalSettings;
class PlatformController;
class QVLogEventHubDestination;
class TouchButtonManager;
class VirtualJoystick;
class VirtualKeyboardSprites;

// An engine key code (kite2d::EventKeyboard::KeyCode by its number) as the
// streaming engine's; NONE, logged, for one the table lacks. Any thread.
eQVKeyCode convertKeypress(int engineKeyCode);

class VorteluneScene : public kite2d::Scene, public kite2d::ui::EditBoxDelegate {
public:
    // Session states, in the scene's `state`.
    enum StartGameStage : int32_t {
        NOT_RUNNING = 0,
        CONNECTED_PRE_AUDIO = 1,
        READY_TO_START = 2,
        SHOWING_INTRO_ANIM_COUNT = 3,
        SHOWING_INTRO_ANIM_GO = 4,
        STARTED_START_PRESSED = 5,
        STARTED_RUNNING = 6,
        STARTED_PAUSED = 7,
        CHALLENGE_COMPLETE = 8,
    };

    // Who has the input, in `focusMode`.
    enum FocusMode : int {
        FOCUS_MODE_NONE = 0, // before the page is first shown
        FOCUS_MODE_UI = 1, // the web view: the page has the input
        FOCUS_MODE_GAME = 2,
    };
    // Who holds the gamepads, in `gamepadOwner`.
    enum GamepadOwner : int {
        GAMEPAD_OWNER_NONE = 0, // never grabbed
        GAMEPAD_OWNER_FRONT_END = 1, // released to the page
        GAMEPAD_OWNER_NATIVE = 2, // the game's; the display is kept awake
    };
    // How the frame loop paces itself and uploads pictures, in `redrawMode`.
    enum RedrawMode : int {
        // Never set by the scene; a new picture is uploaded at once, as with
        // the free swap.
        REDRAW_MODE_UNSET = 0,
        // The swap is tied to the display (swap interval 1 or more): the loop
        // waits for the native client's loop pause, then uploads the newest
        // picture itself.
        REDRAW_MODE_TIED_SWAP = 1,
        // The swap is free (swap interval 0): the loop paces itself from the
        // monitor's rate, uploads each picture as it arrives and ends its
        // wait once one waits to be presented.
        REDRAW_MODE_FREE_SWAP = 2,
    };

    // ---- the single instance

    // The scene, made on the first call (constructor and init; autoreleased,
    // plus one reference the scene keeps on itself until
    // DestroyVorteluneScene); later calls return the same object. Null once
    // DestroyVorteluneScene has run, or when init fails.
    static VorteluneScene* createScene();
    // The instance or null. Any thread (an atomic read); only the kite
    // thread may use what it points at.
    static VorteluneScene* getVorteluneScene();
    // Clears the instance pointer, then drops the scene's own reference (so
    // no static callback can find a scene being destroyed), and refuses
    // every later createScene.
    static void DestroyVorteluneScene();
    // Whether an instance is set. Any thread.
    static bool VorteluneSceneIsValid();
    // Tests only: lets createScene make a scene again after
    // DestroyVorteluneScene.
    static void AllowNewSceneForTests();

    // ---- the kite-thread hand-off

    // Any thread. Queues the function on the Director's scheduler for the
    // kite thread; without a Director or scheduler, or once the queue has
    // shut down, the function is dropped unrun (false).
    static bool PerformFunctionInKiteThread(const std::function<void()>& function);
    // Signals the scene's wakeEvent (the frame pacing waits on it). Any
    // thread; `scene` is the VorteluneScene.
    static void NewTaskScheduledCallback(void* scene);
    // The avatar display's resize callback: the connection-strength
    // indicator moves beside the avatar. Nothing without a scene or an
    // indicator.
    static void AvatarResizedCallback(const kite2d::Size& avatar, const kite2d::Size& uiSize);

    // ---- layers (kite thread)

    // Adds the node under "NativeNode" at that layer's z-order (see addChild).
    void AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name);
    // Removes the node from "NativeNode" (nothing when there is none).
    void RemoveChildLayer(kite2d::Node* node, bool cleanup);

    // Under "NativeNode": nothing when the node is already its child; the
    // node's own name is kept when `name` is empty.
    void addChild(kite2d::Node* child, int localZOrder, const std::string& name) override;
    // Accepted, but logged at CRITICAL: the node goes straight into the
    // scene, bypassing the layers.
    void addChild(kite2d::Node* child) override;
    using kite2d::Scene::addChild;
    // From "NativeNode".
    void removeChild(kite2d::Node* child, bool cleanup = true) override;

    // ---- start-up and lifecycle (VorteluneSceneLifecycle.cpp)

    // Four IMPORTANT lines: OS, platform and version; local time; the
    // device and client-run GUIDs.
    void LogGeneralClientDetails();
    static std::wstring getOSString();
    // The window was minimised: pauses or ends a game as its state asks,
    // then shows the web view.
    void applicationDidEnterBackground();
    // The window was restored: the next per-frame update sees a changed
    // frame size and re-shows the web view.
    void applicationWillEnterForeground();

    // ---- the web front end (VorteluneSceneWebView.cpp)

    // Shows the front end (the work runs as a kite-thread task). The first
    // call creates the web view, loads the start address and puts the view
    // on screen one second later.
    void showWebView();
    // Local pages ("ms-appx-web:///...") from the application's resources,
    // anything else as an address.
    void loadFileOrURL(const std::wstring& address);
    // The web view's load-failure callback: navigationFailed with the
    // reason the web view gives.
    static void navigationFailedCallback(kite2d::experimental::ui::WebView* sender, const std::string& address);
    // Logs the failure with its reason and, while the scene exists, shows
    // "nointernet.html" (never again for a failure of that page itself).
    void navigationFailed(const wchar_t* address, const std::string& reason);
    // The web view's script callback: one command text from the page.
    static void webviewCallback(kite2d::experimental::ui::WebView* sender, const std::string& text);

    // The front end's start address: the setting "startAddress" (plain
    // store), else the service's address, unless the program was given one
    // (setStartAddressOverride, before the scene is made).
    static std::wstring getStartAddress();
    static void setStartAddressOverride(const std::wstring& address);
    static const wchar_t* const kDefaultStartAddress;
    static const wchar_t* const kNoInternetPage; // "ms-appx-web:///Assets/Resources/nointernet.html"

    // ---- Messages to the page (VorteluneSceneMessages*.cpp)
    // BEGIN messages to the page
    // Exact texts in VorteluneSceneMessageTexts.h. Kite thread only: a
    // result that arrives on another thread is queued here with
    // PerformFunctionInKiteThread. A message is lost while there is no web
    // view (logged). The static senders do nothing once the scene is gone.

    // Checks the text as JSON and hands it to the page's messageFromNative
    // as a script value; invalid JSON is logged and dropped.
    void jsonToWebview(const std::wstring& json);
    // Any thread: true unless the text does not parse or is null.
    static bool IsValidJSON(const std::string& text, std::string* error);

    void SendDeviceInfo(); // "init"
    void SendControllersStatus(bool grabbed); // "controllersStatus"
    // "controllerAssignment": the players of the native session (none
    // without one) and the controllers each uses.
    void SendControllerConfig();
    void SendWebviewHidden();
    void SendWebviewShown();
    void sendOSButton(const std::wstring& button); // "osButton"
    void sendBackPressed(); // "osButton" with "back"
    // gameReady, gameRunning, gamePaused, gameFinished with the session's
    // identity.
    void sendGameStatus(const std::wstring& type);
    void sendGameReadyToWebview();
    void sendGameRunning();
    void sendGamePaused();
    void sendGameFinished();
    void sendErrorMessageToWebview(const std::wstring& code, const std::wstring& message,
                                   const std::wstring& debugInfo); // "error"
    // "pushServiceDetails": each member only when not null.
    static void SendPushStatus(const char* service, const char* status, const char* id, const char* error);
    // The store's answers (its callbacks): "paymentResult" (an unknown
    // result code is logged and sent as process_error), "storeCatalogue",
    // "storeCustomerInfo".
    static void ProcessStoreResult(const std::wstring& requestId, StoreResult result, const std::wstring& supplementary,
                                   const std::wstring& sku);
    static void ProcessStoreCatalogue(const std::vector<CatalogueEntry>& entries, const std::wstring& error);
    static void ProcessStoreCustomerInfo(const std::wstring& id, const std::wstring& error);
    // "platformLogin" / "platformToken" (type), logged by member names only.
    static void SendUserServiceMessage(const std::wstring& type, const std::wstring& service,
                                       const std::wstring& status, const std::map<std::wstring, std::wstring>& details);
    void SendUIControllerMessage(const std::wstring& key); // "onKeyboardEvent"
    void SendUIEndChallengeMessage(bool scored); // "challengeEnd"

    // The fakeNativeUI command (ApplyFakeNativeUICommand, NativeUIMetrics.h).
    void SetFakeNativeUIParameters(const std::wstring& command);

    // The store name "init" reports: storeName, which the store bridge's
    // fakeStore sets; empty means the website's store, "vortelune".
    std::wstring GetStore();
    std::wstring storeName;
    // END messages to the page

    // BEGIN frame pacing and the game picture (VorteluneSceneFrame*.cpp)
    // The Director's four frame hooks, kite thread. DoLoopPause paces the
    // loop: it polls the controllers in the states that need it, waits (on
    // wakeEvent) until the next picture is due, running one queued task per
    // wait step, uploads the newest picture and places the game sprite.
    void DoLoopPause() override;
    void directorDrawBegin() override; // drawBeginTime
    void bufferSwapReady() override; // swapReadyTime
    // Records the display steps of the frame now on screen.
    void bufferHasSwapped() override;
    // The virtual joystick, the base draw, then the per-frame update queued
    // for the kite thread. Runs on every Director frame, drawn or not.
    void draw(kite2d::Renderer* renderer, const kite2d::Mat4& transform, uint32_t flags) override;
    // The per-frame update the draw queues.
    void RunPerFrameUpdate();
    // Alive while a queued per-frame update has not yet run (kite thread).
    std::weak_ptr<void> perFrameUpdatePending;

    // The native client's new-frame callback: any thread (the engine's or
    // "TestcardThread"); only queues work. `userData` is unused.
    static void newFrameAvailableCallback(uint16_t frame, void* userData);
    void newFrameAvailable(uint16_t frame);
    // Kite thread: the newest picture from the native client into the game
    // texture (under a read scope of nativeLock).
    void UpdateGameTexture();
    // Kite thread: one handed-over picture (frameBuffer, `geometry`) into
    // the game texture; `native`, when given, records the upload step.
    // False when nothing was uploaded (the same frame, an empty buffer, a
    // buffer whose size is not width x height x 4, no texture could be made).
    bool UploadGameFrame(const VorteluneConnection::NativeFrameGeometry& geometry,
                         VorteluneConnection::NativeVN* native);
    // A new RGBA8888 texture of the geometry's size, nearest-neighbour
    // filtered, holding one reference for the caller. From exactly
    // width x height x 4 bytes, or black from an empty buffer; null (with a
    // line) for any other length or a side of 0.
    static kite2d::Texture2D* createTexture(const std::vector<uint8_t>& pixels,
                                            const VorteluneConnection::NativeFrameGeometry& geometry);
    // Kite thread: places the picture and, when the UI size changed, the
    // overlays; scales "NativeNode" to the window.
    void ScaleGameToScreen(const VorteluneConnection::NativeFrameGeometry& geometry);
    // The game sprite's scale and position for the UI size: the source's
    // aspect kept, fitted into the space above a shown virtual keyboard.
    // A geometry of no height or aspect, or a UI of no height, changes
    // nothing.
    void RecalculateNativeGameView(const kite2d::Size& ui, const VorteluneConnection::NativeFrameGeometry& geometry);
    // Any thread: queues the swap-interval change (0: the free swap) for the
    // kite thread.
    void SetSwapInterval(int interval);
    // The free swap's longest wait in ms for a session state at a monitor
    // rate: one and a half refresh periods while connecting or running, one
    // while ready, counting in, paused or complete. A rate below 1 (Xvfb
    // reads 0) is taken as 60.
    static uint32_t FreeSwapWaitMs(int state, float monitorFps);
    // The monitor rate the pacing and the native client are given: the GL
    // view's, or 60 when it reads below 1 or there is no view.
    static float MonitorFPS();

    // Tests: the pacing clock (borrowed; null: the accurate ms clock). Its
    // OnWait hears every wait before it starts.
    OSATimeProvider* pacingClock = nullptr;
    // Tests: called in bufferSwapReady, when the frame's picture is in the
    // back buffer.
    std::function<void()> beforeSwapForTests;
    // The geometry of the last handed-over picture (kite thread).
    VorteluneConnection::NativeFrameGeometry frameGeometry;
    // The frame number last refused for its buffer, so it is logged once.
    uint32_t refusedFrame = 0xFFFFFFFF;
    kite2d::Size lastGameViewUI{-1, -1}; // the UI size RecalculateNativeGameView last logged
    // The shown virtual keyboard's node (one with a parent), or null.
    kite2d::Node* virtualKeyboardNode() const;
    // Tests: a node standing in for the virtual keyboard's (not retained).
    kite2d::Node* virtualKeyboardNodeForTests = nullptr;
    // END frame pacing and the game picture

    // BEGIN game-session set-up and teardown (VorteluneSceneSession*.cpp)
    // Kite thread: a session request (a "vortelune" command "server...",
    // "noServer..." or "nativeCreationError..."). Creates the native client
    // and queues the game view's set-up; a request while a session runs or
    // starts (its set-up still queued) gets
    // SESSION_ERROR_REQUEST_WHILE_RUNNING and stops that session. A
    // request while a teardown is queued waits for it (in order, at most
    // kMaxDeferredSessionCommands) and is judged when it has run.
    void CreateGameView(const std::wstring& request);
    // Kite thread, from anywhere: shows the web view and queues the
    // session's teardown (once: a second call before it ran does nothing).
    void stopGameSession();
    // Logs, stops the session, sends the page an "error" and sets
    // NOT_RUNNING.
    void reportErrorAndAbort(const std::wstring& code, const std::wstring& message, const std::wstring& debugInfo);
    // The scene's own codes in that "error", beside the native client's
    // (client/native/NativeErrorCodes.h): a session request while a session
    // runs or starts, and no valid picture within frameInvalidTimeoutMs.
    static constexpr wchar_t SESSION_ERROR_REQUEST_WHILE_RUNNING[] = L"N13";
    static constexpr wchar_t SESSION_ERROR_NO_VALID_FRAME[] = L"TO1";
    // Queues the hiding of the web view for the game.
    void hideWebview();
    void hideWebviewOnKiteThread();
    // The session request's command name ("server", "noServer", ...): the
    // text after "vortelune://" up to the first '=' or '&'.
    static std::wstring SessionCommandName(const std::wstring& request);
    static const char* StateName(int state);
    // Swaps the first and third byte of every pixel of a 32-bit image of
    // exactly width x height x 4 bytes; false (nothing changed) otherwise.
    static bool SwapRedAndBlue(unsigned char* pixels, size_t length, int width, int height, int bitsPerPixel);

    // Tests: how the native client is made (null: the real constructor).
    using NativeClientFactory = std::function<VorteluneConnection::NativeVN*(
        const std::wstring& url, const std::wstring& inputMap, GameStyle style, PlatformController* controller,
        float displayFrameRate, KeyboardType keyboard, COSAEvent* healthEvent)>;
    static void SetNativeClientFactoryForTests(NativeClientFactory factory);

    // The queued parts: the game view around a new client (which it
    // publishes, or frees), and the teardown (t0: when stopGameSession ran,
    // accurate ms clock).
    void BuildGameView(std::unique_ptr<VorteluneConnection::NativeVN>& native, const std::wstring& request,
                       const kite2d::Size& ui, const std::wstring& layout);
    void TearDownGameSession(uint32_t t0);

    bool teardownQueued = false; // a stopGameSession's teardown has not run yet
    bool setupQueued = false; // an accepted request's game-view set-up has not run yet
    // Session requests and ends that came while a teardown was queued, in
    // order; the teardown runs them once it is done.
    static constexpr size_t kMaxDeferredSessionCommands = 16;
    std::deque<std::function<void()>> deferredSessionCommands;
    // Queues the command behind the queued teardown; false (logged) when
    // too many wait already.
    bool DeferSessionCommand(const char* what, std::function<void()> command);
    // The waiting commands, in order, until one queues a teardown again.
    void RunDeferredSessionCommands();
    int debugFontSize = 14;
    // END game-session set-up and teardown

    // BEGIN session states (VorteluneSceneStates*.cpp)
    // What the states ask of a session's native client (NativeVN's calls of
    // the same names). The scene's own answer wraps nativeSession; tests
    // install a stand-in (sessionClientForTests).
    class SessionClient {
    public:
        virtual ~SessionClient() = default;
        virtual bool HaveError() = 0;
        virtual std::wstring GetErrorCode() = 0;
        virtual std::wstring GetError() = 0;
        virtual bool IsStreamLive() = 0;
        virtual bool CheckEventQueue(std::wstring& text) = 0;
        virtual bool ReadControllerBack() = 0;
        virtual int ReadControllerKeyboard() = 0;
        virtual bool ReadControllerDebug() = 0;
        virtual bool ReadHostControllerStart() = 0;
        virtual int GetCursorType() = 0;
        virtual bool ShouldSendInitialStart() = 0;
        virtual void StartButtonEvent(int player, bool pressed) = 0;
        virtual void CoinButtonEvent(int player, bool pressed) = 0;
        virtual void PauseGame() = 0;
        virtual void ResumeGame(int resumeType) = 0; // 0 normal, 1 after an intro count
        virtual void ClientTakeOverPauseControl() = 0;
        virtual void ClientRelinquishPauseControl() = 0;
        virtual void BeginHUDTimers() = 0;
        virtual void SuspendGameControllerPoll() = 0;
        virtual void ResumeGameControllerPoll() = 0;
        virtual std::wstring ResetInputMapper(const std::wstring& inputMap) = 0;
        virtual int GetConnectionHealth() = 0; // 0..4, -1 unknown
    };
    // The session's client, or null when there is none. The caller holds a
    // read scope of nativeLock for as long as it uses the answer.
    SessionClient* sessionClient();
    SessionClient* sessionClientForTests = nullptr; // borrowed
    // The ms clock of the states (tests: stateClockForTests).
    uint32_t stateNow() const;
    std::function<uint32_t()> stateClockForTests;

    // The one way `state` changes: logs the transition, restarts stateTime
    // around a pause, and suspends the native client's controller poll in
    // the states where the scene polls or nothing plays.
    void setGameReadyState(StartGameStage s);
    // Gives the controller scans of state s to the kite thread (the suspend
    // set) or to the client's polling thread: never both at once. The caller
    // holds nativeLock.
    void handControllerScans(StartGameStage s);
    // The state's name ("NOT_RUNNING", ...); "Unknown state" above 8.
    static const char* getStateName(StartGameStage s);
    // The per-frame session driver and the overlays' update (kite thread,
    // from the per-frame update).
    void UpdateFrame();
    void UpdateHUD();
    // The page's start: hides the web view and starts or resumes the game
    // in the states where a start makes sense; refused (logged) otherwise.
    void requestGameStart();
    void lockAndStartGame();
    void startGame();

    // BEGIN stored values, store and save state
    // The page's platform commands (VorteluneSceneStored.cpp), its store
    // commands (VorteluneSceneStore.cpp, app/store/StoreManager.h) and save
    // state with the user's details (VorteluneSceneSave.cpp). Each takes the
    // whole command text; kite thread unless it says otherwise.

    // setStoredValue: name as it stands, value decoded, into the plain
    // store, logged by name only; "liveLoggingURL" and "liveLoggingLevel"
    // are refused, and so are the client's own keys ("startAddress",
    // "DeviceUuid", "noInputTimeout", "viewMode"). A name that marks a
    // secret (IsProtectedSettingName) goes to the keychain store; a plain
    // copy under the name is removed once the keychain holds the new value.
    void SetStoredValue(const std::wstring& command);
    // clearStoredValue: removes the name from the plain store (and from the
    // keychain store for a secret's name); the client's own keys are
    // refused.
    void ClearStoredValue(const std::wstring& command);
    // The shared list of secret-looking names (QVLogIsSecretName). Pure.
    static bool IsProtectedSettingName(const std::string& name);
    // Whether a stored start address may be used: an https address with a
    // host, or a bundled page ("ms-appx-web:///NAME", no ".." in it). Its
    // origin's pages command the client. Pure.
    static bool IsUsableStartAddress(const std::string& address);
    // The stored "startAddress" when it may be used (https or a bundled
    // page); empty otherwise, with a log line the first time a refused
    // value is read.
    static std::wstring storedStartAddress();
    // setViewMode: stored under "viewMode" for the next start's window.
    void setViewMode(const std::wstring& command);
    // openURL: the decoded address to the desktop's browser, when it is an
    // http or https address with a host; anything else is refused (logged).
    void openURL(const std::wstring& command);
    // Brings the window to the front (nothing without a GL view).
    void bringToFront();
    // platformLogin / platformToken: answered at once as unsupported.
    void BeginPlatformServiceLogin();
    void RequestPlatformToken(const std::wstring& command);
    // Runs the block once on the kite thread after `seconds`; nothing
    // without a scene, and nothing when it falls due after the scene went.
    static void waitFor(float seconds, std::function<void()> block);

    // payment: answered at once with process_error for its id.
    void makePurchase(const std::wstring& command);
    void RequestStoreCatalogue(); // storeCatalogue
    void StoreCustomerInfoRequest(const std::wstring& command); // getStoreCustomerInfo
    // kochava, kochavaJSON, identityLink: to the store manager.
    void KochavaEvent(const std::wstring& command);
    void KochavaJSONEvent(const std::wstring& command);
    void KochavaIdentityLink(const std::wstring& command);
    // fakeStore: storeName becomes the decoded parameter (empty: the
    // store manager's name again).
    void SetFakeStore(const std::wstring& command);

    // saveState: the save request for player 0 under a read scope of
    // nativeLock; every failure ends in one "saveStateResult" "false".
    void saveGame(const std::wstring& command);
    // {"sessionId":"..","slot":"..","region":".."}, each value
    // percent-encoded; slot "1" and region "eun" when empty. Pure (needs
    // initNativeNetworkAPI).
    static std::string SaveRequestText(const std::string& sessionId, const std::wstring& slot,
                                       const std::wstring& region);
    // The engine client's save answer (any thread): queues
    // "saveStateResult" for the scene that exists when the task runs, else
    // it is dropped; the scene itself is not touched on the calling thread.
    // EngineSaveStatusCallback has the engine's callback form
    // (CQVEngineClient::SaveStatusCallback), for the session set-up to
    // install.
    static void SaveStatusCallback(bool success, const std::wstring& message);
    static void EngineSaveStatusCallback(bool success, const wchar_t* reason);
    // Kite thread: queues "saveStateResult" for this scene.
    void SaveStateResult(bool success, const std::wstring& message);
    // updateUserDetails: the decoded avatar to avatarDisplay (queued).
    void UpdateUserDetails(const std::wstring& command);
    // updateTournamentPosition: the position's leading digits as the
    // tournament HUD's rank (queued); an empty or out-of-range position is
    // logged and changes nothing.
    void UpdateTournamentPosition(const std::wstring& command);
    // The leading decimal digits (0 when none); false past unsigned range.
    static bool ParseTournamentPosition(const std::wstring& text, unsigned* rank);
    // END stored values, store and save state

    // ---- pause and resume, the challenge intro and end, the back action
    // (VorteluneSceneStates.cpp)
    // The back action while playing, and the window going to the
    // background: pauses, shows the web view, "gamePaused" then "gameReady".
    void pauseGame();
    // "gamePaused" and the stream paused.
    void pauseGameSession();
    void resumePlay();
    void takeOverPauseControl();
    void relinquishPauseControl();
    void createIntroAnim();
    static void resumeDuringChallengeAnimStatic();
    static void challengeIntroComplete();
    void finishCurrentAnim();
    // A challenge's end event: CHALLENGE_COMPLETE, "challengeEnd", the
    // outro, then the end of the game.
    void endChallenge(bool scored);
    void backPressed();
    static void backPressedCallback();
    static void endGameCallback();

    // The challenge animations and HUDs: the intro (resume at "GO",
    // finished at its end; answers its length in ms), the outro (finished
    // at its end; its length), the clean-up, the HUDs' forced redraw and
    // their update from the native client's data display (under the read
    // scope of nativeLock). The scene's own overlays fill them at
    // construction (plugChallengeOverlays); tests may swap them. Unset: the
    // intro resumes and ends at once, the outro is 0 ms.
    struct ChallengeOverlays {
        std::function<int(std::function<void()> resume, std::function<void()> finished)> intro;
        std::function<int(std::function<void()> finished)> outro;
        std::function<void()> cleanup;
        std::function<void()> redrawHUDs;
        std::function<void()> updateHUDs;
    };
    ChallengeOverlays challengeOverlays;
    void plugChallengeOverlays(); // VorteluneSceneChallengeOverlays.cpp

    // The frame update's own clocks (ms clock; 0 with its flag clear: not
    // started).
    bool coinClockStarted = false;
    uint32_t lastCoinTime = 0, coinReleaseTime = 0;
    bool coinReleasePending = false;
    bool keyboardClockStarted = false;
    uint32_t lastKeyboardToggle = 0;
    bool debugClockStarted = false;
    uint32_t lastDebugToggle = 0;
    // The held start has counted as back once in this hold.
    bool startHeldActedOn = false;
    // END session states

    // BEGIN the page's commands (VorteluneSceneCommand*.cpp)
    // One entry of the command table: the name after "vortelune://" and
    // its handler, given the scene and the whole (widened) command text.
    struct PageCommand {
        const wchar_t* name;
        void (*run)(VorteluneScene& scene, const std::wstring& command);
    };
    // The table in matching order: the first entry whose name follows
    // "vortelune://" at the start of the text runs (so "kochavaJSON" is
    // tried before "kochava", and "quitNow" runs quit).
    static const std::vector<PageCommand>& PageCommands();
    // The entry the text runs, or null (any thread; pure).
    static const PageCommand* FindPageCommand(const std::wstring& command);
    // Whether a command may run from a page at `pageURL` (its main frame):
    // a page of the start address's origin (scheme, host and port), or a
    // file under `resourcesDir` (the bundled pages). *origin gets the
    // page's origin for the refusal line. Any thread; pure.
    static bool IsTrustedCommandPage(const std::string& pageURL, const std::wstring& startAddress,
                                     const std::string& resourcesDir, std::string* origin);
    // The log form of a command text: its name and the names of its
    // parameters, never their values ("vortelune://server?{user, session}").
    static std::string DescribeCommandForLog(const std::string& text);
    // Runs one command text as the page's script callback would, after the
    // page check (kite thread).
    static void RunPageCommand(const std::string& text);
    // control: the "control" parameter, decoded, becomes the session's input
    // map (under a read scope of nativeLock; needs a native client).
    void modifyControlMap(const std::wstring& text);
    // endgame: stops a running or starting session (stopGameSession);
    // without a native client or a queued set-up, or in NOT_RUNNING, it only
    // logs. While session requests wait for a teardown it waits behind them.
    void endGame();
    // END the page's commands

    // ---- Telemetry settings, the metrics thread, connection tests and
    // bandwidth measurement (VorteluneSceneTelemetry*.cpp,
    // VorteluneSceneConnectionTest*.cpp)
    // BEGIN telemetry and connection tests

    // The page's level names ("FATAL" 7 ... "TRACE" 1, case-sensitive); any
    // other text, the empty one included, is 4.
    static int MapUILogLevel(const std::string& name);
    // Whether a telemetry address may be used: https, or http to this
    // machine (127.0.0.0/8, localhost, [::1]) only.
    static bool IsAllowedTelemetryAddress(const std::string& url);

    void SetLoggingDetails(const std::wstring& command); // configureLogging
    void SetMetricsDetails(const std::wstring& command); // configureMetrics
    // logMessage: works without a scene; the text goes out as one line.
    static void LogUIMessage(const std::wstring& command);
    static void SendTestLogMessage(); // testLogging

    // The metrics settings as the metrics thread sees them: copied whole
    // under metricsSettingsLock. Call after changing metricsOutputFormat,
    // metricsURL or metricsSAS on the kite thread. A metricsURL that
    // IsAllowedTelemetryAddress refuses is logged and replaced by the one
    // published before (or the format's default, when allowed).
    struct MetricsSettings {
        METRICS_FORMAT format = METRICS_FORMAT_LINE;
        std::string url, sas;
    };
    void PublishMetricsSettings();
    MetricsSettings CurrentMetricsSettings(); // any thread

    // Paused and unreliable flags of a record (now and stateTime on the
    // plain ms clock).
    static void MetricsPauseFlags(StartGameStage state, uint32_t stateTime, uint32_t now, bool* paused,
                                  bool* unreliable);
    static void metricsThreadProcStatic(void* scene);
    void metricsThreadProc(); // "MetricsThread"
    // Tests: the clock the metrics thread reads (null: the OS clocks). Set
    // before the scene is made.
    static void SetMetricsClockForTests(OSATimeProvider* clock);
    // Tests: the interval the metrics thread starts with (0: 10000 ms), so
    // a run need not wait ten seconds for a record. Set before the scene is
    // made.
    static void SetMetricsIntervalForTests(uint32_t ms);

    // Frame update of a test-style session (now: the plain ms clock): makes
    // the script on the first frame with an engine client, then advances it.
    void StepConnectionTest(uint32_t now);
    // The same with the input sink given (tests; null: no script yet).
    void StepConnectionTestWith(uint32_t now, CQVInputSink* client);
    // The first game event of a test session: results to the page, then the
    // game ends. Frees the script.
    void endConnectionTest();
    // Frees the script of a session (set-up and teardown).
    void FreeConnectionTest();
    void BandwidthMeasure(const std::wstring& command); // bandwidthMeasure
    // The scene's end: cancels a running measurement, waits (bounded) for
    // its completion, and cuts the completion off from the scene.
    void EndBandwidthMeasurement();

    CritSect metricsSettingsLock{"MetricsSettings"};
    MetricsSettings publishedMetrics; // under metricsSettingsLock
    // What the running or last measurement's completion shares with the
    // scene (VorteluneSceneConnectionTest.cpp).
    struct MeasurementLink;
    std::shared_ptr<MeasurementLink> bandwidthLink; // under bandwidthLock
    // END telemetry and connection tests

    // BEGIN scene input (VorteluneSceneInput.cpp)
    // Kite thread, called by the engine's event dispatcher.

    // The keyboard listener on the scene; once, from init.
    void initKeyListener();
    // Presses and releases into the global key state (client/input/KeyState.h)
    // by convertKeypress. Releasing Escape runs backPressed first and stops
    // the event there.
    void onKeyPressed(kite2d::EventKeyboard::KeyCode code, kite2d::Event* event);
    void onKeyReleased(kite2d::EventKeyboard::KeyCode code, kite2d::Event* event);
    // The mouse and touch listeners (retained in mouseListener,
    // touchListener; the session teardown removes them) and the virtual
    // joystick. From the game view's set-up; a second call adds nothing.
    void initTouch();
    bool onTouchBegan(kite2d::Touch* touch, kite2d::Event* event);
    bool onTouchMoved(kite2d::Touch* touch, kite2d::Event* event);
    bool onTouchEnded(kite2d::Touch* touch, kite2d::Event* event);
    // While the pointer is captured, a middle press flips pointerEnabled;
    // neither it nor its release reaches the game.
    bool onMouseDown(kite2d::EventMouse* event);
    bool onMouseMove(kite2d::EventMouse* event);
    bool onMouseUp(kite2d::EventMouse* event);
    // One pointer event (touch, or null with a mouse event; type 1 began, 0
    // moved, -1 ended) to the touch buttons, the virtual keyboard, the
    // virtual joystick or the game, in that order; true when used. Holds a
    // read scope of nativeLock. A press begun on a touch button keeps its
    // moves and release from the game; a window of no size sends nothing.
    bool onTouch(kite2d::Touch* touch, kite2d::Event* event, int type);
    // With the engine's controller back end only: queues the controller
    // listener's set-up and starts discovery. From init and the game view.
    void initController();
    void onControllerButtonPressed(kite2d::Controller* controller, int button, kite2d::Event* event);
    void onControllerButtonReleased(kite2d::Controller* controller, int button, kite2d::Event* event);
    void onControllerAxis(kite2d::Controller* controller, int axis, kite2d::Event* event);
    void onControllerConnected(kite2d::Controller* controller, kite2d::Event* event);
    void onControllerDisconnected(kite2d::Controller* controller, kite2d::Event* event);
    void initFocusListener();
    // lastInputForm and its time in inputFormTimes.
    void setLastInput(INPUT_FORM form);
    bool HasInputForm(INPUT_FORM form) const;
    // Ms clock (inputClock): the latest touch-button or touch use; with the
    // mouse too (the idle cursor).
    uint32_t GetLastTouchTime() const;
    uint32_t GetLastTouchOrMouseTime();
    // GAMEPAD_OWNER_NATIVE keeps the display awake; GAMEPAD_OWNER_FRONT_END
    // lets it sleep. A grab while held, or a release while not held, is
    // logged and changes nothing.
    void GrabGamepad();
    void ReleaseGamepad();
    // focusMode FOCUS_MODE_UI / FOCUS_MODE_GAME.
    void GamepadToUIMode();
    void GamepadToGameMode();

    // Tests: replaces Escape's back action (empty: backPressed).
    std::function<void()> backKeyAction;
    // Tests: the clock of the input times (borrowed; null: the accurate ms
    // clock).
    OSATimeProvider* inputClock = nullptr;
    uint32_t InputNowMs() const;
    // The middle press that toggled the pointer is held; its release is
    // kept from the game.
    bool middleToggleHeld = false;
    // END scene input

    // BEGIN scene virtual keyboard (VorteluneSceneKeyboard*.cpp)
    // Kite thread. trigger: 1 typing input only (nothing shown), 2 the
    // keyboard touch button, else a controller's request.

    void AddAKeyboard(int trigger);
    // The keyboard touch button's action: KeyboardPressed(2) while the
    // scene exists.
    static void KeyboardPressedCallback();
    // Hides an active keyboard, else shows it.
    void KeyboardPressed(int trigger);
    void ShowVirtualKeyboard(int trigger);
    // Typing input off at once; the keyboard slides out and is removed.
    void HideVirtualKeyboard();
    // Per frame: the slide (0.05 a frame), the controller's direction bits
    // and press bit, the key pictures. Opens scopes of nativeLock itself:
    // call it with none open.
    void UpdateVKeyboard();
    // Pointer input, position normalised to the window (x from the left, y
    // from the bottom), type 1 began, 0 moved, -1 ended; the caller holds a
    // read scope of nativeLock. Presses the key under the point where the
    // keyboard is now (also while it slides); nothing in the upper half.
    void UpdateVKeyboard(float x, float y, int spare, int type);
    // Releases the held key, removes the picture, back to game input. Call
    // it without holding the write scope of nativeLock.
    void removeVKeyboard();
    // Presses the key of that index (first releasing a held one, so no key
    // stays down), or with -1 releases the held key; a left shift it sent
    // down goes up with the key. The caller holds a scope of nativeLock.
    void UpdateVKeyboardState(int keyIndex);
    // The key pictures for caps lock, the shift latch and the held key.
    void UpdateVKeyboardSpriteState();
    // A left shift the keyboard sent down with the held key.
    bool virtualKeyboardShiftDown = false;
    // A pointer press on a key is down (until a pointer release).
    bool virtualKeyboardPointerDown = false;
    // END scene virtual keyboard

    // BEGIN debug tools (VorteluneSceneDebug*.cpp)
    // Kite thread. The input-map and swap-interval edit boxes a session
    // with "controlEdit=true" shows over the game, the profiler's feed, and
    // the scene graph dumped to the log.

    // Return in a debug box: the input-map box's text, its line ends made
    // CR LF, is parsed as the session's input map ("Parsed OK" or the
    // parser's error under the box; without a native client the result is
    // left as it was); the swap-interval box's leading digits (none: 0,
    // above 255: 255) go to SetSwapInterval. Other boxes: nothing.
    void editBoxReturn(kite2d::ui::EditBox* editBox) override;
    // The two boxes and the result text at SCREEN_LAYER_DEBUG, in the
    // debug font size; the input-map box shows `inputMap`, the swap box
    // `swapInterval`. Nothing when they already exist.
    void CreateDebugEditBoxes(const std::wstring& inputMap, int fontSize);
    // Takes them off the scene (the session's teardown); nothing when absent.
    void RemoveDebugEditBoxes();
    // Stacks the boxes and the text down from the top-left corner of the UI
    // (points); nothing without the input-map box and its text.
    void recalculateDebugItemPosition(const kite2d::Size& ui);
    // With showLagGraph: the profiler over the scene at the UI size, and
    // every overlay placed again at the next picture scaling.
    void SetupLagGraphStuff();
    // After a swap that completed a frame's record, under the caller's read
    // scope of nativeLock with a native client: the step durations of the
    // newest input and the frame on screen, handed to the profiler by a
    // queued task that reads the engine client under its own read scope.
    void UpdateLagBarTexture();
    // "Kite Node Hierarchy" then the scene's nodes, one line each, indented
    // by a tab per depth; nothing (no node visited) when the logger would
    // drop the level.
    void LogNodeHierarchy(QVLogLevel level);
    void LogNode(QVLogLevel level, kite2d::Node* node, unsigned depth);
    // Every CR made CR LF, then CR LF LF made CR LF: lone CRs and CR LF
    // pairs both end as one CR LF; lone LFs stay.
    static std::string NormaliseLineEnds(const std::string& text);
    // A pointer press that begins on a debug box or on the shown profiler
    // overlay is theirs to its release: true for its events (press, moves,
    // release), which the game must not get. (x, y) in GL points; type 1
    // press, 0 move, -1 release, as onTouch's.
    bool DebugToolsTakePointerEvent(int id, bool mouse, float x, float y, int type);
    // Whether the GL point lies on the input-map or swap-interval box.
    bool PointIsOnDebugBox(float x, float y) const;
    // While the game is shown the window holds the keyboard (the
    // first-responder lock), which would keep a box from opening its text
    // field: a touch begun on a box lifts the lock for that tap, and a task
    // queued at its end puts it back while the game is still shown (the
    // open field keeps the X focus it took until typing ends).
    void InstallDebugBoxTapListener();
    void RemoveDebugBoxTapListener();
    kite2d::EventListener* debugBoxTapListener = nullptr; // retained; runs before the boxes' own
    bool debugBoxLiftedLock = false;
    PointerPressOwner debugBoxPresses;
    // END debug tools

    // What the overlays need of the scene (its layers, its kite-thread
    // queue, the session under the "Native" lock), as their interface.
    class OverlayHost final : public TouchOverlayHost {
    public:
        explicit OverlayHost(VorteluneScene& scene) : _scene(scene) {}
        void AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) override;
        void RemoveChildLayer(kite2d::Node* node, bool cleanup) override;
        void PerformFunctionInKiteThread(std::function<void()> task) override;
        WORMCritSect& NativeLock() override;
        VorteluneConnection::NativeVN* NativeSession() override;

    private:
        VorteluneScene& _scene;
    };

    // ---- members, in the order the scene declares them
    // Kite thread unless the comment says otherwise.

    WORMCritSect nativeLock{"Native"}; // guards nativeSession
    OverlayHost overlayHost{*this};
    bool virtualKeyboardActive = false;
    kite2d::Size visibleSizeCache; // width -1 forces the overlays to be placed again
    kite2d::Size lastFrameSize; // a change hides and re-shows the web view
    GamepadNotifications gamepadNotifications; // the platform controller's listener
    ChallengeHUD challengeHUD;
    ChallengeAnimation challengeAnimation;
    TournamentHUD tournamentHUD;
    VirtualKeyboardSprites* virtualKeyboard = nullptr; // owned
    bool virtualKeyboardDirty = false;
    kite2d::Texture2D* gameTexture = nullptr; // one reference
    kite2d::Sprite* gameSprite = nullptr; // "GameTexture"
    kite2d::Node* nativeNode = nullptr; // "NativeNode", retained
    kite2d::experimental::ui::WebView* webView = nullptr; // retained, kept for the scene's life
    FocusMode focusMode = FOCUS_MODE_NONE;
    GamepadOwner gamepadOwner = GAMEPAD_OWNER_NONE;
    uint16_t uploadedFrame = 0; // 0: no valid frame
    uint16_t displayedFrame = 0;
    // A new picture's upload task is queued and has not started: later
    // pictures queue none (the task uploads the newest one). Any thread.
    std::atomic<bool> uploadQueued{false};
    VorteluneConnection::NativeVN* nativeSession = nullptr; // owned; under nativeLock
    std::vector<uint8_t> frameBuffer; // 4 bytes per pixel
    std::string userId, sessionId, gameId, server, requestId;
    std::wstring sessionURL; // without "vortelune://"
    uint32_t drawBeginTime = 0, swapReadyTime = 0;
    COSAThread metricsThread; // "MetricsThread"
    COSAEvent metricsEvent;
    std::atomic<uint8_t> metricsStop{0}; // any thread; 1 ends the metrics thread
    std::atomic<uint32_t> metricsIntervalMs{10000}; // read by the metrics thread
    METRICS_FORMAT metricsOutputFormat = METRICS_FORMAT_LINE;
    std::string metricsURL, metricsSAS;
    // The state machine writes these two on the kite thread; the metrics
    // thread reads them (its paused and unreliable flags).
    std::atomic<uint32_t> stateTime{0};
    bool fakeCoin = false;
    vortelune::ConnectionTestExecutor* connectionTest = nullptr; // owned
    COSAEvent wakeEvent; // any thread signals it: wakes the frame pacing
    bool autostartDisabled = false;
    GameStyle gameStyle = GAME_STYLE_NONE;
    std::atomic<StartGameStage> state{NOT_RUNNING}; // see stateTime
    uint32_t startPressTime = 0;
    kite2d::EventDispatcher* eventDispatcher = nullptr;
    kite2d::EventListener* touchListener = nullptr; // retained
    kite2d::EventListener* mouseListener = nullptr; // retained
    PlatformController* platformController = nullptr; // owned
    KiteController* kiteController = nullptr; // platformController when it is the engine back end
    kite2d::EventListenerController* controllerListener = nullptr; // retained
    VirtualJoystick* virtualJoystick = nullptr; // owned
    kite2d::ui::EditBox* inputMapEditBox = nullptr;
    kite2d::ui::Text* inputMapResultText = nullptr;
    kite2d::ui::EditBox* swapIntervalEditBox = nullptr;
    bool showLagGraph = false;
    TouchButtonManager* touchButtons = nullptr; // owned
    ConnectionStrengthIndicator* connectionIndicator = nullptr; // owned
    AvatarDisplay avatarDisplay{overlayHost};
    uint32_t lastMouseTime = 0;
    INPUT_FORM lastInputForm = INPUT_FORM_NONE;
    std::map<INPUT_FORM, uint32_t> inputFormTimes;
    LocalSettings* settings = nullptr; // owned
    uint32_t startHeldSince = 0;
    std::atomic<RedrawMode> redrawMode{REDRAW_MODE_TIED_SWAP}; // read by the engine thread's new-frame callback
    int swapInterval = 0;
    OSAGuid deviceGuid; // the setting "DeviceUuid"
    OSAGuid clientRunGuid; // new for every run
    QVLogEventHubDestination* eventHubLog = nullptr; // owned, registered with the logger
    bool pointerCaptured = false, pointerEnabled = false, firstCapture = true;
    DebugGraphManager profiler;
    kite2d::Image disconnectImage;
    bool showControllerDebug = false;
    ControllerDebugManager controllerDebug;
    CritSect bandwidthLock{"BandwidthMeter", 0};
    BandwidthMeter* bandwidthMeter = nullptr; // owned, under bandwidthLock
    // How long the scene's end waits for a cancelled measurement to finish
    // (tests shorten it); one that finishes later finds the scene gone.
    uint32_t bandwidthEndWaitMs = 15000;
    bool frameInvalidTimerRunning = false;
    uint32_t frameInvalidSince = 0;
    uint32_t frameInvalidTimeoutMs = 10000;

protected:
    VorteluneScene();
    ~VorteluneScene() override;
    bool init() override;

private:
    // Tasks the scene queues hold this token weakly and do nothing once the
    // scene has gone, so none outlives it.
    std::weak_ptr<void> lifeToken() const { return _lifeToken; }
    // True while this object lives and is still the instance (not after
    // DestroyVorteluneScene, even while the Director holds it).
    bool isStillTheScene(const std::weak_ptr<void>& alive) const {
        return !alive.expired() && getVorteluneScene() == this;
    }
    std::shared_ptr<void> _lifeToken;

    // showWebView's kite-thread part, and the delayed first show of a new
    // web view.
    void showWebViewNow(uint32_t calledAtMs);
    void firstShowOfWebView(const std::weak_ptr<void>& alive);

    static std::atomic<VorteluneScene*> s_vorteluneScene;
    static std::atomic<bool> s_shuttingDown;
};
