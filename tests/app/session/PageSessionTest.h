#pragma once
// A session the page starts: the scene's real WebKitGTK view posts the
// command text (through window.webkit.messageHandlers.vortelune, or as a link
// it follows), the native client connects on loopback to the test game
// server, and the page's messages are read back. Header-only, over the
// loopback session.
//
// Test thread only (it is the kite thread).

#include "LoopbackSessionTest.h"

#include "client/input/InputTarget.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/ui/WebView.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace sessiontest {

// Every byte but letters and digits as %XX, as the front end encodes a
// command's values.
inline std::string UrlEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

class PageSessionTest : public LoopbackSessionTest {
protected:
    static constexpr int kFrameMs = 33;

    PageSessionTest(int localPortOffset, int frameMs = kFrameMs) : LoopbackSessionTest(localPortOffset, frameMs) {}

    // The page follows a link to a command text.
    void pageFollowsLink(const std::string& command) {
        scene->webView->evaluateJS("var a = document.createElement('a'); a.href = " + JsString(command) +
                                   "; document.body.appendChild(a); a.click();");
    }
    // A session request for the test game server; `extra` is appended as it
    // stands ("&name=value...").
    std::string sessionRequest(const std::string& extra = "") const {
        return "vortelune://server=127.0.0.1&port=" + std::to_string(server.Port()) + "&sessionId=s1&userId=u1" + extra;
    }
    // The page's post reaches the scene inside the frames' event pump; the
    // client then identifies itself to the server.
    bool waitForClient(int limitMs = 10000) {
        return scenetest::RunFramesUntil([&] { return session.WaitForClientId(std::chrono::milliseconds(1)); },
                                         limitMs);
    }
    // The request reaches the client, which connects; then the clip streams.
    void connectAndStream() {
        ASSERT_TRUE(waitForClient()) << log.Dump();
        ASSERT_NO_FATAL_FAILURE(startStreaming());
    }
    // The scene on the page; the page asks for a session with `extra`
    // options and the peer streams.
    void startSession(const std::string& extra) {
        ASSERT_NO_FATAL_FAILURE(startScene());
        pagePosts(sessionRequest(extra));
        ASSERT_NO_FATAL_FAILURE(connectAndStream());
    }
    // Runs frames until the state is reached; `step` runs on every frame.
    bool waitForState(VorteluneScene::StartGameStage s, int limitMs, const std::function<void()>& step = nullptr) {
        return scenetest::RunFramesUntil(
            [&] {
                if (step)
                    step();
                return scene->state == s;
            },
            limitMs);
    }
    // The game runs: its first picture is on screen and the input target
    // plays in the control style `style` (which the peer's input setup set).
    void waitForGameInStyle(uint16_t style) {
        ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state;
        ASSERT_TRUE(waitForPicture(10000));
        ASSERT_TRUE(scenetest::RunFramesUntil(
            [&] {
                WORMCritSectScopeRead hold(scene->nativeLock);
                return scene->nativeSession != nullptr && scene->nativeSession->inputTarget != nullptr &&
                       scene->nativeSession->inputTarget->GetControlStyle() == style;
            },
            5000))
            << "the input target never took control style " << style;
    }
    // The X11 id of the engine's window (for xdotool).
    unsigned long gameWindow() const {
        auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
        return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow()));
    }
    // The page message types in order, for an assertion message.
    std::string typesSoFar() const {
        std::string text;
        for (const auto& m : pageMessages())
            text += (text.empty() ? "" : ",") + m.value("type", std::string("?"));
        return text;
    }
    // The index of the first page message of `type`, or -1.
    int indexOf(const std::string& type) const {
        const auto all = pageMessages();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].value("type", std::string()) == type)
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace sessiontest
