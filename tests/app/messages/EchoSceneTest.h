#pragma once
// The real main scene on the echo page: the python HTTP peer on 127.0.0.1
// serves the page and records what the page's messageFromNative was given.
// Header-only, for the scene tests of the messages and the storage folders.

#include "EchoPage.h"
#include "SceneTestSupport.h"

#include "app/scene/NativeUIMetrics.h"
#include "osa/OSAStrings.h"

#include "support/common/TempDir.h"

#include <fstream>
#include <map>
#include <string>

namespace echopage {

class EchoSceneTest : public scenetest::SceneTest {
protected:
    // `pagesPrefix` names the temporary folder the page is served from.
    explicit EchoSceneTest(const std::string& pagesPrefix) : pages(pagesPrefix) {}

    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetNativeUIParametersForTests();
        std::ofstream(pages.Path() + "/echo.html") << kPage;
        ASSERT_TRUE(peer.Start("", "", pages.Path()));
        VorteluneScene::setStartAddressOverride(toWstring(peer.Url("/pages/echo.html")));
    }
    void TearDown() override {
        SceneTest::TearDown();
        peer.Stop();
        ResetNativeUIParametersForTests();
    }
    // The scene with its page loaded (the web view's own setPlatform, echo
    // 0, has come back).
    void startWithPage() {
        ASSERT_NE(makeScene(), nullptr);
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return echoes().count(0) == 1; }, 15000))
            << "the echo page never loaded\n"
            << log.Dump();
    }
    std::map<int, std::string> echoes() const { return Posted(peer, "echo"); }

    vltest::TempDir pages;
    vltest::PythonHttpPeer peer;
};

} // namespace echopage
