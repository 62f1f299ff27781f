#pragma once
// The main scene on the engine's real window: the shared 1280 x 720 view on
// the process's private Xvfb, a fresh Director per test on its built-in
// services, settings and caches in a temporary home made once per binary,
// and the bundled pages from the build's resource folder. The web view is
// WebKitGTK's; what reaches the screen is read from the X server.
//
// Test thread only (it is the kite thread).

#include "app/scene/VorteluneScene.h"

#include "kite/base/Director.h"

#include "support/common/LogCapture.h"
#include "support/xserver/ScreenPixel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace scenetest {

// Runs Director frames (about 100 a second) until `done` answers true or
// `limitMs` of real time has passed; true when it did.
bool RunFramesUntil(const std::function<bool()>& done, int limitMs);
// Runs frames for `ms` of real time.
void RunFramesFor(int ms);

// The colour of one root-window pixel (import), "r,g,b"; "" when it cannot
// be read.
using vltest::ScreenPixel;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Destroys the scene if the test did not, then the Director; lets the
    // next test make a scene again.
    void TearDown() override;

    // createScene, run by the Director; the first frame runs its queued
    // start-up (the web view is made there).
    VorteluneScene* makeScene(bool run = true);
    // Waits (frames, bounded) for the scene's web view to exist.
    bool waitForWebView();

    kite2d::Director* director = nullptr;
    VorteluneScene* scene = nullptr;
    vltest::LogCapture log;
};

} // namespace scenetest
