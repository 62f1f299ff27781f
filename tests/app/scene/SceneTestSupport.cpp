/*
 * Gives each scene test a fresh Director on a window shared between tests, and drives frames by
 * hand through mainLoop(). SetUp() must run before makeScene(), which needs the Director;
 * TearDown() undoes both and lifts the bar on creating another scene.
 */
#include "SceneTestSupport.h"

#include "WindowSceneTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/linux/FileUtilsLinux.h"

#include "support/common/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace scenetest {

namespace {

// Settings (the plain store, the keychain file) and caches of the whole
// binary live here, never in the user's home.
class TemporaryHome : public ::testing::Environment {
public:
    // Runs during the initialisation of globals, through g_home, so the variables are set before
    // any test starts.
    TemporaryHome() : _home("vl-scene-home") {
        setenv("HOME", _home.Path().c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            setenv(name, (_home.Path() + "/" + name).c_str(), 1);
    }

private:
    vltest::TempDir _home;
};

::testing::Environment* const g_home = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

} // namespace

// Without a Director no frame runs, but the wait goes on until the condition holds or the time is
// up.
bool RunFramesUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (kite2d::Director* director = kite2d::Director::getInstance())
            director->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The condition never holds, so the frames run for the full time and the false result is expected.
void RunFramesFor(int ms) {
    RunFramesUntil([] { return false; }, ms);
}

void SceneTest::SetUp() {
    std::string why;
    kite2d::GLViewImpl* view = windowscene::SharedView(&why);
    ASSERT_NE(view, nullptr) << why;
    // The reset comes before getInstance(), so that the pointer kept for the test belongs to the
    // new Director.
    kite2d::Director::ClearAndReset();
    director = kite2d::Director::getInstance();
    director->setOpenGLView(view);
    auto* files = dynamic_cast<kite2d::FileUtilsLinux*>(kite2d::FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    files->setResourceDirectory(VL_RESOURCES_DIR);
    // Loopback only: never the service's own address.
    VorteluneScene::setStartAddressOverride(L"ms-appx-web:///testpage.html");
}

// The scene goes first, while a Director still exists to run the 50 ms of frames after it. The
// pool is then emptied before the Director is reset, so objects awaiting release do not outlast
// it.
void SceneTest::TearDown() {
    VorteluneScene::DestroyVorteluneScene();
    scene = nullptr;
    RunFramesFor(50);
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    kite2d::Director::ClearAndReset();
    director = nullptr;
    VorteluneScene::AllowNewSceneForTests();
    VorteluneScene::setStartAddressOverride(L"");
}

VorteluneScene* SceneTest::makeScene(bool run) {
    scene = VorteluneScene::createScene();
    if (scene != nullptr && run)
        director->runWithScene(scene);
    // One frame runs even when no scene was created or it was not to be run; the caller checks for
    // nullptr.
    director->mainLoop();
    return scene;
}

bool SceneTest::waitForWebView() {
    // A null scene is not an error here: it uses up the 5 seconds and gives false.
    return RunFramesUntil([this] { return scene != nullptr && scene->webView != nullptr; }, 5000);
}

} // namespace scenetest
