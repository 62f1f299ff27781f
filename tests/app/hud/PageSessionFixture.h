#pragma once
// Sessions of the main scene started by the page (a real WebKitGTK view
// posting the command text) against the test game server on loopback,
// which streams an H.264 clip made by ffmpeg and, as the control peer,
// records the client's pause requests and sends HUD items and game events
// as a game does. What the scene draws is read back from GL before the
// swap (and saved when VL_SAVE_PICTURES names a folder).
//
// Test thread only (it is the kite thread).

#include "../session/LoopbackSessionTest.h"

#include "kite/2d/Node.h"
#include "kite/ui/WebView.h"

#include "support/gameserver/ControlPeer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hudsessiontest {

constexpr int kFrameMs = 33;

inline std::string jsString(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "'";
}

// Percent-encodes all but letters and digits, as the front end encodes a
// command's values.
inline std::string Encode(const std::string& text) {
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

class PageHUDSession : public sessiontest::LoopbackSessionTest {
protected:
    // The client binds the server's RTP port plus `localPortOffset` (each
    // test program its own); the peer sends a picture every `frameMs`.
    explicit PageHUDSession(int localPortOffset, int frameMs = kFrameMs)
        : LoopbackSessionTest(localPortOffset, frameMs) {}

    gameserver::FrameLink::FrameHandler frameHandler() override { return control.Handler(session.Handler()); }

    void pagePosts(const std::string& command) {
        scene->webView->evaluateJS("window.webkit.messageHandlers.vortelune.postMessage(" + jsString(command) + ");");
    }
    std::string sessionRequest(const std::string& extra) const {
        return "vortelune://server=127.0.0.1&port=" + std::to_string(server.Port()) + "&sessionId=s1&userId=u1" + extra;
    }
    // The page starts a session with these options and the peer streams.
    void startSession(const std::string& extra) {
        ASSERT_NO_FATAL_FAILURE(startScene());
        pagePosts(sessionRequest(extra));
        ASSERT_TRUE(
            scenetest::RunFramesUntil([&] { return session.WaitForClientId(std::chrono::milliseconds(1)); }, 10000))
            << log.Dump();
        ASSERT_NO_FATAL_FAILURE(startStreaming());
    }
    bool waitForState(VorteluneScene::StartGameStage s, int limitMs) {
        return scenetest::RunFramesUntil([&] { return scene->state == s; }, limitMs);
    }
    std::string typesSoFar() const {
        std::string text;
        for (const auto& m : pageMessages())
            text += (text.empty() ? "" : ",") + m.value("type", std::string("?"));
        return text;
    }
    int indexOf(const std::string& type) const {
        const auto all = pageMessages();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].value("type", std::string()) == type)
                return static_cast<int>(i);
        return -1;
    }
    // The next drawn frame, kept as PNG under VL_SAVE_PICTURES when set.
    vltest::PixelBlock frameShot(const std::string& name) {
        vltest::PixelBlock shot = captureFrame(3000);
        EXPECT_GT(shot.width, 0) << "no frame was drawn";
        if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
            vltest::SavePNG(shot, std::string(dir) + "/" + name + ".png");
        return shot;
    }
    // A node's point in window pixels from the bottom left (the scene's
    // points are the window's pixels).
    static kite2d::Vec2 OnScreen(kite2d::Node* node, const kite2d::Vec2& local) {
        return node->convertToWorldSpace(local);
    }
    static kite2d::Vec2 Centre(kite2d::Node* node) {
        return OnScreen(node, kite2d::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // The shot's pixel at a window point; a point outside it fails the test.
    static vltest::Rgba At(const vltest::PixelBlock& shot, const kite2d::Vec2& p) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) {
            ADD_FAILURE() << "(" << p.x << ", " << p.y << ") is outside the " << shot.width << " x " << shot.height
                          << " frame";
            return vltest::Rgba{};
        }
        return shot.at(x, y);
    }

    gameserver::ControlPeer control{session};
};

} // namespace hudsessiontest
