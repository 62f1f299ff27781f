#pragma once
// Sessions of the main scene started by the page (a real WebKitGTK view
// posting the command text) against the test game server on loopback,
// which streams an H.264 clip made by ffmpeg and, as the control peer,
// records the client's pause requests and sends HUD items and game events
// as a game does. What the scene draws is read back from GL before the
// swap (and saved when VL_SAVE_PICTURES names a folder).
//
// Test thread only (it is the kite thread).

#include "../session/PageSessionTest.h"

#include "kite/2d/Node.h"
#include "kite/ui/WebView.h"

#include "support/gameserver/ControlPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hudsessiontest {

class PageHUDSession : public sessiontest::PageSessionTest {
protected:
    // The client binds the server's RTP port plus `localPortOffset` (each
    // test program its own); the peer sends a picture every `frameMs`.
    explicit PageHUDSession(int localPortOffset, int frameMs = kFrameMs) : PageSessionTest(localPortOffset, frameMs) {}

    gameserver::FrameLink::FrameHandler frameHandler() override { return control.Handler(session.Handler()); }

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
