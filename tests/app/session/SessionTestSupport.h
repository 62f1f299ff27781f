#pragma once
// Sessions in the main scene on the engine's real window: the scene of
// SceneTest with its front end a page served by the python HTTP peer, which
// posts every message the application gives it back to the peer (read back
// here in arrival order), and GL read-backs of the frames the scene draws,
// taken just before their swap.
//
// Test thread only (it is the kite thread).

#include "SceneTestSupport.h"

#include "support/gl/GLPixels.h"
#include "support/http/TestServers.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sessiontest {

// `text` as a single-quoted JavaScript string literal.
std::string JsString(const std::string& text);

class SessionTest : public scenetest::SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the scene with the echo page and waits (bounded) for the page to
    // be shown with the input (FOCUS_MODE_UI).
    void startScene();
    // The messages the page received so far, in order.
    std::vector<nlohmann::json> pageMessages() const;
    // How many of them have this "type".
    int pageMessageCount(const std::string& type) const;
    // The last of them with this "type", or an empty object.
    nlohmann::json lastPageMessage(const std::string& type) const;
    // The page posts the text a JavaScript expression makes.
    void pagePostsExpression(const std::string& expression);
    // The page posts a command text, as the front end does.
    void pagePosts(const std::string& command);
    // Waits (running frames) until the page has `count` messages of `type`.
    bool waitForPageMessages(const std::string& type, int count, int limitMs);
    // Waits (running frames) until a session is published and its first
    // picture is on screen.
    bool waitForPicture(int limitMs);
    // Waits (running frames) until no session and no teardown remain.
    bool waitForTeardown(int limitMs);
    // Runs frames until one is drawn and returns its picture (the window's
    // frame size, from the bottom-left pixel); empty when none was drawn.
    vltest::PixelBlock captureFrame(int limitMs);

    int swaps = 0; // frames drawn since startScene
    bool captureNext = false;
    bool pageLoaded = false;
    vltest::PixelBlock captured;

    vltest::TempDir pages{"vl-session-pages"};
    vltest::PythonHttpPeer peer;
};

// An `import` screenshot of the root window as packed RGB rows (top row
// first), or empty when it cannot be taken; `savePath` keeps it as PNG
// when given.
std::vector<uint8_t> Screenshot(int* width, int* height, const std::string& savePath = "");

} // namespace sessiontest
