// The scene's single instance, construction, init, destruction, the layer
// tree and the hand-off of work to the kite thread.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualJoystick.h"
#include "app/overlays/VirtualKeyboardSprites.h"

#include "kite/base/Director.h"
#include "kite/base/EventListener.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/GLView.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/WebView.h"

#include "client/controller/KiteController.h"
#include "client/controller/PlatformController.h"
#include "client/native/NativeVN.h"
#include "client/services/BandwidthMeter.h"
#include "client/services/CurlSession.h"
#include "client/services/QVLogNetworkDestination.h"
#include "client/settings/LocalSettings.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/KiteThread.h"

#include <mutex>
#include <new>

std::atomic<VorteluneScene*> VorteluneScene::s_vorteluneScene{nullptr};
std::atomic<bool> VorteluneScene::s_shuttingDown{false};

namespace {

const char* const kDeviceUuidKey = "DeviceUuid";
constexpr uint64_t kEventHubFlushSize = 500;

// The kite-thread queue for callers on other threads, who must not touch the
// Director. Taken on the kite thread whenever it asks; the queue itself
// refuses tasks once its scheduler has gone.
std::mutex g_queueLock;
kite2d::KiteTaskQueueHandle g_kiteQueue; // under g_queueLock

// Kite thread.
kite2d::KiteTaskQueueHandle refreshKiteQueue() {
    kite2d::KiteTaskQueueHandle queue = kite2d::kiteQueueOfCurrentDirector();
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_kiteQueue = queue;
    return queue;
}

} // namespace

// ---- the single instance

VorteluneScene* VorteluneScene::createScene() {
    if (VorteluneScene* existing = s_vorteluneScene.load())
        return existing;
    if (s_shuttingDown.load())
        return nullptr;
    refreshKiteQueue(); // the constructor queues work before the kite thread is marked
    auto* scene = new (std::nothrow) VorteluneScene();
    if (scene == nullptr)
        return nullptr;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    scene->setName("VorteluneScene");
    scene->LogGeneralClientDetails();
    scene->retain(); // dropped by DestroyVorteluneScene
    if (kite2d::Director* director = kite2d::Director::getInstance())
        if (kite2d::Scheduler* scheduler = director->getScheduler())
            scheduler->setNewTaskCallback(&scene->wakeEvent);
    return scene;
}

VorteluneScene* VorteluneScene::getVorteluneScene() { return s_vorteluneScene.load(); }

void VorteluneScene::DestroyVorteluneScene() {
    // The pointer goes first: a static callback that runs while the scene
    // is being destroyed must already find no scene.
    if (VorteluneScene* scene = s_vorteluneScene.exchange(nullptr))
        scene->release();
    s_shuttingDown.store(true);
}

bool VorteluneScene::VorteluneSceneIsValid() { return s_vorteluneScene.load() != nullptr; }

void VorteluneScene::AllowNewSceneForTests() { s_shuttingDown.store(false); }

// ---- the kite-thread hand-off

bool VorteluneScene::PerformFunctionInKiteThread(const std::function<void()>& function) {
    if (!function)
        return false;
    kite2d::KiteTaskQueueHandle queue;
    if (IsThisKiteThread()) {
        queue = refreshKiteQueue();
    } else {
        std::lock_guard<std::mutex> hold(g_queueLock);
        queue = g_kiteQueue;
    }
    if (!queue || !queue->enqueue(function)) {
        QVLogLine(WARNING, "PerformFunctionInKiteThread: no kite-thread queue; the task is dropped.");
        return false;
    }
    return true;
}

void VorteluneScene::NewTaskScheduledCallback(void* scene) {
    if (scene != nullptr)
        static_cast<VorteluneScene*>(scene)->wakeEvent.SetEvent();
}

void VorteluneScene::AvatarResizedCallback(const kite2d::Size& avatar, const kite2d::Size& uiSize) {
    VorteluneScene* scene = getVorteluneScene();
    if (scene != nullptr && scene->connectionIndicator != nullptr)
        scene->connectionIndicator->PlaceBesideAvatar(avatar, uiSize);
}

// ---- the overlays' view of the scene

void VorteluneScene::OverlayHost::AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) {
    _scene.AddChildLayer(node, layer, name);
}

void VorteluneScene::OverlayHost::RemoveChildLayer(kite2d::Node* node, bool cleanup) {
    _scene.RemoveChildLayer(node, cleanup);
}

void VorteluneScene::OverlayHost::PerformFunctionInKiteThread(std::function<void()> task) {
    VorteluneScene::PerformFunctionInKiteThread(task);
}

WORMCritSect& VorteluneScene::OverlayHost::NativeLock() { return _scene.nativeLock; }

VorteluneConnection::NativeVN* VorteluneScene::OverlayHost::NativeSession() { return _scene.nativeSession; }

// ---- construction, init, destruction

VorteluneScene::VorteluneScene() : _lifeToken(std::make_shared<int>(0)) {
    clientRunGuid = newGuid();
    PerformFunctionInKiteThread([] {
        MarkAsKiteThread();
        QVLogRegisterThread("KiteThread");
    });
    avatarDisplay.SetResizedCallback(&VorteluneScene::AvatarResizedCallback);
    plugChallengeOverlays();
}

bool VorteluneScene::init() {
    if (!kite2d::Scene::init())
        return false;
    s_vorteluneScene.store(this);
    settings = LocalSettings::create();

    const std::string storedGuid = settings->readSetting(kDeviceUuidKey, SETTING_UNENCRYPTED);
    deviceGuid = OSAGuid(storedGuid);
    if (!deviceGuid.isValid()) {
        deviceGuid = newGuid();
        settings->writeSetting(kDeviceUuidKey, deviceGuid.str(), SETTING_UNENCRYPTED);
        QVLogLine(IMPORTANT, "New DeviceUuid: %s", deviceGuid.str().c_str());
    }

    eventHubLog =
        new QVLogEventHubDestination(deviceGuid.str(), clientRunGuid.str(), static_cast<QVLogLevel>(LOWEST_LOG_LEVEL),
                                     static_cast<QVLogLevel>(IMMEDIATE_FLUSH_LOG_LEVEL), kEventHubFlushSize);
    QVLogAddDestination(eventHubLog);

    initNativeNetworkAPI("");
    initKeyListener();

    platformController = PlatformController::Create(CONTROLLER_PREFERENCE_SDL);
    platformController->SetListener(&gamepadNotifications);
    kiteController = dynamic_cast<KiteController*>(platformController);
    initController();

    if (kite2d::Director* director = kite2d::Director::getInstance())
        if (kite2d::GLView* view = director->getOpenGLView())
            visibleSizeCache = view->getFrameSize();

    // Reported on whichever thread scans the controllers; the page hears of
    // a key only while it has the input.
    gamepadNotifications.SetKeyNameCallback([](const std::wstring& keyName) {
        PerformFunctionInKiteThread([keyName] {
            VorteluneScene* scene = getVorteluneScene();
            if (scene != nullptr && scene->focusMode == FOCUS_MODE_UI)
                scene->SendUIControllerMessage(keyName);
        });
    });

    showWebView();

    metricsThread.SetPriority(COSAThread::PRIORITY_LOW);
    if (!metricsThread.CreateThread(&VorteluneScene::metricsThreadProcStatic, this, "MetricsThread"))
        QVLogLine(ERROR, "Could not start the metrics thread.");

    nativeNode = kite2d::Node::create("NativeNode");
    if (nativeNode != nullptr) {
        // The base's addChild: ours would put it under itself.
        kite2d::Scene::addChild(nativeNode, 0, "NativeNode");
        nativeNode->retain();
    }
    return true;
}

VorteluneScene::~VorteluneScene() {
    _lifeToken.reset(); // queued and delayed tasks of this scene now do nothing
    if (s_vorteluneScene.load() == this)
        s_vorteluneScene.store(nullptr);

    if (nativeNode != nullptr) {
        nativeNode->release();
        nativeNode = nullptr;
    }
    stopGameSession();
    EndBandwidthMeasurement(); // before the meter pointer and its lock go
    FreeConnectionTest();
    if (eventHubLog != nullptr) {
        QVLogRemoveDestination(eventHubLog);
        delete eventHubLog;
        eventHubLog = nullptr;
    }
    if (kite2d::KiteTaskQueueHandle queue = kite2d::kiteQueueOfCurrentDirector())
        queue->setNewTaskEvent(nullptr);
    if (kite2d::Director* director = kite2d::Director::getInstance())
        if (kite2d::Scheduler* scheduler = director->getScheduler())
            scheduler->unscheduleAllForTarget(this);
    if (platformController != nullptr)
        platformController->SetListener(nullptr);
    gamepadNotifications.SetKeyNameCallback(nullptr);
    avatarDisplay.SetResizedCallback(nullptr);
    avatarDisplay.ClearImage();

    metricsStop.exchange(1);
    metricsEvent.SetEvent();
    COSAThread::StopThread(metricsThread);

    // Freed here rather than in a queued task: a task must never run after
    // the scene is gone, and without a Director it would never run at all.
    {
        WORMCritSectScopeWrite hold(nativeLock);
        if (nativeSession != nullptr) {
            nativeSession->Shutdown();
            delete nativeSession;
            nativeSession = nullptr;
        }
    }
    // Left by a session the teardown did not end.
    delete touchButtons;
    touchButtons = nullptr;
    delete virtualJoystick;
    virtualJoystick = nullptr;
    delete connectionIndicator;
    connectionIndicator = nullptr;
    delete virtualKeyboard;
    virtualKeyboard = nullptr;

    kiteController = nullptr;
    delete platformController; // after the native client, whose input target polls it
    platformController = nullptr;
    delete settings;
    settings = nullptr;

    RemoveDebugBoxTapListener(); // not tied to a node: the dispatcher would keep it
    if (webView != nullptr) {
        webView->setOnJSCallback(nullptr);
        webView->setOnDidFailLoading(nullptr);
        webView->release();
        webView = nullptr;
    }
    if (gameTexture != nullptr) {
        gameTexture->release();
        gameTexture = nullptr;
    }
    for (kite2d::Ref** held :
         {reinterpret_cast<kite2d::Ref**>(&touchListener), reinterpret_cast<kite2d::Ref**>(&mouseListener)}) {
        if (*held != nullptr) {
            (*held)->release();
            *held = nullptr;
        }
    }
}

// ---- layers

void VorteluneScene::AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) {
    addChild(node, static_cast<int>(layer), name);
}

void VorteluneScene::RemoveChildLayer(kite2d::Node* node, bool cleanup) {
    if (nativeNode != nullptr && node != nullptr)
        nativeNode->removeChild(node, cleanup);
}

void VorteluneScene::addChild(kite2d::Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr)
        return;
    if (nativeNode == nullptr) {
        QVLogLine(ERROR, "addChild: no NativeNode yet; '%s' not added.", name.c_str());
        return;
    }
    if (child->getParent() == nativeNode)
        return;
    nativeNode->addChild(child, localZOrder, name.empty() ? child->getName() : name);
}

void VorteluneScene::addChild(kite2d::Node* child) {
    QVLogLine(CRITICAL, "Attempt to addChild to main view avoiding the AddChildLayer() function - this may cause "
                        "visual corruption.");
    if (child != nullptr) // the base's own form: Node::addChild(child) would come back to ours
        kite2d::Scene::addChild(child, child->getLocalZOrder(), child->getName());
}

void VorteluneScene::removeChild(kite2d::Node* child, bool cleanup) {
    if (child == nullptr)
        return;
    // A node that went straight into the scene (addChild(Node*), the
    // default camera) can still leave it.
    if (child->getParent() == this)
        kite2d::Scene::removeChild(child, cleanup);
    else if (nativeNode != nullptr)
        nativeNode->removeChild(child, cleanup);
}
