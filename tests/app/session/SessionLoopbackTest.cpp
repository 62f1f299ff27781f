// A server session in the main scene: the scene's session request connects
// the native client on loopback to the test game server, which streams an
// H.264 clip made by ffmpeg (moving test pattern) with sound (to OpenAL
// Soft's null back end). The page hears "webviewHidden", the picture shows
// where the scene places it (X screenshots half a second apart differ inside
// it and are black outside), and nearly every frame that arrives is uploaded
// and presented.

#include "LoopbackSessionTest.h"

#include "kite/platform/GLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

constexpr int kLocalPortOffset = 2; // the client binds the server's RTP port plus this
constexpr int kFrameMs = 50; // 20 pictures a second: headroom for a loaded machine

class ServerSession : public sessiontest::LoopbackSessionTest {
protected:
    ServerSession() : LoopbackSessionTest(kLocalPortOffset, kFrameMs) {}
};

// Where overlays over the game sit, in screenshot pixels (top-left origin).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Pixels of two screenshots (rows of `stride` pixels) that differ by more
// than 24 in a channel inside the picture's columns [x0, x1), and lit pixels
// outside them but for the overlay, in the window's w x h at the top left;
// 3 pixels each side of the picture's edges are skipped.
void CountChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int stride, int w, int h, int x0,
                  int x1, const Box& overlay, int* inside, int* outsideLit) {
    *inside = 0;
    *outsideLit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (std::abs(x - x0) < 3 || std::abs(x - x1) < 3 || overlay.contains(x, y))
                continue;
            const size_t i = (static_cast<size_t>(y) * stride + x) * 3;
            const bool in = x >= x0 && x < x1;
            if (in) {
                for (int k = 0; k < 3; ++k)
                    if (std::abs(a[i + k] - b[i + k]) > 24) {
                        ++*inside;
                        break;
                    }
            } else if (a[i] + a[i + 1] + a[i + 2] > 30 || b[i] + b[i + 1] + b[i + 2] > 30) {
                ++*outsideLit;
            }
        }
}

TEST_F(ServerSession, TheClipShowsInItsPlaceAndNearlyEveryFrameIsUploadedAndPresented) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    const std::wstring request =
        L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port()) + L"&sessionId=s1&userId=u1";
    scene->CreateGameView(request);
    ASSERT_TRUE(session.WaitForClientId(std::chrono::milliseconds(5000)));
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForPageMessages("webviewHidden", 1, 10000));
    ASSERT_TRUE(waitForPicture(10000));
    EXPECT_NEAR(scene->frameGeometry.aspect, 4.0f / 3, 0.01f);
    EXPECT_EQ(scene->redrawMode.load(), VorteluneScene::REDRAW_MODE_FREE_SWAP) << "no noVblank: the free swap";

    // 5 s of the scene's own pacing: no sleeps between Director frames.
    std::set<uint16_t> presented, uploaded;
    const int firstSent = sent.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int loops = 0;
    while (std::chrono::steady_clock::now() < end && loops < 100000) {
        director->mainLoop();
        uploaded.insert(scene->uploadedFrame);
        presented.insert(scene->displayedFrame);
        ++loops;
    }
    const int lastSent = sent.load();
    int shown = 0;
    for (uint16_t f : presented)
        shown += f > firstSent && f <= lastSent ? 1 : 0;
    const int expected = lastSent - firstSent;
    EXPECT_GE(expected, 80) << "the peer kept its pace";
    EXPECT_GE(shown * 10, expected * 9) << shown << " of " << expected << " frames presented in " << loops << " loops; "
                                        << uploaded.size() << " uploaded";
    EXPECT_LT(loops, expected * 4) << "the loop waits for pictures rather than spinning";

    // 320 x 240 at 4:3, fitted to the window and centred (the window is
    // at the screen's top left).
    const kite2d::Size frame = director->getOpenGLView()->getFrameSize();
    const float scale = std::min(frame.width / 320, frame.height / 240);
    const int left = static_cast<int>(frame.width / 2 - 160 * scale);
    const int right = static_cast<int>(frame.width / 2 + 160 * scale);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const char* dir = std::getenv("VL_SAVE_PICTURES");
    const std::vector<uint8_t> one =
        sessiontest::Screenshot(&w, &h, dir ? std::string(dir) + "/session-clip-1.png" : "");
    scenetest::RunFramesFor(500);
    const std::vector<uint8_t> two =
        sessiontest::Screenshot(&w2, &h2, dir ? std::string(dir) + "/session-clip-2.png" : "");
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one.size(), two.size());
    // The touch buttons and the connection-strength indicator sit along
    // the top, over the black beside the picture.
    const Box overlays{0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height / 4)};
    int inside = 0, outsideLit = 0;
    CountChanges(one, two, w, static_cast<int>(frame.width), static_cast<int>(frame.height), left, right, overlays,
                 &inside, &outsideLit);
    EXPECT_GT(inside, 2000) << "the moving pattern changed inside the picture";
    EXPECT_EQ(outsideLit, 0) << "black beside the picture";

    stopStreaming();
    scene->stopGameSession();
    ASSERT_TRUE(waitForTeardown(10000));
    EXPECT_TRUE(waitForPageMessages("gameFinished", 1, 5000));
}

} // namespace
